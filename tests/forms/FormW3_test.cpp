// Form W-3: the totals of the employees' W-2s and the single-state rule, the check-one
// groups and box 13's shortcut, the checks before printing, and the report handed to the
// project for the file and the filing copy.

#include "forms/FormW3.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/FormFields.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "forms/TaxFormFixture.h"
#include "fixtures/TestHome.h"
#include "forms/TaxFormParams.h"
#include "platform/sys/Exception.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/windows/RpFormSetup.h"
#include "report/project/RvProject.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace qx {
namespace {

// Builds small New York payrolls and follows them through the W-3: CalcFields adds the employees
// up into CompanyRec and decides W3SingleState, the window shows and edits the result,
// ValidateFields refuses incomplete forms, and Print hands the values to the report project. Tests
// that print call PrintThrough before Show, since the copy, setup and preview windows open while
// the click is still running. W3SingleState and FilingCopy are globals, so TearDown clears them
// for the next test.
const int Ytd = 3;

// State number of a state code.
int StateNumber(const char* code) { return StateCodeIndex(QString::fromLatin1(code)) + 1; }

// State numbers count from 1 and StateID from 0, hence the minus one. FW3Contact is left blank,
// which makes the window fall back on the signer.
CompanyData NewYorkCompany() {
  CompanyData c = test::SmallCompany();
  c.State = QStringLiteral("NY");
  c.CurrentState = StateNumber("NY");
  c.StateID[c.CurrentState - 1] = QStringLiteral("NY-778899");
  c.SignerName = QStringLiteral("Ann Boss");
  c.SignerTitle = QStringLiteral("Owner");
  c.PhoneNumber = QStringLiteral("212-555-0100");
  return c;
}

// The same wages go into boxes 1, 3 and 5; taxes and tips stay zero unless a test adds them.
EmployeeData Worker(const QString& last, const char* state, double wages) {
  EmployeeData e{};
  e.FirstName = QStringLiteral("Pat");
  e.LastName = last;
  e.StateName = QString::fromLatin1(state);
  e.StateRecNum = StateNumber(state);
  e.FedEarnings[Ytd] = wages;
  e.FICAEarnings[Ytd] = wages;
  e.MedEarnings[Ytd] = wages;
  return e;
}

// The social security base of 48,000 holds 2,000 of tips, so Ann brings 46,000 to box 3 and 2,000
// to box 7, while box 1 gets only 45,000.
EmployeeData Ann() {
  EmployeeData e = Worker(QStringLiteral("O'Neil"), "NY", 45000);
  e.FederalTax[Ytd] = 4200;
  e.FICAEarnings[Ytd] = 48000;
  e.Tips[Ytd] = 2000;
  e.FICATax[Ytd] = 2976;
  e.MedEarnings[Ytd] = 48000;
  e.MedicareTax[Ytd] = 696;
  return e;
}

class FormW3Test : public test::TaxFormTest {
protected:
  void TearDown() override {
    W3SingleState = false;
    FilingCopy = false;
    TaxFormTest::TearDown();
  }
  TModalResult Show(const std::function<void(TFrmW3&)>& handler) {
    return TaxFormTest::Show<TFrmW3>("TFrmW3", handler);
  }
  // Print goes on through the copy dialog (filingCopy) and the run's setup window to the
  // preview, which is closed: the report is composed through the recording project.
  void PrintThrough(bool filingCopy) {
    AnswerCopyDialog(filingCopy);
    // Preview is chosen so that the run ends in the preview window, which the next handler closes.
    Driver.OnModal("TRPSetupForm", [](TForm& form) {
      auto& setup = static_cast<TRPSetupForm&>(form);
      setup.PreviewRB->SetChecked(true);
      TestDriver::Click(*setup.bbtnOK);
    });
    Driver.OnModal("TFrmReportPreview", [](TForm& form) { form.Close(); });
  }
  static QString Shown(TFrmW3& f, const char* label) { return FormControl<TLabel>(f, label).Caption(); }
};

TEST_F(FormW3Test, TotalsAreTheSumsOfTheW2BoxesAndTheCurrentEmployeeStays) {
  EmployeeData ann = Ann();
  ann.AllocatedTip[Ytd] = 30;
  ann.DepCareBen[Ytd] = 1000;
  ann.PensionPlans[Ytd] = 3500;
  ann.NonQualPlan[Ytd] = 500;
  ann.StateEarning[Ytd] = 45000;
  ann.StateTax[Ytd] = 1800;
  ann.CityEarnings[Ytd] = 45000;
  ann.CityTax[Ytd] = 900;
  ann.TPSPFICATax[Ytd] = 62;
  ann.TPSPMedicareTax[Ytd] = 14.5;
  EmployeeData bo = Worker(QStringLiteral("Ruiz"), "NJ", 20000.25);
  bo.Tips[Ytd] = 100;
  bo.FICATax[Ytd] = 1240;
  bo.FW2Box16Amt = 500;
  bo.FW2Box17Amt = 20;
  bo.FW2Box18Amt = 300;
  bo.FW2Box19Amt = 10;
  CompanyData company = NewYorkCompany();
  company.FW3Box18 = 7; // typed in an earlier showing: recomputed
  Open(company, {ann, bo});
  // The second employee is made current on purpose: CalcFields goes through the employees and must
  // come back to this record, with EmployeeRec loaded from it again.
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  employees.SetCurrentRecord(2);
  employees.GetRec();

  TFrmW3::CalcFields();

  const CompanyData& c = CompanyRec;
  // Tips come off box 3 for each worker: 48,000 - 2,000 and 20,000.25 - 100. Sick-pay taxes of 62
  // and 14.50 join boxes 4 and 6. The last figure, 3,000, is the 3,500 of pension plans less the
  // 500 of the non-qualified plan, which stands in box 11.
  const double expected[12] = {65000.25, 4200, 46000 + 19900.25, 2976 + 62 + 1240, 68000.25, 696 + 14.5,
                               2100,     30,   0,                1000,              500,      3000};
  for (int n = 1; n <= 12; ++n) EXPECT_DOUBLE_EQ(c.FW3Amount[n - 1], expected[n - 1]) << "box " << n;
  // State and local totals join the year's payroll figures of one worker with the extra W-2
  // amounts of the other: 45,000 + 500, 1,800 + 20, 45,000 + 300 and 900 + 10.
  EXPECT_DOUBLE_EQ(c.FW3Box16, 45500);
  EXPECT_DOUBLE_EQ(c.FW3Box17, 1820);
  EXPECT_DOUBLE_EQ(c.FW3Box18, 45300);
  EXPECT_DOUBLE_EQ(c.FW3Box19, 910);
  EXPECT_TRUE(c.FW3ChkMark[12]); // third-party sick pay
  EXPECT_FALSE(W3SingleState);
  EXPECT_EQ(employees.CurrentRecord(), 2);
  EXPECT_EQ(EmployeeRec.LastName.Get(), "Ruiz");
}

// Both states of a W-2 count: a New York worker with New Jersey as second state breaks the rule,
// while a blank second state or New York twice keeps it.
TEST_F(FormW3Test, SingleStateOnlyWhenEveryW2StateIsTheCompanys) {
  struct Case {
    const char* State;
    const char* SecondState;
    double SickPayTax;
    bool Single;
  };
  const Case cases[] = {
      {"NY", "", 0, true},    {"NJ", "", 0, false},   {"NY", "NJ", 0, false},
      {"NY", "NY", 0, true},  {"NY", "", -5, true}, // a correction lowering sick-pay tax marks nothing
  };
  for (const Case& k : cases) {
    EmployeeData e = Worker(QStringLiteral("Lee"), k.State, 100);
    e.FW2Box15Text = QString::fromLatin1(k.SecondState);
    e.TPSPFICATax[Ytd] = k.SickPayTax;
    Open(NewYorkCompany(), {e});
    // Starting from the opposite answer proves that CalcFields sets the flag in both directions; a
    // value left untouched would fail.
    W3SingleState = !k.Single;
    TFrmW3::CalcFields();
    EXPECT_EQ(W3SingleState, k.Single) << k.State << "/" << k.SecondState;
    EXPECT_FALSE(CompanyRec.FW3ChkMark[12]) << k.State;
  }
}

TEST_F(FormW3Test, FileCopyOfTwoStatesSendsTheTotalsAndNoSignature) {
  CompanyData company = NewYorkCompany();
  company.FW3ChkMark[0] = true; // 941 and 944 both stored: the later one is shown
  company.FW3ChkMark[3] = true;
  company.FW3ChkMark[8] = true;
  company.FW3Box18 = 7; // typed at an earlier showing: the totals replace it
  company.SignForm = true;
  company.PrintDate = true;
  Open(company, {Ann(), Worker(QStringLiteral("Ruiz"), "NJ", 20000.25)});
  PrintThrough(false);
  Show([&](TFrmW3& f) {
    EXPECT_EQ(f.Caption(), "Form W-3 Transmittal of Wage and Tax Statements 2021");
    EXPECT_EQ(f.HelpContext, 35);
    // With two states the box shows X and no state ID, since no single ID would cover both.
    EXPECT_EQ(Shown(f, "StateName"), "X");
    EXPECT_EQ(Shown(f, "StateID"), "");
    // A label draws a doubled ampersand as one; the report further down gets the name with a
    // single one.
    EXPECT_EQ(Shown(f, "CompName"), "Acme && Sons");
    EXPECT_EQ(Shown(f, "CompAddress"), "12 Elm St Ste 4B");
    EXPECT_EQ(f.TotalFormsW2->Text(), "2");
    // The window's boxes count from 1, the stored ones from 0. Box 3 is 46,000 from Ann plus
    // 20,000.25 from Ruiz.
    EXPECT_DOUBLE_EQ(f.FW3Amount[3]->Value(), 66000.25);
    EXPECT_DOUBLE_EQ(FormControl<TDollarEdit>(f, "FW3Box18").Value(), 0);
    EXPECT_EQ(f.FW3Contact->Text(), "Ann Boss"); // blank contact: the signer
    EXPECT_FALSE(f.FW3ChkMark[1]->Checked());
    EXPECT_TRUE(f.FW3ChkMark[4]->Checked());
    // Check one of a group: 941 clears 944, unchecking leaves the group empty.
    TestDriver::Click(*f.FW3ChkMark[1]);
    EXPECT_FALSE(f.FW3ChkMark[4]->Checked());
    TestDriver::Click(*f.FW3ChkMark[1]);
    // Marks 1 to 7 form the payer group. Mark 9 belongs to the employer group, so emptying the
    // first group must not touch it.
    for (int n = 1; n <= 7; ++n) EXPECT_FALSE(f.FW3ChkMark[n]->Checked()) << n;
    EXPECT_TRUE(f.FW3ChkMark[9]->Checked());
    TestDriver::Click(*f.FW3ChkMark[4]);
    TestDriver::Click(*f.FW3ChkMark[8]);
    EXPECT_FALSE(f.FW3ChkMark[9]->Checked());
    TestDriver::Click(*f.FW3ChkMark[13]); // stands alone
    EXPECT_TRUE(f.FW3ChkMark[8]->Checked());
    EXPECT_TRUE(f.FW3ChkMark[4]->Checked());
    // "t" in an empty box 13 writes the recap; after other text it types.
    f.FW3Box13->SetFocus();
    TestDriver::TypeText(*f.FW3Box13, "t");
    EXPECT_EQ(f.FW3Box13->Text(), "Third-Party Sick Pay Recap");
    f.FW3Box13->SetText("A");
    TestDriver::TypeText(*f.FW3Box13, "t");
    EXPECT_EQ(f.FW3Box13->Text(), "At");
    f.FW3Box13->SetText("");
    TestDriver::TypeText(*f.FW3Box13, "T");
    // Typed after the totals were worked out at opening, so this amount must survive to the print
    // and to the stored record.
    FormControl<TDollarEdit>(f, "FW3Box19").SetValue(12.5);
    TestDriver::Focus(*f.FW3CtrlNum);
    TestDriver::TypeText(*f.FW3CtrlNum, "ab-1");

    TestDriver::Click(*f.BtnPrint);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    EXPECT_EQ(Project.Executed(), QStringList({"FormW3"}));
    auto form = Project.ParamMap("FormW3");
    // Text is sent in capitals and amounts with two decimals but no thousands separators. Box 4
    // holds Ann's tax alone, as Ruiz has none.
    const std::map<QString, QString> expected = {
        {"FormCopy", FileCopyBanner},
        {"Boxa", "AB-1"},
        {"Boxb4", "X"},
        {"Boxb8", "X"},
        {"Boxb13", "X"},
        {"Boxc", "2"},
        {"Boxe", "12-3456789"},
        {"Boxf1", "ACME & SONS"},
        {"Boxg1", "12 ELM ST STE 4B"},
        {"Box1", "65000.25"},
        {"Box3", "66000.25"},
        {"Box4", "2976.00"},
        {"Box7", "2000.00"},
        {"Box13", "THIRD-PARTY SICK PAY RECAP"},
        {"Box15", "X"},
        {"Box19", "12.50"},
        {"ContactPerson", "ANN BOSS"},
        {"TelephoneNum", "212-555-0100"}};
    for (const auto& [name, value] : expected) EXPECT_EQ(form[name], value) << name.toStdString();
    // These parameters are not sent at all, which count can tell from an empty value. Zero amounts
    // and cleared marks are left out, and so are signature, title and date, although SignForm and
    // PrintDate are both on.
    for (const char* absent :
         {"Boxb1", "Boxb9", "Box8", "Box14", "Box18", "Boxh", "FaxNum", "EmployerStateID", "Signature", "Title", "Date"})
      EXPECT_EQ(form.count(absent), 0u) << absent;
    f.Close();
  });
  // Closing stored the window's values; GetRec brings them back into CompanyRec. Mark 4 of the
  // window is FW3ChkMark[3] here.
  FrmDataModule->RSCompany->GetRec();
  EXPECT_EQ(CompanyRec.FW3Contact.Get(), "Ann Boss");
  EXPECT_EQ(CompanyRec.FW3Box13.Get(), "Third-Party Sick Pay Recap");
  EXPECT_DOUBLE_EQ(CompanyRec.FW3Box19, 12.5);
  EXPECT_TRUE(CompanyRec.FW3ChkMark[3]);
  EXPECT_FALSE(CompanyRec.FW3ChkMark[0]);
}

// One mark in each group and the signer as contact let the form pass its checks. All W-2s are from
// New York, so the state's name and ID appear. The signature keeps its mixed case while the title
// is capitalized, and the negative box 14 is sent as -3.50.
TEST_F(FormW3Test, FilingCopySignsAndDatesEvenWithoutPrintDate) {
  CompanyData company = NewYorkCompany();
  company.FW3ChkMark[0] = true;
  company.FW3ChkMark[7] = true;
  company.SignForm = true;
  company.PrintDate = false;
  company.FaxNumber = QStringLiteral("212-555-0199");
  company.FW3OtherID = QStringLiteral("98-7654321");
  company.FW3Box14 = -3.5;
  Open(company, {Ann()});
  PrintThrough(true);
  Show([&](TFrmW3& f) {
    EXPECT_EQ(Shown(f, "StateName"), "NY");
    EXPECT_EQ(Shown(f, "StateID"), "NY-778899");
    EXPECT_EQ(f.FW3OtherID->Text(), "98-7654321");
    TestDriver::Click(*f.BtnPrint);
    auto form = Project.ParamMap("FormW3");
    const std::map<QString, QString> expected = {
        {"Box15", "NY"},   {"EmployerStateID", "NY-778899"}, {"Signature", "Ann Boss"}, {"Title", "OWNER"},
        {"Date", TodayText()}, {"FaxNum", "212-555-0199"}, {"Boxh", "98-7654321"},  {"Box14", "-3.50"}};
    for (const auto& [name, value] : expected) EXPECT_EQ(form[name], value) << name.toStdString();
    EXPECT_EQ(form.count("FormCopy"), 0u);
    f.Close();
  });
}

// Two of the five workers have no wages, yet box c starts at 5.
TEST_F(FormW3Test, PrintChecksTheMarksBoxCAndTheContact) {
  std::vector<EmployeeData> five;
  for (int i = 0; i < 5; ++i) five.push_back(Worker(QStringLiteral("E%1").arg(i), "NY", i < 3 ? 1000 : 0));
  Open(NewYorkCompany(), five);
  struct Case {
    int Payer, Employer; // mark numbers, 0 for none
    const char* BoxC;
    const char* Contact;
    const char* Message;
    const char* Focused;
  };
  // Blank and 0 are both refused in box c, but 1 passes with five employees on file, so the number
  // is not compared with the records. A contact of spaces counts as missing. Marks 7 and 12 are
  // the last of their groups.
  const Case cases[] = {
      {0, 8, "5", "Ann", "Unable to print Form W-3.~The Kind of Payer box has not been checked.", ""},
      {1, 0, "5", "Ann", "Unable to print Form W-3.~The Kind of Employer box has not been checked.", ""},
      {1, 8, "", "Ann", "Unable to print Form W-3.~Box c (Total number of Forms W-2), is invalid.", "TotalFormsW2"},
      {7, 12, "0", "Ann", "Unable to print Form W-3.~Box c (Total number of Forms W-2), is invalid.", "TotalFormsW2"},
      {1, 8, "5", "  ", "Employer's contact person is missing.", "FW3Contact"},
      {1, 8, "1", "Ann", "", ""},
  };
  Show([&](TFrmW3& f) {
    EXPECT_EQ(f.TotalFormsW2->Text(), "5"); // one W-2 a record, paid or not
    for (const Case& k : cases) {
      // Number 0 matches no mark, so that group stays empty for the case.
      for (int n = 1; n <= 12; ++n) f.FW3ChkMark[n]->SetChecked(n == k.Payer || n == k.Employer);
      f.TotalFormsW2->SetText(k.BoxC);
      f.FW3Contact->SetText(k.Contact);
      // Focus starts on a field that no check points to, so a move to the refused field shows, and
      // staying put means that no field was singled out.
      TestDriver::Focus(*f.FW3CtrlNum);
      QString message;
      try {
        f.ValidateFields();
      } catch (const EFieldException& e) {
        message = e.message();
      }
      // Pending events run first, so that a focus change still in the queue is done before the
      // active control is read.
      QApplication::processEvents();
      EXPECT_EQ(message, TildeToLineBreak(k.Message)) << k.Message;
      const QString focused = *k.Focused ? QString::fromLatin1(k.Focused) : QStringLiteral("FW3CtrlNum");
      EXPECT_EQ((f.ActiveControl() ? f.ActiveControl()->Name() : QString()).toStdString(), focused.toStdString())
          << k.Message;
    }
    f.Close();
  });
}

// Uses a real report project in place of the recording one. The two marks are set so that the form
// passes its own checks and the print gets as far as opening the file.
TEST_F(FormW3Test, ADamagedProjectFileStopsThePrintWithOneMessageAndNoPreview) {
  CompanyData company = NewYorkCompany();
  company.FW3ChkMark[0] = true;
  company.FW3ChkMark[7] = true;
  Open(company, {Ann()});
  const QString path = QDir(test::TestProgramFolder()).filePath("TAXFORMS.ZUV");
  QFile damaged(path);
  // The file is filled with 64 equal bytes, so it exists and can be read but is no project.
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly) && damaged.write(QByteArray(64, '\x5A')) == 64);
  damaged.close();
  // The tax-form project keeps only a reference to this object, so it is declared outside the
  // handler and lives through the whole print.
  TRvProject project(nullptr);
  project.SetProjectFile(path);
  SetTaxFormProject(std::make_unique<TRvTaxFormProject>([&project]() -> TRvProject& { return project; }));
  PrintThrough(false);
  Show([&](TFrmW3& f) {
    TestDriver::Click(*f.BtnPrint);
    f.Close();
  });
  // The message gives the path first, then a blank line and the report engine's own reason.
  EXPECT_EQ(Messages(), QStringList({"The tax-form file \"" + path + "\" is damaged or missing.~~Invalid Project Format"}))
      << Messages().join("|").toStdString();
  EXPECT_EQ(std::count(Driver.ShownForms.begin(), Driver.ShownForms.end(), "TFrmReportPreview"), 0);
}

} // namespace
} // namespace qx
