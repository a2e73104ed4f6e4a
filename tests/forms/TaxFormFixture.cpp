/*
 * Runs tax forms against a client file written for the test and a project that records calls
 * instead of printing. SetUp resets the program and installs a forwarder to the recording project,
 * Open writes and opens the client, and the forms' calls then land in the project's log. Executed,
 * Params and ParamMap work by replaying that log from its start. TearDown closes the client,
 * removes the forwarder and fails the test on any box or form it did not expect.
 */
#include "forms/TaxFormFixture.h"

#include "common/ToolBox.h"
#include "core/PayGlobals.h"
#include "fixtures/ProgramState.h"
#include "fixtures/TestHome.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"
#include "fixtures/RecordingRender.h"
#include "report/engine/snapshot/RpFiler.h"

#include <QBuffer>
#include <QFile>
#include "forms/PayFormCopy.h"

namespace qx::test {

void RecordingProject::SetEngine(TRpComponent* engine) {
  Log << "Engine";
  Engine = engine;
  ++Engines;
}

// Logged before the lookup, so a selection that fails still shows in the log.
bool RecordingProject::SelectReport(const QString& name) {
  Log << "Select " + name;
  return !Missing.count(name);
}

// An execution is named after the latest selection before it, so a report run twice is listed
// twice.
QStringList RecordingProject::Executed() const {
  QStringList executed;
  QString selected;
  for (const QString& entry : Log) {
    if (entry.startsWith("Select ")) selected = entry.mid(7);
    else if (entry == "Execute") executed << selected;
  }
  return executed;
}

// Here n counts from zero over the executions of this report alone. A selection empties the list,
// so only parameters set since the last one are returned, in the order sent and with repeats kept.
std::vector<std::pair<QString, QString>> RecordingProject::Params(const QString& report, int n) const {
  std::vector<std::pair<QString, QString>> params;
  QString selected;
  int seen = 0;
  for (const QString& entry : Log) {
    if (entry.startsWith("Select ")) {
      selected = entry.mid(7);
      params.clear();
    } else if (entry.startsWith("Set ")) {
      // Splits at the first equals sign, so a value may hold more of them: "Set A=b=c" gives A and
      // b=c.
      const qsizetype eq = entry.indexOf('=');
      params.emplace_back(entry.mid(4, eq - 4), entry.mid(eq + 1));
    } else if (entry == "Execute" && selected == report && seen++ == n) {
      return params;
    }
  }
  ADD_FAILURE() << "report " << report.toStdString() << " not executed";
  return {};
}

std::map<QString, QString> RecordingProject::ParamMap(const QString& report, int n) const {
  std::map<QString, QString> map;
  // A name set more than once keeps its last value.
  for (const auto& [name, value] : Params(report, n)) map[name] = value;
  return map;
}

namespace {

// Installed as the forms' road, handing every call on to the fixture's recording project.
class Forwarding : public TTaxFormProject {
public:
  // Installing a project hands over its ownership, while the recording one belongs to the fixture.
  // This wrapper is what gets destroyed, and the log stays readable.
  explicit Forwarding(TTaxFormProject& target) : Target(target) {}
  void SetEngine(TRpComponent* engine) override { Target.SetEngine(engine); }
  void Open() override { Target.Open(); }
  bool SelectReport(const QString& name) override { return Target.SelectReport(name); }
  void SetParam(const QString& name, const QString& value) override { Target.SetParam(name, value); }
  void ClearParams() override { Target.ClearParams(); }
  void Execute() override { Target.Execute(); }
  void Close() override { Target.Close(); }

private:
  TTaxFormProject& Target;
};

} // namespace

void TaxFormTest::SetUp() {
  ResetProgramState();
  ProgramFolder = AddTrailingPathDelimiter(TestProgramFolder());
  Application->Title = AppTitle;
  SetTaxFormProject(std::make_unique<Forwarding>(Project));
}

void TaxFormTest::TearDown() {
  Client.reset();
  SetTaxFormProject(nullptr);
  EXPECT_TRUE(Driver.Unexpected.empty());
  EXPECT_TRUE(Driver.UnexpectedForms.empty());
}

void TaxFormTest::Open(const CompanyData& company, const std::vector<EmployeeData>& employees) {
  // Lets go of the client before its file is removed and written anew, so a test can call Open
  // again.
  Client.reset();
  const QString file = Dir.filePath("ACME.P21");
  QFile::remove(file); // a client written before may hold more employees
  WriteClient(file, company, employees);
  Client = std::make_unique<OpenClient>(file);
}

QStringList TaxFormTest::PrintLog(TTaxForm& form) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TRvNDRWriter writer(nullptr);
  // The writer prints into the buffer, which is then played back into a log of drawing calls, so
  // no file is needed.
  writer.StreamMode = smUser;
  writer.Stream = &buffer;
  writer.OnPrint = [&](TComponent*) { form.PrintReports(writer); };
  writer.Execute();
  RecordingRender render;
  render.Play(buffer.data());
  return render.Log;
}

void TaxFormTest::AnswerCopyDialog(bool filingCopy, bool ok) {
  // The handler runs later, when the dialog opens, so it captures both answers by value.
  Driver.OnModal("TFrmFormCopy", [filingCopy, ok](TForm& f) {
    auto& dialog = static_cast<TFrmFormCopy&>(f);
    (filingCopy ? dialog.RbFilingCopy : dialog.RbFileCopy)->SetChecked(true);
    TestDriver::Click(ok ? *dialog.BtnOk : *dialog.BtnCancel);
  });
}

QStringList TaxFormTest::Messages() const {
  QStringList texts;
  // Written with "~" for the line breaks, as the forms write them.
  for (const ShownBox& box : Driver.Boxes) texts << QString(box.Text).replace(TildeToLineBreak("~"), "~");
  return texts;
}

CompanyData SmallCompany() {
  // Value-initialised, so every amount and check mark not set below starts at zero or false.
  CompanyData c{};
  c.Name = QStringLiteral("Acme & Sons");
  c.TradeName = QStringLiteral("Acme");
  c.Address = QStringLiteral("12 Elm St");
  c.SuiteNum = QStringLiteral("4B");
  c.City = QStringLiteral("Akron");
  c.State = QStringLiteral("OH");
  c.ZipCode = QStringLiteral("44301");
  c.FederalID = QStringLiteral("12-3456789");
  c.PayrollPosted = true;
  c.CurrentQuarter = 2;
  return c;
}

} // namespace qx::test
