// Form 941: the hand-worked return of a small client, the check-box rules, the
// validations in their order, the voucher and its quarter mark, and Tax Adjustment.

#include "forms/Form941.h"

#include "common/CheckBoxEdit.h"
#include "common/DateEdit.h"
#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/RecordSet.h"
#include "core/PayRecords.h"
#include "forms/ScheduleB.h"
#include "core/FormFields.h"
#include "core/PayDataModule.h"
#include "core/RecordSet.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "forms/TaxFormFixture.h"
#include "report/engine/windows/RpSystem.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"

#include <QFile>
#include <QRegularExpression>

namespace qx {
namespace {

// Drives the quarterly return through its controls and checks what it shows, says and prints. A
// test builds a company record and employee records, gives them to Open, and passes Show a handler
// that works on the form while it is up; messages, report parameters and the shared CompanyRec are
// then compared with figures worked by hand. An answer to a dialog must be registered before the
// click that brings the dialog up. The record counts its amounts from 0 and the form its controls
// from 1, so F941Amount[11] appears in Amount[12].
struct Quarter {
  double FedEarnings, FederalTax, FICAEarnings, FICATax, FICALib, MedEarnings, MedicareTax, MedicareLib, Tips;
};

EmployeeData Employee(const Quarter& q) {
  EmployeeData e{};
  // Only entry 2 of each array, the quarter, is filled; the rest stay zero through e{}, so a
  // figure taken from another period would show up as 0.
  const int qtd = 2;
  e.FedEarnings[qtd] = q.FedEarnings;
  e.FederalTax[qtd] = q.FederalTax;
  e.FICAEarnings[qtd] = q.FICAEarnings;
  e.FICATax[qtd] = q.FICATax;
  e.FICALib[qtd] = q.FICALib;
  e.MedEarnings[qtd] = q.MedEarnings;
  e.MedicareTax[qtd] = q.MedicareTax;
  e.MedicareLib[qtd] = q.MedicareLib;
  e.Tips[qtd] = q.Tips;
  return e;
}

// The small client of the worked example: typed 5a(i) 500.00, 11b 31.00, 13a 5,000.00 and
// a liability of 1,725.50 in each month.
CompanyData WorkedCompany() {
  CompanyData c = test::SmallCompany();
  // The 500.00 here adds 500 x 6.2 % = 31.00 of tax, and the 31.00 of 11b takes the same sum off
  // again.
  c.F941Amount[22] = 500;  // 5a(i)
  c.F941Amount[26] = 31;   // 11b
  c.F941Amount[19] = 5000; // 13a
  for (double* month : {c.TaxLibMonth1, c.TaxLibMonth2, c.TaxLibMonth3}) month[14] = month[31] = 1725.50;
  c.TaxLibQtr = 5176.50;
  return c;
}

std::vector<EmployeeData> WorkedEmployees() {
  // Social security wages are 12,000 + 8,000 + 500 = 20,500, of which 1,000 are tips reported on
  // their own line, leaving 19,500. The third employee has social security and Medicare wages but
  // no federal wages, and so adds to the taxes without being counted: the form shows 2 employees.
  return {Employee({12000, 1440, 12000, 744, 744, 12000, 174, 174, 0}),
          Employee({8000, 600, 8000, 496, 496, 8000, 116, 116, 1000}),
          Employee({0, 0, 500, 31, 31, 500, 7.25, 7.25, 0})};
}

class Form941Test : public test::TaxFormTest {
protected:
  // The handler runs while the form is open and is done when Show returns, so it may capture the
  // test's locals by reference.
  TModalResult Show(const std::function<void(TFrm941&)>& handler) {
    return TaxFormTest::Show<TFrm941>("TFrm941", handler);
  }
  static QString Shown(TFrm941& f, int line) { return f.Amount[line]->Text(); }
};

TEST_F(Form941Test, WorkedReturnOfASmallClientAndItsVoucher) {
  Open(WorkedCompany(), WorkedEmployees());
  Show([&](TFrm941& f) {
    EXPECT_EQ(f.Caption(), "Form 941 for 2021: Employer's QUARTERLY Federal Tax Return");
    EXPECT_EQ(FormControl<TFilterEdit>(f, "F941NumEmps").Text(), "2");
    // Entry 4 is 19,500 x 12.4 %, entry 6 is 1,000 x 12.4 % and entry 8 is 20,500 x 2.9 %. With
    // the 31.00 of entry 24 they make 3,167.50; adding 2,040.00 of income tax gives 5,207.50, less
    // 31.00 of credit 5,176.50, and less 5,000.00 deposited 176.50 due.
    const double expected[][2] = {{1, 20000},  {2, 2040},   {3, 19500},  {4, 2418},   {24, 31},   {5, 1000},
                                  {6, 124},    {7, 20500},  {8, 594.50}, {11, 3167.50}, {13, 5207.50},
                                  {17, 5207.50}, {31, 31},  {19, 5176.50}, {36, 5000}, {38, 5000}, {21, 176.50},
                                  {22, 0}};
    for (const auto& [line, value] : expected) EXPECT_DOUBLE_EQ(f.Amount[int(line)]->Value(), value) << line;
    EXPECT_FALSE(f.ChkMark[4]->Checked());
    EXPECT_TRUE(f.ChkMark[5]->Checked());
    EXPECT_FALSE(f.CbxSelectQtr->Enabled());
    EXPECT_EQ(Project.Engine, static_cast<TRpComponent*>(f.Rpt));

    // Must be set before printing: the copy flag decides the banner expected below.
    FilingCopy = false;
    const QStringList log = PrintLog(f);
    EXPECT_EQ(Project.Executed(), QStringList({"Form941", "Form941V"}));
    auto form = Project.ParamMap("Form941");
    EXPECT_EQ(form["FormCopy"], "FILE COPY \u2014 KEEP FOR YOUR RECORDS");
    EXPECT_EQ(form["F941NumEmps"], "2");
    EXPECT_EQ(form["F941Amount4"], "2418.00");
    EXPECT_EQ(form["F941Amount19"], "5176.50");
    EXPECT_EQ(form["F941Amount21"], "176.50");
    EXPECT_EQ(form["TaxLibMonth2"], "1725.50");
    EXPECT_EQ(form["F941CurQtr2"], "X");
    // The number 12-3456789 goes out one digit to a parameter, without its hyphen, so the ninth is
    // the last digit.
    EXPECT_EQ(form["EIN1"], "1");
    EXPECT_EQ(form["EIN9"], "9");
    EXPECT_EQ(form["CompName"], "ACME & SONS");
    // An amount of zero is not sent at all, as with entry 22, which the form holds as 0. The test
    // uses count because form[...] would itself add the missing key.
    for (const char* absent : {"F941Amount9", "F941Amount15", "F941Amount22", "Signature", "SignerName", "PrepName"})
      EXPECT_EQ(form.count(absent), 0u) << absent;
    auto voucher = Project.ParamMap("Form941V");
    EXPECT_EQ(voucher["F941VBalDue1"], "176");
    EXPECT_EQ(voucher["F941VBalDue2"], "50");
    EXPECT_EQ(voucher["Address"], "12 ELM ST STE 4B");
    EXPECT_EQ(voucher["FederalID"], "12-3456789");
    // The voucher on a page of its own, the quarter's circle on it.
    EXPECT_EQ(log.filter("BeginPage").size(), 2);
    const qsizetype secondPage = log.indexOf("BeginPage 2");
    const qsizetype circle = log.indexOf(QRegularExpression("^Ellipse .*"));
    // indexOf gives -1 when nothing matches, so this also proves that a circle was drawn, and it
    // stops the handler before log[circle] could be read at -1.
    ASSERT_GT(circle, secondPage) << log.join("\n").toStdString();
    EXPECT_EQ(log[circle], "Ellipse 0.7 9.45 0.9 9.65");
  });
}

// Five employees' income tax withheld, 947.17 + 41.63 + 414.28 + 817.28 + 279.64, makes line 12
// 2,500.00, which its sum holds as 2499.9999999999995: the monthly depositor's box, not "less
// than $2,500".
TEST_F(Form941Test, ALineTwelveThatAddsUpTo2500InCentsReachesIt) {
  std::vector<EmployeeData> staff;
  for (const double tax : {947.17, 41.63, 414.28, 817.28, 279.64}) {
    EmployeeData e{};
    e.FederalTax[2] = tax;
    staff.push_back(e);
  }
  Open(test::SmallCompany(), staff);
  Show([&](TFrm941& f) {
    // Guards the test itself: if the sum came out at 2,500 or more, the boxes would be right even
    // without rounding to cents. The sum depends on the order of the additions, so the employees
    // must keep theirs.
    ASSERT_LT(CompanyRec.F941Amount[18], 2500); // line 12 as added up
    EXPECT_TRUE(f.ChkMark[5]->Checked());
    EXPECT_FALSE(f.ChkMark[4]->Checked());
  });
}

TEST_F(Form941Test, LineSixteenBoxesFollowLineTwelveAndTheDepositSchedule) {
  CompanyData c = test::SmallCompany();
  c.F941Amount[11] = 2500; // 5f makes line 12 exactly 2,500.00
  c.TaxLibQtr = 2500;
  Open(c, {EmployeeData{}});
  Show([&](TFrm941& f) {
    EXPECT_DOUBLE_EQ(f.Amount[19]->Value(), 2500);
    EXPECT_TRUE(f.ChkMark[5]->Checked());
    EXPECT_FALSE(f.ChkMark[4]->Checked());
    // Checking box 4 clears the monthly box; clearing it again checks the monthly box.
    TestDriver::Click(*f.ChkMark[4]);
    EXPECT_TRUE(f.ChkMark[4]->Checked());
    EXPECT_FALSE(f.ChkMark[5]->Checked());
    TestDriver::Click(*f.ChkMark[4]);
    EXPECT_FALSE(f.ChkMark[4]->Checked());
    EXPECT_TRUE(f.ChkMark[5]->Checked());
  });
  c.F941Amount[11] = 100;
  c.DepositStat = true;
  Open(c, {EmployeeData{}});
  Show([&](TFrm941& f) {
    EXPECT_TRUE(f.ChkMark[6]->Checked());
    EXPECT_FALSE(f.ChkMark[4]->Checked());
    EXPECT_FALSE(f.ChkMark[5]->Checked());
    EXPECT_TRUE(f.ChkMark[4]->ReadOnly());
    EXPECT_FALSE(f.ChkMark[4]->TabStop);
  });
  // Below 2,500 a monthly depositor's box 4 cannot be cleared.
  c.DepositStat = false;
  Open(c, {EmployeeData{}});
  Show([&](TFrm941& f) {
    EXPECT_TRUE(f.ChkMark[4]->Checked());
    TestDriver::Click(*f.ChkMark[4]);
    EXPECT_TRUE(f.ChkMark[4]->Checked());
    EXPECT_FALSE(f.ChkMark[5]->Checked());
  });
}

TEST_F(Form941Test, OverpaymentBoxesExcludeEachOtherAndLineSeventeenKeepsItsDate) {
  CompanyData c = test::SmallCompany();
  c.F941Amount[19] = 1; // 13a 1.00 over a zero return
  Open(c, {EmployeeData{}});
  Show([&](TFrm941& f) {
    EXPECT_DOUBLE_EQ(f.Amount[22]->Value(), 1);
    EXPECT_FALSE(f.ChkMark[2]->ReadOnly());
    TestDriver::Click(*f.ChkMark[2]);
    // The second click has to clear the first box, since an overpayment is either applied or
    // refunded.
    TestDriver::Click(*f.ChkMark[3]);
    EXPECT_FALSE(f.ChkMark[2]->Checked());
    EXPECT_TRUE(f.ChkMark[3]->Checked());
    EXPECT_FALSE(f.F941EndDate->Enabled());
    TestDriver::Click(*f.ChkMark[7]);
    EXPECT_TRUE(f.F941EndDate->Enabled());
    f.F941EndDate->SetText("06/30/2021");
    // Clearing the box also erases the typed date: what remains is the empty mask, not an empty
    // string.
    TestDriver::Click(*f.ChkMark[7]);
    EXPECT_EQ(f.F941EndDate->Text(), "  /  /    ");
    EXPECT_FALSE(f.F941EndDate->Enabled());
  });
}

TEST_F(Form941Test, PrintChecksInOrderAndPrintsNothingWhileOneFails) {
  CompanyData c = test::SmallCompany();
  Open(c, {EmployeeData{}});
  Show([&](TFrm941& f) {
    struct Case {
      std::function<void()> Spoil;
      const char* Message;
    };
    auto amount = [&f](int line, double v) { f.Amount[line]->SetValue(v); };
    // The cases share one open form and must run in this order. Each Spoil first repairs what the
    // case before it broke, then breaks the next thing, so that the earlier checks pass and the
    // expected one is reached.
    const Case cases[] = {
        {[] {}, "Unable to print Form 941.~You must select the applicable quarter."},
        {[&] {
           f.CbxSelectQtr->SetItemIndex(2);
           f.ChkMark[1]->SetChecked(true);
           amount(25, 100); // 5a(ii) gives a 5e of 6.20
         },
         "Unable to print Form 941.~You have checked the box on line 4, however, line 5e is greater than 0."},
        {[&] {
           f.ChkMark[1]->SetChecked(false);
           amount(25, 0);
           amount(20, 1); // 13a: an overpayment of 1.00
         },
         "Unable to print Form 941.~Line 15 shows an overpayment, however, you have not checkedto have it applied "
         "to next return or refunded."},
        {[&] {
           amount(20, 0);
           amount(12, 3000); // line 12 3,000.00: monthly, and the record shows no liability
           f.BtnCalculateClick();
           TestDriver::Click(*f.ChkMark[4]);
           ASSERT_TRUE(f.ChkMark[5]->Checked());
         },
         "Unable to print Form 941.~Line 12 does not equal line 16 (Total liability for quarter)."},
        {[&] {
           amount(12, 0);
           f.ChkMark[7]->SetChecked(true);
           f.F941EndDate->SetText("13/45/2021");
         },
         "Unable to print Form 941.~The final date wages paid is invalid."},
        {[&] {
           f.F941EndDate->SetText("06/30/2021");
           amount(30, 50);
           amount(12, 50); // 5f keeps line 12 at 0
         },
         "Unable to print Form 941.~When Line 11e shows an amount, then you must enter a number on Line 11f."},
        {[&] {
           amount(30, 0);
           amount(12, 0);
           f.F941COBRANum->SetText("3");
         },
         "Unable to print Form 941.~When Line 11f shows a number, then you must enter an amount on Line 11e."},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.Message);
      k.Spoil();
      // Old messages are dropped so that the comparison sees this print alone: exactly one
      // message, with no later check speaking after the one that failed.
      Driver.Boxes.clear();
      TestDriver::Click(*f.BtnPrint);
      ASSERT_EQ(Messages(), QStringList({k.Message}));
    }
    // The list of shown forms is not cleared between cases, so this covers all the failed prints
    // at once.
    EXPECT_TRUE(Driver.ShownForms.end() ==
                std::find(Driver.ShownForms.begin(), Driver.ShownForms.end(), QString("TFrmFormCopy")));
    // Line 15 of 0.50 needs no choice; the copy dialog comes up.
    f.F941COBRANum->SetText("0");
    amount(20, 0.5);
    Driver.Boxes.clear();
    AnswerCopyDialog(true, false);
    TestDriver::Click(*f.BtnPrint);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Driver.ShownForms.back(), "TFrmFormCopy");
    EXPECT_EQ(f.Rpt->SystemOptions.Mask(), 60u);
    EXPECT_EQ(f.Rpt->SystemSetups.Mask(), 511u);
  });
  // Even the last print, which got as far as the copy dialog, ran no report here; other tests run
  // them through PrintLog.
  EXPECT_TRUE(Project.Executed().isEmpty());
}

TEST_F(Form941Test, VoucherFromABalanceOfOneDollarAndAmountsAsTyped) {
  CompanyData c = test::SmallCompany();
  c.F941Amount[11] = 0.99; // 5f: line 14 of 0.99
  c.F941Amount[13] = -12.5;  // line 7
  c.F941Amount[15] = 0.004;  // line 9
  Open(c, {EmployeeData{}});
  Show([&](TFrm941& f) {
    PrintLog(f);
    EXPECT_EQ(Project.Executed(), QStringList({"Form941"}));
    auto form = Project.ParamMap("Form941");
    EXPECT_EQ(form["F941Amount14"], "-12.50");
    // 0.004 is zero in cents and is left out like a zero, while a negative amount keeps its sign
    // and the number of employees is printed even when 0.
    EXPECT_EQ(form.count("F941Amount16"), 0u);
    EXPECT_EQ(form["F941NumEmps"], "0");
    // 13.50 - 12.50 + 0.004 = 1.004, which the voucher splits into 1 dollar and 00 cents.
    f.Amount[12]->SetValue(13.50); // line 14 then 1.00 + 0.004
    f.BtnCalculateClick();
    // Without this, the first print's report would be listed again with the second's.
    Project.Log.clear();
    PrintLog(f);
    EXPECT_EQ(Project.Executed(), QStringList({"Form941", "Form941V"}));
    EXPECT_EQ(Project.ParamMap("Form941V")["F941VBalDue1"], "1");
    EXPECT_EQ(Project.ParamMap("Form941V")["F941VBalDue2"], "00");
  });
}

TEST_F(Form941Test, TaxAdjustmentReturnsWithTheFrameWorkingAndTheReportBound) {
  CompanyData c = test::SmallCompany();
  c.F941Amount[11] = 100;
  Open(c, {EmployeeData{}});
  // Registered before Show, because the click on Tax Adjustment opens this window from inside the
  // other handler.
  Driver.OnModal("TFrmScheduleB", [](TForm& form) {
    auto& b = static_cast<TFrmScheduleB&>(form);
    TestDriver::Focus(*b.TaxLibMonth[1][31]);
    TestDriver::TypeText(*b.TaxLibMonth[1][31], "100");
    // Going to a day of another month takes the focus off the typed entry, and the frame must move
    // to the new field's parent as well as to its position.
    TestDriver::Focus(*b.TaxLibMonth[2][1]);
    EXPECT_EQ(b.Rect->Parent(), b.TaxLibMonth[2][1]->Parent());
    EXPECT_EQ(b.Rect->Top(), b.TaxLibMonth[2][1]->Top() - 2);
  });
  Show([&](TFrm941& f) {
    TestDriver::Click(*f.BtnTaxAdjustment);
    EXPECT_DOUBLE_EQ(FormControl<TDollarEdit>(f, "TaxLibQtr").Value(), 100);
    // The report engine must point at this form's report again once the other window has closed,
    // or a later print would not use it.
    EXPECT_EQ(Project.Engine, static_cast<TRpComponent*>(f.Rpt));
    TestDriver::Focus(*f.Amount[14]);
    EXPECT_EQ(f.Rect->Left(), f.Amount[14]->Left() - 2);
    EXPECT_EQ(f.Rect->Top(), f.Amount[14]->Top() - 2);
    EXPECT_TRUE(f.Rect->Visible());
  });
}

TEST_F(Form941Test, HelpOpensTheInstructionsWhenPresent) {
  Open(test::SmallCompany(), {EmployeeData{}});
  Show([&](TFrm941& f) {
    TestDriver::Click(*f.BtnHelp);
    EXPECT_EQ(Messages(), QStringList({"The IRS Instructions cannot no be found"}));
    // The file is made while the form is open, so its presence has to be looked up at each click.
    // An empty file is enough.
    QFile file(ProgramFolder + "Inst 941.pdf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TestDriver::Click(*f.BtnHelp);
    EXPECT_EQ(Driver.OpenedAddresses, std::vector<QString>({ProgramFolder + "Inst 941.pdf"}));
  });
}

// Every clerk may put files in the program's folder: instructions and a page picture another
// clerk put there are neither opened nor shown, and the instructions' refusal names their owner.
TEST_F(Form941Test, InstructionsAndPagePicturesOfAnotherClerkAreNotTaken) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can give files to other users here";
  const QString instructions = ProgramFolder + "Inst 941.pdf", picture = ProgramFolder + "F941P1.png";
  for (const QString& path : {instructions, picture}) {
    test::WriteFile(path, "bob's");
    // Mode 0644 lets everyone read the files and only their owner change them, so it is the owner
    // that causes the refusal, not a failed read. Both are in place before the form opens, when
    // the picture would be loaded.
    ASSERT_TRUE(test::GiveTo(path, test::ClerkB, 0644));
  }
  Open(test::SmallCompany(), {EmployeeData{}});
  Show([&](TFrm941& f) {
    EXPECT_EQ(f.FindComponent("ImgForm941Pg1"), nullptr);
    TestDriver::Click(*f.BtnHelp);
    EXPECT_EQ(Messages(), QStringList({"The file " + instructions + " of the " + test::UserWithId(test::ClerkB) +
                                       " is not used as part of the program: from its folder the program takes only "
                                       "plain files and folders that root made and no other user may change."}));
    EXPECT_TRUE(Driver.OpenedAddresses.empty());
  });
  for (const QString& path : {instructions, picture}) ASSERT_TRUE(QFile::remove(path));
}

TEST_F(Form941Test, EscapeSavesAndPostsLikeClose) {
  Open(test::SmallCompany(), {EmployeeData{}});
  Show([&](TFrm941& f) {
    f.Amount[14]->SetValue(42);
    TestDriver::PressKey(*f.Amount[14], VK_ESCAPE);
  });
  // Wipes the copy in memory, so that the 42 can only come back from the stored record that GetRec
  // reads. Without this the test would pass even if Escape saved nothing.
  CompanyRec.F941Amount[13] = 0;
  Client->Module.RSCompany->GetRec();
  EXPECT_DOUBLE_EQ(CompanyRec.F941Amount[13], 42);
}

} // namespace
} // namespace qx
