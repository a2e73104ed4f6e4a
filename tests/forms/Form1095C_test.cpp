// Form 1095-C: the month rows, the unused lines cleared, the validations (a zero share under
// a code that needs line 15 included), masking, and Print All over three employees.

#include "forms/Form1095C.h"

#include "common/CheckBoxEdit.h"
#include "common/DateEdit.h"
#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "core/PayRecords.h"
#include "core/RSNavigator.h"
#include "fixtures/ReportCapture.h"
#include "forms/TaxFormFixture.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/MaskEdit.h"

namespace qx {
namespace {

// Drives the 1095-C dialog and checks how the month columns follow the codes, which message a
// print gives and what the report receives. Employee builds a record that passes the print rules
// as it stands, so a test changes only the fields it is about. The records go to Open, and the
// form is then worked inside Show's handler. An accepted print adds one run of Form1095C per
// employee printed, and the second argument of ParamMap picks the run, counted from 0.
EmployeeData Employee(const QString& name, const QString& ssn) {
  EmployeeData e{};
  e.EmpFullName = name;
  e.SocSecNum = ssn;
  e.DateOfBirth = QStringLiteral("04/12/1980");
  e.EmployeeAge = 40;
  e.F1095CPSM = QStringLiteral("01");
  // Index 0 is the column for all twelve months and 1 to 12 are the single months, so 1E with a
  // share of 120 covers the whole year.
  e.F1095CBox14_[0] = QStringLiteral("1E");
  e.F1095CBox15_[0] = 120;
  return e;
}

// Holds no data of its own; each test hands its company and employees to Open.
class Form1095CTest : public test::TaxFormTest {
protected:
  TModalResult Show(const std::function<void(TFrm1095C&)>& handler) {
    return TaxFormTest::Show<TFrm1095C>("TFrm1095C", handler);
  }
  // Presses Print One and gives the message shown, empty when none (the run is captured).
  QString PrintOne(TFrm1095C& f) {
    // Emptied first, so that the message returned comes from this press and not from an earlier
    // refusal.
    Driver.Boxes.clear();
    test::ReportCapture run(Driver, [&] { TestDriver::Click(*f.BtnPrintOne); });
    const QStringList shown = Messages();
    return shown.isEmpty() ? QString() : shown.front();
  }
};

TEST_F(Form1095CTest, AllTwelveMonthsCodeEmptiesAndDisablesTheMonthRows) {
  EmployeeData e = Employee("Ann Lee", "123-45-6788");
  // The all-months column must be blank, or the month columns would be disabled and the 1A in
  // month 3 could not show.
  e.F1095CBox14_[0] = QString();
  e.F1095CBox14_[3] = QStringLiteral("1A");
  Open(test::SmallCompany(), {e});
  Show([&](TFrm1095C& f) {
    EXPECT_EQ(f.Caption(), "Form 1095-C Employer-Provided Health Insurance Offer and Coverage 2021");
    EXPECT_TRUE(f.F1095CBox14[3]->Enabled());
    // Setting the text is enough to trigger the change: the month codes are emptied and their
    // columns disabled at once, without a print.
    f.F1095CBox14[0]->SetText("1E");
    EXPECT_EQ(f.F1095CBox14[3]->Text(), "");
    EXPECT_FALSE(f.F1095CBox17[12]->Enabled());
    f.F1095CBox14[0]->SetText("");
    EXPECT_TRUE(f.F1095CBox17[12]->Enabled());
  });
}

TEST_F(Form1095CTest, LineFifteenAndSeventeenFollowTheLineFourteenCode) {
  EmployeeData e = Employee("Ann Lee", "123-45-6788");
  Open(test::SmallCompany(), {e});
  Show([&](TFrm1095C& f) {
    // 1A takes no share: the amount is cleared and nothing prints.
    f.F1095CBox14[0]->SetText("1A");
    // The 55 is set after the code on purpose: the amount must still be dropped when the form is
    // printed under 1A.
    f.F1095CBox15[0]->SetValue(55);
    EXPECT_EQ(PrintOne(f), "");
    EXPECT_EQ(Project.ParamMap("Form1095C")["Box15_0"], "");
    // 1B with a share of 0 is a zero share, printed as 0.00.
    f.F1095CBox14[0]->SetText("1B");
    f.F1095CBox15[0]->SetValue(0);
    EXPECT_EQ(PrintOne(f), "");
    // Under 1B a zero is an amount and prints as 0.00, while under 1A the same box prints empty.
    // This is the second accepted print, hence run 1.
    EXPECT_EQ(Project.ParamMap("Form1095C", 1)["Box15_0"], "0.00");
    // 1L needs a ZIP code: four digits are emptied and refused.
    f.F1095CBox14[0]->SetText("1L");
    f.F1095CBox17[0]->SetText("0870");
    EXPECT_EQ(PrintOne(f), "Zip Code is invalid");
    EXPECT_EQ(f.F1095CBox17[0]->Text(), "");
    f.F1095CBox17[0]->SetText("08701");
    EXPECT_EQ(PrintOne(f), "");
    // The refused ZIP code added no run, so this third accepted print is run 2.
    EXPECT_EQ(Project.ParamMap("Form1095C", 2)["Box17_0"], "08701");
  });
}

TEST_F(Form1095CTest, ValidationsOfTheEmployeeAndTheCoveredIndividuals) {
  Open(test::SmallCompany(), {Employee("Ann Lee", "123-45-6788")});
  Show([&](TFrm1095C& f) {
    f.F1095CPSM->SetText("1");
    EXPECT_EQ(PrintOne(f), "Plan Start Month must be a 2-digit number");
    // "1" fails on its length. "13" has two digits and so reaches the range check, which ends at
    // 12.
    f.F1095CPSM->SetText("13");
    EXPECT_EQ(PrintOne(f), "Plan Start Month must be a 2-digit number between 00 and 12");
    f.F1095CPSM->SetText("01");
    f.F1095CBox14[0]->SetText("1Z");
    EXPECT_EQ(PrintOne(f), "Line 14 code is invalid");
    f.F1095CBox14[0]->SetText("1E");
    f.F1095CCovInd->SetChecked(true);
    f.F1095CBoxa[5]->SetText("KID LEE");
    // An SSN of all zeros does not count as valid, and with no date of birth beside it row 5 is
    // refused.
    f.F1095CBoxb[5]->SetText("000-00-0000");
    EXPECT_EQ(PrintOne(f), "A valid SSN or DOB is required");
    EXPECT_GT(f.ScrollPosition(), 0);
    // The date alone satisfies row 5 although its SSN stays invalid, so the next press gets as far
    // as row 7.
    f.F1095CBoxc[5]->SetText("02/03/2010");
    // A tick without any text already puts row 7 in use, so its name is asked for first and its
    // SSN or date of birth after that.
    f.F1095CBoxd[7]->SetChecked(true);
    EXPECT_EQ(PrintOne(f), "Name of covered individual is missing");
    f.F1095CBoxa[7]->SetText("SPOUSE LEE");
    EXPECT_EQ(PrintOne(f), "A valid SSN or DOB is required");
    f.F1095CBoxc[7]->SetText("05/06/1981");
    EXPECT_EQ(PrintOne(f), "");
  });
  auto p = Project.ParamMap("Form1095C");
  EXPECT_EQ(p["Box2"], "***-**-6788");
  // Row 1 carries the employee's own data, though the test never fills it. Masking keeps the last
  // four digits of an SSN and the year of a date.
  EXPECT_EQ(p["Boxb1"], "***-**-6788");
  EXPECT_EQ(p["Boxc1"], "**/**/1980");
  EXPECT_EQ(p["Boxc5"], "**/**/2010");
  EXPECT_EQ(p["Boxa7"], "SPOUSE LEE");
}

TEST_F(Form1095CTest, TwelveMonthsTickedOneByOneBecomeTheAllMonthsBox) {
  Open(test::SmallCompany(), {Employee("Ann Lee", "123-45-6788")});
  Show([&](TFrm1095C& f) {
    f.F1095CCovInd->SetChecked(true);
    // The months are clicked one at a time because the change happens on the twelfth tick: the
    // all-months box is set, and the single months are cleared and disabled.
    for (int month = 1; month <= 12; ++month) TestDriver::Click(*f.F1095CBoxe(2, month));
    EXPECT_TRUE(f.F1095CBoxd[2]->Checked());
    EXPECT_FALSE(f.F1095CBoxe(2, 12)->Checked());
    EXPECT_FALSE(f.F1095CBoxe(2, 1)->Enabled());
  });
}

TEST_F(Form1095CTest, PrintAllAfterEveryEmployeeWasShownGivesOnePageEach) {
  EmployeeData second = Employee("Bob Ray", "223-45-6789");
  second.F1095CCovInd = true;
  // Record rows count from 0 and form rows from 1, with the employee in form row 1. Index 1 here
  // therefore appears as F1095CBoxd[2] on the form and Boxa2 in the report.
  second.F1095CBoxa[1] = QStringLiteral("Kid Ray");
  second.F1095CBoxb[1] = QStringLiteral("323-45-6789");
  second.F1095CBoxd[1] = true;
  Open(test::SmallCompany(), {Employee("Ann Lee", "123-45-6788"), second, Employee("Cy Doe", "423-45-6789")});
  Show([&](TFrm1095C& f) {
    EXPECT_FALSE(f.BtnPrintAll->Enabled());
    TestDriver::Click(*f.RSNavigator->NavBtnNext);
    EXPECT_FALSE(f.BtnPrintAll->Enabled());
    EXPECT_TRUE(f.F1095CBoxd[2]->Checked());
    // Last moves from the second employee to the third, so none has been skipped. Print All is
    // enabled only now, after the third is shown.
    TestDriver::Click(*f.RSNavigator->NavBtnLast);
    ASSERT_TRUE(f.BtnPrintAll->Enabled());
    // With masking off the report must show the full number, 223-45-6789 for the second employee.
    f.ChkMaskSSN->SetChecked(false);
    test::ReportCapture run(Driver, [&] { TestDriver::Click(*f.BtnPrintAll); });
    EXPECT_EQ(run.Pages.size(), 3u);
  });
  EXPECT_EQ(Project.Executed(), QStringList({"Form1095C", "Form1095C", "Form1095C"}));
  EXPECT_EQ(Project.ParamMap("Form1095C", 1)["Boxa2"], "KID RAY");
  EXPECT_EQ(Project.ParamMap("Form1095C", 1)["Box2"], "223-45-6789");
  // The third employee has no covered individuals. The empty values show that nothing from the
  // second employee's rows is carried into the next page.
  auto third = Project.ParamMap("Form1095C", 2);
  EXPECT_EQ(third["Box1"], "CY DOE");
  EXPECT_EQ(third["Boxa2"], "");
  EXPECT_EQ(third["Boxd2"], "");
  EXPECT_EQ(third["CovInd"], "");
}

} // namespace
} // namespace qx
