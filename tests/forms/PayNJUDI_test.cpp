// Forms NJ-927 and WR-30: the rows of the New Jersey employees, the worksheet's computation
// and checks, the WR-30 pages of 40 rows, masking and the W-2 box 14 transfer.

#include "forms/PayNJUDI.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "fixtures/ReportCapture.h"
#include "forms/TaxFormFixture.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

// Builds small clients of New Jersey employees, opens the NJ-927 and WR-30 worksheet on them and
// checks what the window shows against what it hands to the printed forms and to box 14. A test
// writes its client with Open, works the controls inside the handler given to Show, and reads the
// recorded runs or the employee records once the window has closed. Print turns a press of the
// button into its first message, so an empty string means that nothing was refused. NJ counts from
// 1, as StateRecNum does, while the company's arrays take NJ - 1.
const int NJ = StateCodeIndex("NJ") + 1;

// The wages go into index 2 of all three arrays, the index the contribution tests fill as well,
// and an employee with 0 there gets no row. A state of NJ - 1 makes someone of another state.
EmployeeData Worker(const QString& last, double wages, int weeks = 13, int state = NJ) {
  EmployeeData e{};
  e.LastName = last;
  e.FirstName = QStringLiteral("Al");
  e.SocSecNum = QStringLiteral("123-45-6788");
  e.StateRecNum = state;
  e.Wages[2] = wages;
  e.GrossWages[2] = wages;
  e.StateEarning[2] = wages;
  e.WeeksWorked = weeks;
  return e;
}

// Rates are in percent: 3.4 plus the worker's 0.425 makes 3.825, which the window shows as the
// fraction 0.038250.
CompanyData Company() {
  CompanyData c = test::SmallCompany();
  c.CurrentState = NJ;
  c.UnempTaxRate[NJ - 1] = 3.4;
  c.DisbTaxRate[NJ - 1] = 0.5;
  c.StateID2[NJ - 1] = QStringLiteral("123456789000");
  return c;
}

class NJUDITest : public test::TaxFormTest {
protected:
  TModalResult Show(const std::function<void(TFrmNJUDI&)>& handler) {
    return TaxFormTest::Show<TFrmNJUDI>("TFrmNJUDI", handler);
  }
  QString Print(TFrmNJUDI& f) {
    // Earlier boxes, such as the one about base weeks, would otherwise be taken for the answer to
    // this press.
    Driver.Boxes.clear();
    test::ReportCapture run(Driver, [&] { TestDriver::Click(*f.BtnPrint); });
    const QStringList shown = Messages();
    return shown.isEmpty() ? QString() : shown.front();
  }
  // Finds the box of a row counted from 1. Null entries of BaseWeeks are skipped, and a row past
  // the last gives null, which is how the tests prove how many rows exist.
  static TFilterEdit* Weeks(TFrmNJUDI& f, int row) {
    int n = 0;
    for (TFilterEdit* box : f.BaseWeeks)
      if (box && ++n == row) return box;
    return nullptr;
  }
};

TEST_F(NJUDITest, RowsRatesAndTheOverpaymentChoice) {
  // Zed's 16 weeks come out as 14 and Amy's 7 as 07; Out belongs to another state and Idle has no
  // wages, so two rows remain of four employees.
  Open(Company(), {Worker("Zed", 1000, 16), Worker("Out", 500, 5, NJ - 1), Worker("Amy", 2000, 7),
                   Worker("Idle", 0)});
  Show([&](TFrmNJUDI& f) {
    EXPECT_EQ(f.Caption(), "NJ State Employer's Quarterly Reports Forms NJ-927 and WR-30 Worksheets ");
    ASSERT_NE(Weeks(f, 2), nullptr);
    EXPECT_EQ(Weeks(f, 3), nullptr) << "only New Jersey employees paid in the quarter";
    EXPECT_EQ(Weeks(f, 1)->Text(), "07") << "Amy comes first by name";
    EXPECT_EQ(Weeks(f, 2)->Text(), "14");
    EXPECT_EQ(f.UIRate->Text(), "0.038250");
    EXPECT_EQ(f.WR30EmployeeCount, 2);
    Weeks(f, 1)->SetText("15");
    EXPECT_EQ(Messages(), QStringList({"Base Weeks cannot exceed 14"}));
    EXPECT_EQ(Weeks(f, 1)->Text(), "14");
    f.GITMonth1->SetValue(300);
    f.GITPaid->SetValue(350);
    f.CalcWorksheet();
    EXPECT_EQ(f.GITOverPaid->Text(), "50.00");
    EXPECT_FALSE(f.Refund->ReadOnly());
    TestDriver::Click(*f.Refund);
    TestDriver::Click(*f.Credit);
    EXPECT_FALSE(f.Refund->Checked());
    // Clicking Credit had cleared Refund, so clearing Credit too leaves an overpayment with no
    // choice made, and the print is refused.
    f.Credit->SetChecked(false);
    EXPECT_EQ(Print(f), "When there is an overpayment on line 5, You must check the Refund or Credit box.");
    TestDriver::Click(*f.Credit);
    f.DIPlanEmployer->SetText("P");
    EXPECT_EQ(Print(f), "When the Disability Plan Type line 12 is coded as \"P\". Line 22 must be completed.");
    f.DIPlanEmployer->SetText("S");
    f.ChkMaskSSN->SetChecked(true);
    EXPECT_EQ(Print(f), "");
  });
  EXPECT_EQ(Project.Executed(), QStringList({"FormNJ927", "FormWR30"}));
  auto p = Project.ParamMap("FormNJ927");
  EXPECT_EQ(p["UIRate"], "0.038250");
  EXPECT_EQ(p["GITOverPaid"], "50.00");
  EXPECT_EQ(p["Credit"], "X");
  EXPECT_EQ(p["PrivatePlanDI"], "N/A");
  EXPECT_EQ(p["GrossWages"], "3,000.00");
  auto w = Project.ParamMap("FormWR30");
  EXPECT_EQ(w["SSN1"], "***-**-6788");
  EXPECT_EQ(w["Name1"], " AMY  AL");
  EXPECT_EQ(w["WagesPaid2"], "1,000.00");
  EXPECT_EQ(w["PageCount"], "Page 1 of 1");
}

// Each contribution is wages times rate to the exact cent, half a cent up, so the lines add up
// on the window and on the printed form, and the balance due is what the checks withheld and
// owed. 3,000.00 x 0.031075 is 93.225, whose double lies just below the half, as do the two
// disability products.
TEST_F(NJUDITest, ContributionsAreExactToTheCentAndTheLinesAddUp) {
  CompanyData c = Company();
  c.UnempTaxRate[NJ - 1] = 2.6825; // with the worker's 0.425 %: 0.031075
  c.PayrollPosted = true;
  EmployeeData e = Worker("Amy", 3000);
  e.UnempEarning[2] = 3000;
  e.DICompWages[2] = 29;    // x 0.005 = 0.145
  e.DisbEarnings[2] = 550;  // x 0.0047 = 2.585; x 0.0028 = 1.54
  e.UnempTax[2] = 12.75;    // what the checks withheld and owed: 97.51
  e.UnempLib[2] = 80.48;
  e.DisbTax[2] = 4.13;
  e.DisbLib[2] = 0.15;
  Open(c, {e});
  // One table serves two checks: Member reaches the box on the window, and Box names the parameter
  // of the same figure on the form. The four lines make 93.23 + 0.15 + 2.59 + 1.54 = 97.51, the
  // same as the checks' 12.75 + 80.48 + 4.13 + 0.15.
  const struct {
    const char* Box;
    TDollarEdit* TFrmNJUDI::*Member;
    const char* Shown;
  } lines[] = {
      {"UITax", &TFrmNJUDI::UITax, "93.23"},
      {"DIEmployerTax", &TFrmNJUDI::DIEmployerTax, "0.15"},
      {"DIWorkerTax", &TFrmNJUDI::DIWorkerTax, "2.59"},
      {"FLITax", &TFrmNJUDI::FLITax, "1.54"},
      {"BalanceDue", &TFrmNJUDI::BalanceDue, "97.51"},
      {"Payment", &TFrmNJUDI::Payment, "97.51"},
      {"GrandTotal1", &TFrmNJUDI::GrandTotal1, "97.51"},
  };
  Show([&](TFrmNJUDI& f) {
    EXPECT_EQ(f.UIRate->Text(), "0.031075");
    for (const auto& line : lines) EXPECT_EQ((f.*line.Member)->Text(), QString(line.Shown)) << line.Box;
    EXPECT_EQ(Print(f), "");
  });
  auto printed = Project.ParamMap("FormNJ927");
  for (const auto& line : lines) EXPECT_EQ(printed[line.Box], QString(line.Shown)) << line.Box;
}

TEST_F(NJUDITest, AShortListTakesTypingButDoesNotScroll) {
  Open(Company(), {Worker("Amy", 100), Worker("Bo", 200)});
  Show([&](TFrmNJUDI& f) {
    TFilterEdit* weeks = Weeks(f, 1);
    TestDriver::Focus(*weeks);
    EXPECT_EQ(f.ScrollBox, f.ScrollBox2);
    weeks->SetText("");
    TestDriver::TypeText(*weeks, "9");
    EXPECT_EQ(weeks->Text(), "9");
    TestDriver::PressKey(*weeks, VK_END, ssCtrl);
    EXPECT_TRUE(weeks->Focused()) << "Ctrl+End does nothing in a list of two";
  });
}

TEST_F(NJUDITest, FortyRowsAWR30Page) {
  // One employee more than a page holds: 41 rows make 40 and 1, and TotalEmps on page one already
  // counts all 41.
  Open(Company(), std::vector<EmployeeData>(41, Worker("Amy", 100)));
  Show([&](TFrmNJUDI& f) { EXPECT_EQ(Print(f), ""); });
  EXPECT_EQ(Project.Executed(), QStringList({"FormNJ927", "FormWR30", "FormWR30"}));
  auto first = Project.ParamMap("FormWR30");
  EXPECT_EQ(first["PageCount"], "Page 1 of 2");
  EXPECT_EQ(first.count("SSN40"), 1u);
  EXPECT_EQ(first["TotalEmps"], "41");
  auto params = Project.Params("FormWR30", 1);
  // What the second page sets after its header: one row.
  QStringList rows;
  for (const auto& [name, value] : params)
    if (name.startsWith("SSN")) rows << name;
  // The last SSN parameter set tells the length of the page: a second row would have left SSN2
  // here.
  EXPECT_EQ(rows.back(), "SSN1");
  EXPECT_EQ(Project.ParamMap("FormWR30", 1)["PageCount"], "Page 2 of 2");
}

TEST_F(NJUDITest, TransferToBoxFourteenByPlanType) {
  EmployeeData e = Worker("Amy", 1000);
  e.UnempTax[3] = 30;
  e.DisbTax[3] = 20;
  // 0.28 % of 10,000 is 28 for family leave. Under plan S the TDI line takes the rest of the 20
  // withheld, 20 - 28 = -8, and is not cut off at zero; under P only the family leave line follows
  // the first.
  e.DisbEarnings[3] = 10000;
  for (const char* plan : {"S", "P"}) {
    SCOPED_TRACE(plan);
    Open(Company(), {e, Worker("Out", 100, 13, NJ - 1)});
    Show([&](TFrmNJUDI& f) {
      f.DIPlanEmployer->SetText(plan);
      f.PopMenuItem->Click();
    });
    FrmDataModule->RSEmployee->FirstRec();
    const EmployeeData& r = EmployeeRec;
    EXPECT_EQ(r.FW2Box14Desc1.Get(), "UI/WF/SWF");
    EXPECT_DOUBLE_EQ(r.FW2Box14Amt1, 30);
    if (QString(plan) == "S") {
      EXPECT_EQ(r.FW2Box14Desc2.Get(), "TDI");
      EXPECT_DOUBLE_EQ(r.FW2Box14Amt2, 20 - 28);
      EXPECT_EQ(r.FW2Box14Desc3.Get(), "FLI");
      EXPECT_DOUBLE_EQ(r.FW2Box14Amt3, 28);
    } else {
      EXPECT_EQ(r.FW2Box14Desc2.Get(), "FLI");
      EXPECT_DOUBLE_EQ(r.FW2Box14Amt2, 28);
      EXPECT_EQ(r.FW2Box14Desc3.Get(), "");
    }
    FrmDataModule->RSEmployee->LastRec();
    EXPECT_EQ(EmployeeRec.FW2Box14Desc1.Get(), "") << "not a New Jersey employee";
    // The client is let go before its file is deleted, and the log is emptied, so that plan P
    // starts on new records.
    Project.Log.clear();
    Client.reset();
    QFile::remove(Dir.filePath("ACME.P21"));
  }
}

// The family leave share moved into box 14 is in cents, so that the TDI and FLI lines add up
// to the disability tax withheld: 12.50 x 0.28 % is 0.035, a double just below the half.
TEST_F(NJUDITest, TheFamilyLeaveShareOfBoxFourteenIsExactToTheCent) {
  EmployeeData e = Worker("Amy", 1000);
  e.DisbTax[3] = 0.10;
  e.DisbEarnings[3] = 12.5;
  Open(Company(), {e});
  Show([&](TFrmNJUDI& f) { f.PopMenuItem->Click(); });
  FrmDataModule->RSEmployee->FirstRec();
  EXPECT_EQ(EmployeeRec.FW2Box14Amt3, 0.04);
  // The family leave amount is compared exactly, being already in cents; this one is a difference
  // of doubles, 0.10 - 0.04, and needs rounding before it can equal 0.06.
  EXPECT_EQ(RoundToPlaces(EmployeeRec.FW2Box14Amt2, 2), 0.06);
  EXPECT_EQ(RoundToPlaces(EmployeeRec.FW2Box14Amt2 + EmployeeRec.FW2Box14Amt3, 2), 0.10);
}

} // namespace
} // namespace qx
