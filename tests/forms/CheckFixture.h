#pragma once
// What the check and label tests share: a client in the test home opened on the data
// module, a spooler with printers, the test driver, and a report project that records what
// the forms ask of it and marks each page it executes with the page's name in brackets.

#include "forms/TaxFormProject.h"

#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/FakePrintSystem.h"
#include "fixtures/ProgramState.h"
#include "fixtures/ReportCapture.h"
#include "fixtures/TestHome.h"
#include "platform/ui/TestDriver.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qx::test {

class RecordingProject : public TTaxFormProject {
public:
  QStringList Calls;
  TRpComponent* Engine = nullptr;

  void SetEngine(TRpComponent* engine) override {
    Engine = engine;
    Calls << "SetEngine " + (engine ? engine->Name() : QStringLiteral("none"));
  }
  void Open() override { Calls << "Open"; }
  bool SelectReport(const QString& name) override {
    Calls << "Select " + name;
    Selected = name;
    return true;
  }
  void SetParam(const QString& name, const QString& value) override { Calls << "Param " + name + "=" + value; }
  void ClearParams() override { Calls << "ClearParams"; }
  void Execute() override {
    Calls << "Execute " + Selected;
    if (auto* run = dynamic_cast<TRvSystem*>(Engine); run && run->BaseReport())
      run->BaseReport()->PrintXY(0.2, 0.2, "[" + Selected + "]");
  }
  void Close() override { Calls << "Close"; }

private:
  QString Selected;
};

// Expects the text once, anchored by align ("left", "right", "center") at (x, baseline). A
// text with blanks is stored spread over its measured width from its left end; its anchor
// is then found from that width in the playback's log.
inline void ExpectAt(const ReportCapture& c, const QString& text, const QString& align, double x, double baseline) {
  SCOPED_TRACE(text.toStdString());
  const CapturedText t = c.Only(text);
  EXPECT_NEAR(t.Baseline, baseline, 1e-5);
  const QString spread = "PrintSpaces '" + text + "' ";
  for (const QString& entry : c.Log) {
    if (!entry.startsWith(spread)) continue;
    const QStringList v = entry.mid(spread.size()).split(' ');
    const double share = align == "center" ? 0.5 : align == "right" ? 1 : 0;
    EXPECT_NEAR(v[0].toDouble() + v[2].toDouble() * share, x, 1e-4);
    return;
  }
  EXPECT_EQ(t.Align, align);
  EXPECT_NEAR(t.X, x, 1e-5);
}

inline EmployeeData PaidEmployee(int number, double netPay) {
  EmployeeData e{};
  e.EmployeeNum = number;
  e.EmpFullName = QStringLiteral("Pat Payee %1").arg(number);
  e.Address = QStringLiteral("12 Elm St");
  e.EmpCityStateZip = QStringLiteral("Princeton, NJ 08540-1234");
  e.ZipCode = QStringLiteral("08540-1234");
  e.CheckNumber = 1000 + number;
  e.NetPay[0] = netPay;
  e.GrossWages[0] = netPay;
  e.Frequency = 1;
  return e;
}

class CheckTest : public testing::Test {
protected:
  CheckTest() {
    ResetProgramState();
    auto project = std::make_unique<RecordingProject>();
    Project = project.get();
    SetTaxFormProject(std::move(project));
  }
  ~CheckTest() override {
    Client.reset();
    SetTaxFormProject(nullptr);
  }

  // Writes and opens a client of the employees, in place of the one open before; CompanyRec
  // is company afterwards.
  void Open(const CompanyData& company, const std::vector<EmployeeData>& employees) {
    Client.reset();
    QFile::remove(EmployeeFile);
    QFile::remove(QString(EmployeeFile).replace(".P21", ".C21"));
    WriteClient(EmployeeFile, company, employees);
    Client.emplace(EmployeeFile);
  }

  ScopedPrintSystem Spooler{TwoPrinters()};
  TestDriver Driver;
  RecordingProject* Project = nullptr;
  const QString EmployeeFile = QDir(TestHome()).filePath("Documents/ACME.P21");
  std::optional<OpenClient> Client;
};

} // namespace qx::test
