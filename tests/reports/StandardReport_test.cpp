// The Standard report: where the statements stand on their pages, what a statement shows,
// and the summary's totals over every employee.

#include "reports/PayrollReports.h"
#include "reports/ReportForms.h"
#include "reports/StandardReport.h"
#include "reports/TextExtents.h"

#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/FakePrintSystem.h"
#include "fixtures/ProgramState.h"
#include "fixtures/ReportCapture.h"
#include "fixtures/TestHome.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace qx {
namespace {

// An hourly employee paid gross this period (net 80 percent of it).
EmployeeData Paid(int number, double gross) {
  EmployeeData e{};
  e.EmployeeNum = number;
  e.EmpFullName = QStringLiteral("Worker %1").arg(number);
  e.StateName = "NJ";
  e.RegularRate = 20;
  e.RegularTime = gross / 20;
  e.Wages[0] = gross;
  e.GrossWages[0] = gross;
  e.FederalTax[0] = gross / 5;
  e.TotalDeduct[0] = gross / 5;
  e.NetPay[0] = gross - gross / 5;
  return e;
}

class StandardReportTest : public testing::Test {
protected:
  StandardReportTest() {
    test::ResetProgramState();
    ReportFileName = QDir(test::TestHome()).filePath("QUILLEX.RPT");
    Company.Name = " Acme Tools ";
    Company.Address = "12 Main St";
    Company.PayDateFrom = "03/01/2021";
    Company.PayDateTo = "03/07/2021";
    Company.PayDate = "03/10/2021";
    RegisterPayrollReports();
  }

  // Opens a client of these employees and runs the Standard command.
  test::ReportCapture Run(const std::vector<EmployeeData>& staff) {
    test::WriteClient(EmployeeFile, Company, staff);
    Client.emplace(EmployeeFile);
    CompanyCityLine = "Trenton NJ 08601";
    return test::ReportCapture(Driver, [] { RunCommand("MnuStandardClick", nullptr); });
  }
  // The baselines of a text, by page.
  static std::vector<std::pair<int, double>> Where(const test::ReportCapture& c, const QString& text) {
    std::vector<std::pair<int, double>> found;
    for (const test::CapturedText& t : c.Find(text)) found.emplace_back(t.Page, std::round(t.Baseline * 1e6) / 1e6);
    return found;
  }
  // The text drawn at x and baseline y of the page, or empty.
  static QString At(const test::ReportCapture& c, int page, double x, double y) {
    for (const test::CapturedText& t : c.OnPage(page))
      if (std::abs(t.X - x) < 1e-6 && std::abs(t.Baseline - y) < 1e-6) return t.Text;
    return {};
  }

  test::ScopedPrintSystem Spooler{test::TwoPrinters()};
  TestDriver Driver;
  CompanyData Company{};
  QTemporaryDir Dir;
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  std::optional<test::OpenClient> Client;
};

using Pages = std::vector<std::pair<int, double>>;
const QString Dashes(75, '-');

TEST_F(StandardReportTest, ThreeStatementsTakeTwoPagesAndTheSummaryAThird) {
  EmployeeData unpaid{};
  unpaid.EmployeeNum = 4;
  unpaid.FUTALib[0] = 4.2;  // paid nothing, yet owed for
  const test::ReportCapture c = Run({Paid(1, 1000), unpaid, Paid(2, 500), Paid(3, 250)});
  EXPECT_EQ(c.PreviewCaption, "Employee Earnings Statement Preview");
  EXPECT_TRUE(Driver.Boxes.empty());
  ASSERT_EQ(c.PageCount(), 3);
  EXPECT_EQ(Where(c, "Earnings Statement"), (Pages{{1, 0.5}, {1, 5.875}, {2, 0.5}}));
  EXPECT_EQ(Where(c, "WORKER 3"), (Pages{{2, 1.425}}));
  // Each statement at the top of a page has the separator under it.
  EXPECT_EQ(Where(c, Dashes), (Pages{{1, 5.578125}, {2, 5.578125}}));
  EXPECT_EQ(c.Find(Dashes).at(0).Font, "Courier New");
  EXPECT_EQ(c.Only("Payroll Summary").Page, 3);
  EXPECT_EQ(c.Only("Acme Tools ").Page, 3);
  EXPECT_EQ(c.Only("Federal Unemployment Tax").Page, 3);
  EXPECT_EQ(At(c, 3, 6.5, c.Only("Federal Unemployment Tax").Baseline), "4.20");
  EXPECT_EQ(At(c, 3, 6.5, c.Only("Total Employees Processed").Baseline), "3");
  EXPECT_EQ(At(c, 3, 6.5, c.Only("Net Amount Paid").Baseline), "1,400.00");
  EXPECT_EQ(At(c, 3, 6.5, c.Only("Hours Paid").Baseline), "87.500000");
  EXPECT_TRUE(c.Find("State Disabilty Tax").empty());  // no disability tax: no line
  // The current employee is current again.
  EXPECT_EQ(EmployeeRec.EmployeeNum, 1);
}

TEST_F(StandardReportTest, OneStatementAsksWhereToStart) {
  struct Case {
    int Answer;
    double Title;
    bool Separator;
  };
  for (const Case k : {Case{IDYES, 5.875, false}, Case{IDNO, 0.5, true}}) {
    SCOPED_TRACE(k.Answer);
    Client.reset();
    Driver.Boxes.clear();
    Driver.Answer(k.Answer);
    const test::ReportCapture c = Run({Paid(1, 1000)});
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, "Would you like to start printing the report in the middle of the page?");
    EXPECT_EQ(Driver.Boxes[0].Flags, 292u);
    EXPECT_EQ(StartMidPage, k.Answer == IDYES);
    EXPECT_EQ(Where(c, "Earnings Statement"), (Pages{{1, k.Title}}));
    EXPECT_EQ(c.Find(Dashes).size(), k.Separator ? 1u : 0u);
    EXPECT_EQ(c.Only("Payroll Summary").Page, 2);
  }
}

TEST_F(StandardReportTest, AStatementWithoutTradeNameMovesTheAddressUp) {
  Company.IncludeTips = false;
  EmployeeData e = Paid(7, 1000);
  e.Tips = {50, 0, 0, 150};
  e.GrossWages[3] = 3000;
  e.CheckNumber = 1234;
  e.SocSecNum = "123-45-6780";
  e.FedWithAllow = 2;
  Driver.Answer(IDNO);
  const test::ReportCapture c = Run({e});
  EXPECT_EQ(At(c, 1, 0.5, 0.825), "ACME TOOLS");
  EXPECT_EQ(At(c, 1, 0.5, 0.975), "12 MAIN ST");
  EXPECT_EQ(At(c, 1, 5.25, 1.125), "Check #:");
  EXPECT_EQ(At(c, 1, 6.25, 1.125), "1234");
  EXPECT_EQ(At(c, 1, 0.5, 1.125), "TRENTON NJ 08601");
  EXPECT_EQ(At(c, 1, 2.25, 1.425), "007");
  EXPECT_EQ(At(c, 1, 2.25, 1.725), "***-**-6780");
  EXPECT_EQ(At(c, 1, 2.25, 1.875), "Single/02");
  EXPECT_TRUE(c.Log.contains("Rectangle 0.5 2.025 8 4.475"));
  EXPECT_TRUE(c.Log.contains("Rectangle 0.5 4.525 8 4.9"));
  // The totals: the year-to-date gross holds the tips the company leaves out of gross pay.
  EXPECT_EQ(At(c, 1, 1.4375, 4.8413), "4,200.00");
  EXPECT_EQ(At(c, 1, 3.3125, 4.8413), "1,000.00");
  EXPECT_EQ(At(c, 1, 5.1875, 4.8413), "200.00");
  EXPECT_EQ(At(c, 1, 7.0625, 4.8413), "800.00");
  // Rows: regular wages with rate and hours, tips; the NJ disability label.
  const double r = 2.025 + 0.138 + 0.1667 + 0.1667;
  EXPECT_EQ(At(c, 1, 0.6, r), "Regular Wages");
  EXPECT_EQ(At(c, 1, 2.45, r), "20.000000");
  EXPECT_EQ(At(c, 1, 3.15, r), "50.000000");
  EXPECT_EQ(At(c, 1, 4.9, r), "1,000.00");
  EXPECT_EQ(At(c, 1, 0.6, r + 0.125), "Tips");
  EXPECT_EQ(At(c, 1, 4.9, r + 0.125), "200.00");
  EXPECT_EQ(At(c, 1, 5.1, r + 0.125), "Federal Tax");
}

TEST_F(StandardReportTest, RowsFollowThePayOfTheEmployee) {
  // Salaried in CA, paid only a bonus this period, with vacation to date and no check.
  EmployeeData e = Paid(1, 0);
  e.Salaried = true;
  e.StateName = "CA";
  e.Bonus[0] = 300;
  e.GrossWages[0] = 300;
  e.NetPay[0] = 300;
  e.VacationPay[3] = 80;
  e.DisbTax[0] = 3;
  e.OtherRateDesc = "Piece Work";
  e.OtherRate = 2;
  e.OtherTime = 10;
  e.OtherTimePay[0] = 20;
  Company.TradeName = "Acme Outlet";
  Driver.Answer(IDNO);
  const test::ReportCapture c = Run({e});
  const double r = 2.175 + 0.138 + 0.1667 + 0.1667;  // the trade name takes a line
  EXPECT_TRUE(c.Find("Salary").empty());
  EXPECT_TRUE(c.Find("Check #:").empty());
  // The first printed row stands one row down; vacation shows only to date and no rate.
  EXPECT_EQ(At(c, 1, 0.6, r + 0.125), "Vacation Pay");
  EXPECT_EQ(At(c, 1, 4.9, r + 0.125), "80.00");
  EXPECT_EQ(At(c, 1, 2.45, r + 0.125), "");
  // The other-rate row shows its rate and hours also for a salaried employee.
  EXPECT_EQ(At(c, 1, 0.6, r + 0.25), "Piece Work");
  EXPECT_EQ(At(c, 1, 2.45, r + 0.25), "2.000000");
  EXPECT_EQ(At(c, 1, 3.15, r + 0.25), "10.000000");
  EXPECT_EQ(At(c, 1, 0.6, r + 0.375), "Bonus");
  EXPECT_EQ(c.Only("CA State TDI Tax").Page, 1);
  EXPECT_EQ(At(c, 1, 0.5, 0.975), "ACME OUTLET");
  EXPECT_EQ(At(c, 1, 0.5, 1.125), "12 MAIN ST");
}

TEST_F(StandardReportTest, LongValuesStayInTheirRoom) {
  Company.Name = "MASSACHUSETTS WHOLESALE MERCHANDISE WAREHOUSE";
  Company.TradeName = "WOLFENSTEIN-MURRAY BUILDING SUPPLY & HARDWARE";
  Company.Address = "98765 WESTMINSTER-WOODWARD AVE";
  Company.SuiteNum = "W-1234";
  Company.UserDeduct1 = "WORKERS COMPENSATION";
  EmployeeData e = Paid(1, 4999999.99);
  e.EmpFullName = "ANNA-MARGARETHE WOLFENSTEIN-MURRAY III";
  e.Department = "WAREHOUSE OPERATIONS";
  e.Position = "WAREHOUSE SUPERVISOR";
  e.Address = "12345 WOLFENSTEIN-MURRAY BLVD.";
  e.EmpCityStateZip = "WESTHAMPTON BEACH, NY 11978-1234";
  e.OtherRateDesc = "WEEKEND DIFFERENTIAL";
  e.OtherRate = 999.99;
  e.OtherTime = 99;
  e.OtherTimePay[0] = 98999.01;
  e.UserDeduct1 = {4999999.99, 0, 0, 4999999.99};
  Driver.Answer(IDNO);
  const test::ReportCapture c = Run({e});
  // No text over another or past the paper's margin: the company block beside the pay
  // period's labels, the department beside the address, the caption beside its rate.
  EXPECT_EQ(test::CrowdedTexts(c).join('\n').toStdString(), "");
  const std::vector<test::CapturedText> page = c.OnPage(1);
  const auto extent = [&](const QString& prefix) { return test::BoxOf(test::StartingWith(page, prefix)); };
  // The captions stay clear of the column rules.
  EXPECT_LT(extent("WEEKEND").Right, 1.8);
  EXPECT_LT(extent("WORKERS").Right, 6.2);
  // The employee's name keeps its start, cut at the printable area's edge.
  EXPECT_NEAR(extent("ANNA-MARGARETHE").Left, 5.25, 1e-6);
  EXPECT_TRUE(c.Find("ANNA-MARGARETHE WOLFENSTEIN-MURRAY III").empty());
}

TEST_F(StandardReportTest, WithoutStatementsTheSummaryTakesThePageItself) {
  EmployeeData idle{};
  idle.EmployeeNum = 1;
  idle.RegularTime = 8;
  test::WriteClient(EmployeeFile, Company, {idle});
  Client.emplace(EmployeeFile);
  TRvSystem report(nullptr);
  ConfigureReportComponent(report, "TFrmMain.RptCurPayroll");
  report.OnPrint = RptCurPayrollPrint;
  const test::ReportCapture c(report, Driver);
  ASSERT_EQ(c.PageCount(), 1);
  EXPECT_EQ(At(c, 1, 6.5, c.Only("Hours Paid").Baseline), "8.000000");
  EXPECT_EQ(At(c, 1, 6.5, c.Only("Total Employees Processed").Baseline), "0");
}

TEST_F(StandardReportTest, ASummaryOfEveryLineStaysOnThePaper) {
  EmployeeData e = Paid(1, 1000);
  // Every item of the summary is set.
  double* first = e.Wages.data();
  double* last = e.DisbEarnings.data() + 4;
  for (double* v = first; v != last; v += 4) *v = 1;
  e.RegularTime = e.OverTime = e.HolidayTime = e.VacationTime = e.SickTime = e.OtherTime = 1;
  CompanyData& k = Company;
  for (ShortString<20>* s : {&k.UserEarnings1, &k.UserEarnings2, &k.UserEarnings3, &k.UserEarnings4, &k.UserEarnings5,
                             &k.UserDeduct1, &k.UserDeduct2, &k.UserDeduct3, &k.UserDeduct4, &k.UserDeduct5,
                             &k.UserLib1, &k.UserLib2, &k.UserLib3, &k.UserLib4, &k.UserLib5})
    *s = "User";
  Driver.Answer(IDNO);
  const test::ReportCapture c = Run({e});
  ASSERT_GE(c.PageCount(), 3);
  for (const test::CapturedText& t : c.Texts) EXPECT_LE(t.Baseline, 10.75) << t.Text.toStdString();
  // The page ends by the overflow rule once a line reaches 10.17.
  const int summary = c.Only("Payroll Summary").Page;
  const auto next = c.OnPage(summary + 1);
  ASSERT_FALSE(next.empty());
  EXPECT_NEAR(next.front().Baseline, 0.6667, 1e-6);
}

} // namespace
} // namespace qx
