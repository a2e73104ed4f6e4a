// The New Jersey UI/DI rate change report: the adjustments, the paging at 107 rows with the
// totals in row 108, and the marks of resigned and deceased employees.

#include "forms/PayNJUIDIRateAdjt.h"

#include "common/ToolBox.h"
#include "core/PayRecords.h"
#include "fixtures/ReportCapture.h"
#include "forms/TaxFormFixture.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

const int NJ = StateCodeIndex("NJ") + 1;

EmployeeData Worker(const QString& name, double uiWages, double uiLiability) {
  EmployeeData e{};
  e.EmpFullName = name;
  e.DateResigned = QStringLiteral("  /  /    ");
  e.UICompWages[2] = uiWages;
  e.UnempLib[2] = uiLiability;
  return e;
}

class NJUIDIRATest : public test::TaxFormTest {
protected:
  CompanyData Company(double uiRate) {
    CompanyData c = test::SmallCompany();
    c.CurrentState = NJ;
    c.UnempTaxRate[NJ - 1] = uiRate;
    c.DisbTaxRate[NJ - 1] = 0.5;
    return c;
  }
  // Presses Ok, the run answered with the preview; gives the number of pages.
  std::size_t Run() {
    std::size_t pages = 0;
    Show<TFrmNJUIDIRA>("TFrmNJUIDIRA", [&](TFrmNJUIDIRA& f) {
      test::ReportCapture run(Driver, [&] { TestDriver::Click(*f.BtnOk); });
      pages = run.Pages.size();
    });
    return pages;
  }
};

TEST_F(NJUIDIRATest, AdjustmentsAtTheNewRateAndTheMarkedNames) {
  EmployeeData deceased = Worker("GONE", 0, 12);
  deceased.Deceased = true;
  EmployeeData resigned = Worker("LEFT", 0, 0);
  resigned.DateResigned = QStringLiteral("03/15/2021");
  Open(Company(3.4), {Worker("ANN", 10000, 300), Worker("BOB", 1000, 40), deceased, resigned});
  EXPECT_EQ(Run(), 1u);
  auto p = Project.ParamMap("NJUIDIRA");
  EXPECT_EQ(p["UIAdjt1"], "40.00");
  EXPECT_EQ(p["UIAdjt2"], "-6.00") << "a lower rate than the one recorded";
  EXPECT_EQ(p["UIAdjt3"], "0.00") << "no wages: no adjustment, whatever the liability";
  EXPECT_EQ(p["EmployeeName1"], "ANN");
  EXPECT_EQ(p["EmployeeName3"], "*GONE (  /  /    )");
  EXPECT_EQ(p["EmployeeName4"], "*LEFT (03/15/2021)");
  EXPECT_EQ(p["UIAdjt108"], "34.00");
  EXPECT_EQ(p["Totals"], "Totals");
  EXPECT_EQ(p["PageCount"], "Page 1 of 1");
  EXPECT_EQ(p["ReportName"], "New Jersey UI/TDI Rate Change Adjustment Report");
  EXPECT_TRUE(p["ReportDate"].startsWith("As of "));
}

// At the rate the checks used there is nothing to adjust: 2,512.50 at 3.4 % is 85.425, which
// the checks owed as 85.43 though its double lies just below the half.
TEST_F(NJUIDIRATest, TheRateTheChecksUsedAdjustsNothing) {
  Open(Company(3.4), {Worker("CAY", 2512.50, 85.43)});
  EXPECT_EQ(Run(), 1u);
  EXPECT_EQ(Project.ParamMap("NJUIDIRA")["UIAdjt1"], "0.00");
}

TEST_F(NJUIDIRATest, OneHundredSevenEmployeesFillOnePageWithTheTotalsInRow108) {
  Open(Company(3.4), std::vector<EmployeeData>(107, Worker("ANN", 100, 3)));
  EXPECT_EQ(Run(), 1u);
  auto p = Project.ParamMap("NJUIDIRA");
  EXPECT_EQ(p["EmployeeName107"], "ANN");
  EXPECT_EQ(p["Totals"], "Totals");
  EXPECT_EQ(p["UIAdjt108"], "42.80");
}

TEST_F(NJUIDIRATest, OneHundredEightEmployeesPutTheTotalsOnPageTwo) {
  Open(Company(3.4), std::vector<EmployeeData>(108, Worker("ANN", 100, 3)));
  EXPECT_EQ(Run(), 2u);
  EXPECT_EQ(Project.Executed().size(), 2);
  auto first = Project.ParamMap("NJUIDIRA");
  EXPECT_EQ(first["Totals"], "See page 2 for totals");
  EXPECT_EQ(first.count("UIAdjt108"), 0u);
  EXPECT_EQ(first["PageCount"], "Page 1 of 2");
  auto second = Project.ParamMap("NJUIDIRA", 1);
  EXPECT_EQ(second["PageCount"], "Page 2 of 2");
  EXPECT_EQ(second["Totals"], "Totals");
  EXPECT_EQ(second["UIAdjt108"], "43.20");
}

} // namespace
} // namespace qx
