// The Social Security copies on the red forms: where the W-2 and W-3 figures land and in
// what size, the offsets moving them (all but the void mark and the W-3 state code), the
// offsets kept in the settings, and the print road through the print dialog and the paper
// reminder to the printer.

#include "forms/PaySSAForms.h"

#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "fixtures/FakePrintSystem.h"
#include "fixtures/RecordingRender.h"
#include "forms/TaxFormFixture.h"
#include "platform/sys/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/engine/renderers/RpRender.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

namespace qx {
namespace {

// Checks the Social Security copies of the W-2 and W-3 in two ways. Compose runs a drawing
// procedure into a snapshot in memory and plays it back through PlacingRender, which gives the
// left and right texts with their page, place and font for Find and ExpectAt to look up. The
// window tests press the buttons instead and read the calls logged by a fake print system, the
// message boxes and the stored settings. The offsets and the last offset tag are globals that
// outlive a test, so the fixture clears them before and after each one.
const int Ytd = 3;
// The snapshot keeps positions as single-precision floats, and font sizes as the whole
// device pixels of a 300 dpi printer make them (8 points come out as 7.92).
const double Inch = 1e-5;

// A text as the composer placed it.
struct Placed {
  int Page;
  QString Text;
  double X;
  double Y;
  double Size;
  // True when X is the right edge of the text instead of its left one.
  bool Right;
  QString Font;
};

class PlacingRender : public test::RecordingRender {
public:
  std::vector<Placed> Texts;
  void LeftText(const QString& t, double x, double y) override { Add(t, x, y, false); }
  void RightText(const QString& t, double x, double y) override { Add(t, x, y, true); }

private:
  void Add(const QString& t, double x, double y, bool right) {
    // Page and font are states of the playback that change from text to text, so they are copied
    // at the moment the text arrives.
    const TSaveFont& f = Converter()->FontData();
    Texts.push_back({Converter()->PageNo(), t, x, y, f.Size, right, f.Name});
  }
};

// Runs a drawing procedure into a snapshot: the texts it placed.
std::vector<Placed> Compose(const std::function<void(TBaseReport&)>& print) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TRvNDRWriter writer(nullptr);
  // With smUser the writer fills the stream it is given, here the buffer, so no file is involved.
  writer.StreamMode = smUser;
  writer.Stream = &buffer;
  writer.SetUnitsFactor(1.0);
  writer.OnPrint = [&](TComponent*) { print(writer); };
  writer.Execute();
  PlacingRender render;
  // Execute has returned by now, so the buffer holds the whole snapshot; data() gives it from the
  // start wherever the write position stands.
  render.Play(buffer.data());
  return render.Texts;
}

// The order of placing is kept, which the tests rely on when they take [0] or [1] of the result.
std::vector<Placed> Find(const std::vector<Placed>& texts, const QString& text) {
  std::vector<Placed> found;
  for (const Placed& t : texts)
    if (t.Text == text) found.push_back(t);
  return found;
}

// The first text equal to text on the page (the upper form's, of a text each form has)
// lies at x, y in the size.
void ExpectAt(const std::vector<Placed>& texts, const QString& text, int page, double x, double y, double size = 12) {
  std::vector<Placed> found;
  for (const Placed& t : Find(texts, text))
    if (t.Page == page) found.push_back(t);
  // Leaves only this function, before found[0] is touched; the test that called it goes on.
  ASSERT_FALSE(found.empty()) << text.toStdString();
  EXPECT_NEAR(found[0].X, x, Inch) << text.toStdString();
  EXPECT_NEAR(found[0].Y, y, Inch) << text.toStdString();
  // The tolerance lets 7.92 pass for 8 while still telling 8, 9.46, 10 and 12 apart.
  EXPECT_NEAR(found[0].Size, size, 0.15) << text.toStdString();
  EXPECT_EQ(found[0].Font, "Courier New");
}

// Social security earnings of 48,000 include the 2,000 of tips, which the form shows apart, as
// 46000.00 and 2000.00.
EmployeeData Ann() {
  EmployeeData e{};
  e.FirstName = QStringLiteral("Ann");
  e.LastName = QStringLiteral("O'Neil");
  e.SocSecNum = QStringLiteral("123-45-6788");
  e.Address = QStringLiteral("9 Oak Ln");
  e.FedEarnings[Ytd] = 45000;
  e.FederalTax[Ytd] = 4200;
  e.FICAEarnings[Ytd] = 48000;
  e.Tips[Ytd] = 2000;
  e.FICATax[Ytd] = 2976;
  e.MedEarnings[Ytd] = 48000;
  e.MedicareTax[Ytd] = 696;
  e.FW2Box12Code1 = QStringLiteral("D");
  e.FW2Box12Amt1 = 3000;
  e.FW2Box12Code2 = QStringLiteral("E"); // no amount: neither code nor amount print
  e.FW2Box13Chk2 = true;
  e.FW2Box14Desc1 = QStringLiteral("union dues");
  e.FW2Box14Amt1 = 120.5;
  e.StateName = QStringLiteral("OH");
  e.StateRecNum = 36;
  e.StateEarning[Ytd] = 44000;
  e.CityName = QStringLiteral("Akron"); // no city tax: no locality name
  e.FW2Box20Text = QStringLiteral("jedd");
  return e;
}

// Wages are the only figure, so such a form carries no box 13 mark and an X on it can only be the
// void mark.
EmployeeData Named(const QString& first, const QString& last, const QString& ssn) {
  EmployeeData e{};
  e.FirstName = first;
  e.LastName = last;
  e.SocSecNum = ssn;
  e.FedEarnings[Ytd] = 1000;
  return e;
}

// Employees in file order; by name Ann O'Neil comes first, then Parker, then the others.
std::vector<EmployeeData> Staff(int count) {
  std::vector<EmployeeData> staff{Named("Pat", "Parker", "222-22-2222"), Ann(), Named("Yves", "Young", "333-33-3333"),
                                  Named("Zoe", "Zane", "444-44-4444")};
  // Cuts the list from its end: 1 leaves Pat Parker alone and 2 adds Ann. A count above 4 would
  // append blank employees.
  staff.resize(std::size_t(count));
  return staff;
}

class SSAFormsTest : public test::TaxFormTest {
protected:
  void SetUp() override {
    TaxFormTest::SetUp();
    SettingsRoot = QStringLiteral("Software\\Quillex\\2021\\");
    AppRegistry = std::make_unique<TRegistry>();
    SSAOffsets = {};
    LastOffsetTag = 0;
    // Stands in for the user at the print dialog: counts the showing and answers with
    // DialogAnswer, which a test may change between presses.
    Spooler->Dialog = [this](TPrintDialogRequest&) {
      ++Dialogs;
      return DialogAnswer;
    };
  }
  void TearDown() override {
    SSAOffsets = {};
    LastOffsetTag = 0;
    TaxFormTest::TearDown();
  }
  // Opens a client of its own file: writing a client over a larger one would keep the
  // larger one's last records.
  void Open(const CompanyData& company, const std::vector<EmployeeData>& employees) {
    Client.reset();
    const QString file = Dir.filePath(QStringLiteral("C%1.P21").arg(++Clients));
    test::WriteClient(file, company, employees);
    Client = std::make_unique<test::OpenClient>(file);
  }
  TModalResult Show(const std::function<void(TFrmSSAForms&)>& handler) {
    return TaxFormTest::Show<TFrmSSAForms>("TFrmSSAForms", handler);
  }
  // The window's run of the program ends and a new one starts on the same settings.
  void Restart() {
    // The offsets in memory are lost as at a real exit, so what the next window shows must come
    // from the settings.
    SSAOffsets = {};
    AppRegistry = std::make_unique<TRegistry>();
  }
  void SetOffsets(TFrmSSAForms& f, std::array<double, 4> values) {
    TDollarEdit* edits[] = {f.W2VO, f.W2HO, f.W3VO, f.W3HO};
    for (std::size_t i = 0; i < 4; ++i) edits[i]->SetValue(values[i]);
  }
  // The key's values, a missing one as NaN.
  std::array<double, 4> Stored() {
    std::array<double, 4> values;
    // NaN equals nothing, itself included, so a value that was not stored can never pass for a
    // stored zero.
    values.fill(std::nan(""));
    TRegistry reg;
    if (!reg.OpenKey(SettingsRoot + "SSAInfo", false)) return values;
    const char* names[] = {"W2VO", "W2HO", "W3VO", "W3HO"};
    for (std::size_t i = 0; i < 4; ++i)
      if (reg.ValueExists(names[i])) values[i] = reg.ReadFloat(names[i]);
    reg.CloseKey();
    return values;
  }
  void Store(const std::vector<std::pair<QString, double>>& values) {
    TRegistry reg;
    // Creates the key when it is missing. Only the named values are written, which lets a test
    // leave one out.
    reg.OpenKey(SettingsRoot + "SSAInfo", true);
    for (const auto& [name, value] : values) reg.WriteFloat(name, value);
    reg.CloseKey();
  }
  int StartedDocs() const {
    int n = 0;
    for (const QString& call : Spooler->Log->Calls) n += call.startsWith("StartDoc");
    return n;
  }
  int Pages() const { return int(std::count(Spooler->Log->Calls.begin(), Spooler->Log->Calls.end(), "StartPage")); }

  test::ScopedPrintSystem Spooler{test::TwoPrinters()};
  int Clients = 0;
  int Dialogs = 0;
  bool DialogAnswer = true;
};

// ---- W-2 ------------------------------------------------------------------------------------

TEST_F(SSAFormsTest, W2FormsFollowNameOrderTwoASheetWithTheLowerFormOfAnOddRunVoid) {
  Open(test::SmallCompany(), Staff(3));
  // Young is third in the file, and the run walks the employees by name, so it has to come back to
  // this record by itself at the end.
  FrmDataModule->RSEmployee->SetCurrentRecord(3);
  FrmDataModule->RSEmployee->GetRec();
  const auto texts = Compose(TFrmSSAForms::RptSSAW2Print);

  // Ann, the first by name, in the upper form of sheet 1.
  ExpectAt(texts, "123-45-6788", 1, 2.3, 0.80);
  ExpectAt(texts, "45000.00", 1, 4.85, 1.14);
  ExpectAt(texts, "4200.00", 1, 6.55, 1.14);
  ExpectAt(texts, "46000.00", 1, 4.85, 1.47);
  ExpectAt(texts, "2976.00", 1, 6.55, 1.47);
  ExpectAt(texts, "696.00", 1, 6.55, 1.80);
  ExpectAt(texts, "2000.00", 1, 4.85, 2.14);
  ExpectAt(texts, "ACME & SONS", 1, 0.6, 1.47);
  ExpectAt(texts, "12 ELM ST STE 4B", 1, 0.6, 1.80);
  ExpectAt(texts, "O'NEIL", 1, 2.5, 2.80);
  ExpectAt(texts, "D", 1, 6.55, 2.80);
  ExpectAt(texts, "3000.00", 1, 6.9, 2.80);
  ExpectAt(texts, "X", 1, 5.35, 3.13);
  ExpectAt(texts, "UNION DUES", 1, 4.85, 3.47, 8);
  ExpectAt(texts, "120.50", 1, 6.2, 3.47, 8);
  EXPECT_TRUE(Find(texts, "120.50")[0].Right);
  ExpectAt(texts, "OH", 1, 0.6, 4.30, 10);
  ExpectAt(texts, "JEDD", 1, 7.35, 4.64, 10);
  for (const char* absent : {"E", "0.00", "AKRON"}) EXPECT_TRUE(Find(texts, absent).empty()) << absent;
  // Parker below her, Young alone on sheet 2 with the void mark in the lower form.
  ExpectAt(texts, "222-22-2222", 1, 2.3, 6.30);
  ExpectAt(texts, "333-33-3333", 2, 2.3, 0.80);
  // Two X in all: the first is Ann's box 13, the second the void mark under Young.
  const auto marks = Find(texts, "X");
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[1].Page, 2);
  EXPECT_NEAR(marks[1].X, 3.5, Inch);
  EXPECT_NEAR(marks[1].Y, 6.25, Inch);
  // The employee current before the run is current again.
  EXPECT_EQ(FrmDataModule->RSEmployee->CurrentRecord(), 3);
  EXPECT_EQ(EmployeeRec.LastName.Get(), "Young");
}

TEST_F(SSAFormsTest, W2SheetsAndVoidMarkFollowTheNumberOfEmployees) {
  struct Case {
    int Employees;
    int LastPage;
    bool Void;
  };
  // An odd number leaves the lower form of the last sheet empty: 1 gives one sheet with the mark,
  // 4 give two full sheets without it.
  for (const Case c : {Case{1, 1, true}, Case{2, 1, false}, Case{4, 2, false}}) {
    Open(test::SmallCompany(), Staff(c.Employees));
    const auto texts = Compose(TFrmSSAForms::RptSSAW2Print);
    int lastPage = 0;
    for (const Placed& t : texts) lastPage = std::max(lastPage, t.Page);
    EXPECT_EQ(lastPage, c.LastPage) << c.Employees;
    const auto marks = Find(texts, "X");
    // Told by its place, since Ann's box 13 also prints an X and she is on the staff from 2
    // upward.
    const bool voided = std::any_of(marks.begin(), marks.end(), [](const Placed& t) { return std::abs(t.X - 3.5) < Inch; });
    EXPECT_EQ(voided, c.Void) << c.Employees;
  }
}

TEST_F(SSAFormsTest, W2OffsetsMoveEveryTextButTheVoidMark) {
  Open(test::SmallCompany(), {Ann()});
  // The first value moves the W-2 sideways and the second down the page: 2.3 + 0.1 = 2.4 and 0.80
  // - 0.05 = 0.75. The last two belong to the W-3 and are set so that a mix-up would show.
  SSAOffsets = {0.1, -0.05, 0.3, 0.3};
  const auto texts = Compose(TFrmSSAForms::RptSSAW2Print);
  ExpectAt(texts, "123-45-6788", 1, 2.4, 0.75);
  ExpectAt(texts, "120.50", 1, 6.3, 3.42, 8);
  const auto marks = Find(texts, "X");
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(marks[1].X, 3.5, Inch);
  EXPECT_NEAR(marks[1].Y, 6.25, Inch);
}

// ---- W-3 ------------------------------------------------------------------------------------

CompanyData W3Company(const QString& name) {
  CompanyData c = test::SmallCompany();
  c.Name = name;
  // The state number counts from 1, so its account sits at index 35.
  c.CurrentState = 36; // NY
  c.StateID[35] = QStringLiteral("NY-123");
  c.FW3ChkMark[0] = true;  // 941
  c.FW3ChkMark[7] = true;  // none apply
  c.FW3ChkMark[12] = true; // third-party sick pay
  c.FW3Amount[0] = 91234.5;
  c.FW3Amount[9] = 75;
  c.FW3Box13 = QStringLiteral("Third-Party Sick Pay Recap");
  c.FW3Box14 = 1234.5;
  c.FW3OtherID = QStringLiteral("98-7654321");
  c.PhoneNumber = QStringLiteral("330-555-0100");
  c.FaxNumber = QStringLiteral("12345");
  return c;
}

TEST_F(SSAFormsTest, W3NameSetsTheSizeOfTheEmployerLinesAndBox13FitsItsOwnWidth) {
  const QString longName = QStringLiteral("Acme Precision Tool and Die Works of Ohio Inc");
  // Courier New letters are 0.6 of the size wide: 45 of them at 8 points take 45 x 4.8 = 216
  // points, 3 inches, just as 30 at 12 points do in the next test. The lengths are asserted
  // because the expected sizes hang on them.
  ASSERT_EQ(longName.size(), 45);
  Open(W3Company(longName), Staff(2));
  W3SingleState = true;
  const auto texts = Compose(TFrmSSAForms::RptSSAW3Print);
  ExpectAt(texts, longName.toUpper(), 1, 0.6, 2.52, 8);
  ExpectAt(texts, "ACME", 1, 0.6, 2.83, 8);
  ExpectAt(texts, "12 ELM ST STE 4B", 1, 0.6, 2.97, 8);
  ExpectAt(texts, "75.00", 1, 6.15, 3.19, 8);
  ExpectAt(texts, "98-7654321", 1, 0.6, 3.85, 8);
  // The text has 26 characters: 26 x 0.6 x 9.46 is about 147.6 points, or 2.05 inches, whatever
  // size the name took.
  ExpectAt(texts, "THIRD-PARTY SICK PAY RECAP", 1, 3.74, 3.85, 9.46);
  ExpectAt(texts, "91234.50", 1, 4.0, 1.85);
  // This figure takes a thousands comma; the ones from FW3Amount print without.
  ExpectAt(texts, "1,234.50", 1, 4.0, 4.19);
  ExpectAt(texts, "2", 1, 0.6, 1.85);
  ExpectAt(texts, "NY", 1, 0.6, 4.19);
  ExpectAt(texts, "NY-123", 1, 1.3, 4.19);
  ExpectAt(texts, "330-555-0100", 1, 4.0, 4.85);
  EXPECT_TRUE(Find(texts, "12345").empty()); // not a phone number
  EXPECT_EQ(Find(texts, "X").size(), 3u);
  ExpectAt(texts, "12-3456789", 1, 0.6, 2.19);
}

TEST_F(SSAFormsTest, W3ShortNamePrintsAt12PointsAndTheStateCodeStaysPutSideways) {
  const QString name = QStringLiteral("Acme Precision Tool and Die Co");
  ASSERT_EQ(name.size(), 30);
  Open(W3Company(name), Staff(1));
  // The W-2's 0.5 must have no effect here. With the last two the name goes from 0.6, 2.52 to 0.7,
  // 2.72.
  SSAOffsets = {0.5, 0.5, 0.1, 0.2};
  for (const bool single : {true, false}) {
    W3SingleState = single;
    const auto texts = Compose(TFrmSSAForms::RptSSAW3Print);
    ExpectAt(texts, name.toUpper(), 1, 0.7, 2.72, 12);
    ExpectAt(texts, "12 ELM ST STE 4B", 1, 0.7, 3.17, 12);
    // Looked up by place because the text differs with W3SingleState. Its line went down by 0.2,
    // from 4.19 to 4.39, but it kept its 0.6 from the left.
    const auto code = std::find_if(texts.begin(), texts.end(), [](const Placed& t) { return std::abs(t.X - 0.6) < Inch && std::abs(t.Y - 4.39) < Inch; });
    ASSERT_NE(code, texts.end());
    EXPECT_EQ(code->Text, single ? "NY" : "X");
    EXPECT_EQ(Find(texts, "NY-123").size(), single ? 1u : 0u);
  }
}

// ---- The window -----------------------------------------------------------------------------

TEST_F(SSAFormsTest, PrintButtonsNeedAnOpenClientWithItsPayrollPosted) {
  Show([](TFrmSSAForms& f) {
    EXPECT_FALSE(f.BtnFormW2->Enabled());
    EXPECT_FALSE(f.BtnFormW3->Enabled());
  });
  for (const bool posted : {false, true}) {
    CompanyData c = test::SmallCompany();
    c.PayrollPosted = posted;
    Open(c, Staff(1));
    Show([posted](TFrmSSAForms& f) {
      EXPECT_EQ(f.BtnFormW2->Enabled(), posted);
      EXPECT_EQ(f.BtnFormW3->Enabled(), posted);
    });
  }
}

TEST_F(SSAFormsTest, W2RunGoesThroughThePrintDialogAndThePaperReminderToThePrinter) {
  Open(test::SmallCompany(), Staff(3));
  Driver.Answer(IDOK);
  Show([](TFrmSSAForms& f) { TestDriver::Click(*f.BtnFormW2); });
  EXPECT_EQ(Dialogs, 1);
  // Three employees need two sheets, and the reminder counts sheets, not forms.
  EXPECT_EQ(Messages(), QStringList{"Make sure your printer is loaded with~2 sheets of Form W-2 SSA copy."});
  EXPECT_EQ(Spooler->Log->Calls.front(), "StartDoc SSA W-2 Report");
  EXPECT_EQ(Pages(), 2);
  EXPECT_EQ(Spooler->Log->Calls.back(), "EndDoc");
}

TEST_F(SSAFormsTest, CancellingTheDialogOrTheReminderPrintsNothing) {
  Open(test::SmallCompany(), Staff(1));
  DialogAnswer = false;
  Show([](TFrmSSAForms& f) { TestDriver::Click(*f.BtnFormW2); });
  // Refused at the dialog, the run ends before the reminder is shown.
  EXPECT_TRUE(Driver.Boxes.empty());
  DialogAnswer = true;
  Driver.Answer(IDCANCEL);
  Show([](TFrmSSAForms& f) { TestDriver::Click(*f.BtnFormW2); });
  EXPECT_EQ(Messages(), QStringList{"Make sure your printer is loaded with~1 sheet of Form W-2 SSA copy."});
  EXPECT_EQ(StartedDocs(), 0);
}

TEST_F(SSAFormsTest, W3KindsAreCheckedBeforeThePrintDialog) {
  CompanyData c = test::SmallCompany();
  c.FW3ChkMark[0] = true;
  Open(c, Staff(1));
  Show([](TFrmSSAForms& f) { TestDriver::Click(*f.BtnFormW3); });
  EXPECT_EQ(Messages(), QStringList{"Unable to print Form W-3.~The Kind of Employer box has not been checked."});
  // The marks are turned round: now the employer kind is there and the payer kind is not.
  // CompanyRec is the open client's record in memory, so the next window sees the change at once.
  CompanyRec.FW3ChkMark[0] = false;
  CompanyRec.FW3ChkMark[8] = true;
  Show([](TFrmSSAForms& f) { TestDriver::Click(*f.BtnFormW3); });
  EXPECT_EQ(Messages().back(), "Unable to print Form W-3.~The Kind of Payer box has not been checked.");
  EXPECT_EQ(Dialogs, 0);
}

TEST_F(SSAFormsTest, W3RunRecomputesTheTotalsAndPrintsOneSheet) {
  Open(W3Company("Acme"), Staff(2));
  Driver.Answer(IDOK);
  Show([](TFrmSSAForms& f) { TestDriver::Click(*f.BtnFormW3); });
  EXPECT_EQ(Messages(), QStringList{"Make sure your printer is loaded with~1 sheet of Form W-3 SSA copy"});
  EXPECT_EQ(Spooler->Log->Calls.front(), "StartDoc SSA W-3 Report");
  EXPECT_EQ(Pages(), 1);
  // The totals were recomputed from the employees' W-2 figures before printing.
  EXPECT_EQ(CompanyRec.FW3Amount[0], 46000);
}

TEST_F(SSAFormsTest, OffsetsPrintedWithAreStoredAsTheirDoublesBytes) {
  Open(test::SmallCompany(), Staff(1));
  Driver.Answer(IDOK);
  Show([this](TFrmSSAForms& f) {
    SetOffsets(f, {0.1, -0.05, 0, 0});
    TestDriver::Click(*f.BtnFormW2);
  });
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(SettingsRoot + "SSAInfo", false));
  // The doubles are stored raw, lowest byte first, so an offset reads back bit for bit and exact
  // comparisons are sound.
  EXPECT_EQ(reg.ReadBinaryData("W2VO").toHex(' ').toUpper(), "9A 99 99 99 99 99 B9 3F");
  EXPECT_EQ(reg.ReadBinaryData("W2HO").toHex(' ').toUpper(), "9A 99 99 99 99 99 A9 BF");
  EXPECT_EQ(reg.ReadFloat("W3HO"), 0.0);
}

TEST_F(SSAFormsTest, NegativeOrZeroCalibrationsSurviveARestart) {
  Open(test::SmallCompany(), Staff(1));
  // Something positive is stored beforehand, so a run that passed over a zero or negative offset
  // would leave 0.1 behind and fail.
  Store({{"W2VO", 0.1}, {"W2HO", 0.1}, {"W3VO", 0.1}, {"W3HO", 0.1}});
  for (const double offset : {-0.02, 0.0}) {
    Driver.Answer(IDOK);
    Show([this, offset](TFrmSSAForms& f) {
      SetOffsets(f, {offset, offset, offset, offset});
      TestDriver::Click(*f.BtnFormW2);
    });
    EXPECT_EQ(Stored(), (std::array<double, 4>{offset, offset, offset, offset}));
    Restart();
    Show([offset](TFrmSSAForms& f) {
      for (TDollarEdit* edit : {f.W2VO, f.W2HO, f.W3VO, f.W3HO}) EXPECT_EQ(edit->Value(), offset);
    });
  }
}

TEST_F(SSAFormsTest, OnlyOffsetsPrintedWithAreStoredAndAMissingValueReadsAsZero) {
  Store({{"W2VO", 0.25}, {"W2HO", -0.5}, {"W3VO", 0.125}});
  Show([this](TFrmSSAForms& f) {
    EXPECT_EQ(f.W2VO->Value(), 0.25);
    EXPECT_EQ(f.W2HO->Value(), -0.5);
    EXPECT_EQ(f.W3VO->Value(), 0.125);
    EXPECT_EQ(f.W3HO->Value(), 0.0);
    SetOffsets(f, {0.5, 0.5, 0.5, 0.5}); // typed, never printed with
  });
  const auto stored = Stored();
  EXPECT_EQ(stored[0], 0.25);
  EXPECT_TRUE(std::isnan(stored[3])); // the key was left as it was
  // Without the key the offsets of this run of the program stay.
  Restart();
  // Set after Restart, which zeroes them. With the whole key gone the window keeps these instead
  // of showing zeros, unlike the single missing value above.
  SSAOffsets = {0.01, 0.02, 0.03, 0.04};
  TRegistry().DeleteKey(SettingsRoot + "SSAInfo");
  Show([](TFrmSSAForms& f) { EXPECT_EQ(f.W3HO->Value(), 0.04); });
}

TEST_F(SSAFormsTest, ClickingTheMemoReturnsToTheOffsetLastEntered) {
  Show([](TFrmSSAForms& f) {
    TestDriver::Focus(*f.SSAMemo);
    // LastOffsetTag is still 0, so there is no edit to go back to.
    TestDriver::Click(*f.SSAMemo); // no offset entered yet: the focus stays
    EXPECT_TRUE(f.SSAMemo->Focused());
    TestDriver::Focus(*f.W2VO);
    TestDriver::Focus(*f.W3VO);
    // W3VO is the third of the offset edits; the later focus replaced the tag W2VO had set.
    EXPECT_EQ(LastOffsetTag, 3);
    TestDriver::Focus(*f.SSAMemo);
    TestDriver::Click(*f.SSAMemo);
    EXPECT_TRUE(f.W3VO->Focused());
  });
}

} // namespace
} // namespace qx
