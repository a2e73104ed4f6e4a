// The reports by department: which departments get a page, in what order, and the sums on it.

#include "reports/DialogReportCase.h"

namespace qx {
namespace {

EmployeeData InDepartment(const QString& department, int column, double wages) {
  EmployeeData e{};
  // Columns count from 1 and the arrays from 0, so column 2 fills index 1. The same amount goes
  // into wages, gross and net pay, and a test then changes the one it wants to differ.
  const auto c = std::size_t(column - 1);
  e.Department = department;
  e.Wages[c] = wages;
  e.GrossWages[c] = wages;
  e.NetPay[c] = wages;
  return e;
}

class DepartmentalReportTest : public test::DialogReportCase {
protected:
  // The amount printed on the line labelled label of the page.
  static QString Amount(const test::ReportCapture& c, int page, const QString& label) {
    // Finds the first line whose label matches exactly and returns the text at 6.5 on the same
    // baseline. An empty result means that the label or its amount is not on the page.
    for (const test::CapturedText& t : c.OnPage(page))
      if (t.Text == label) return At(c, page, 6.5, t.Baseline);
    return {};
  }
};

TEST_F(DepartmentalReportTest, OnlyDepartmentsWithGrossPayGetAPageOfTheirStoredSums) {
  // Department C has insurance and hours in the printed column but no gross pay, so it must get no
  // page.
  EmployeeData unpaid = InDepartment("C", 2, 0);
  unpaid.GTLIAmount[1] = 77;
  unpaid.HoursPaid[1] = 12;
  EmployeeData mismatched = InDepartment("A", 2, 100);
  // Wages in department A add up to 1,000 + 100 = 1,100, but stored gross pay to 1,000 + 999 =
  // 1,999. The total line must show the second sum, which proves that it is not added up from the
  // lines above it.
  mismatched.GrossWages[1] = 999;  // stored, unlike its parts
  Open({InDepartment("A", 2, 1000), InDepartment("B", 2, 500), unpaid, mismatched});
  const test::ReportCapture c = Run(10);
  ASSERT_EQ(c.PageCount(), 2);
  EXPECT_EQ(c.PreviewCaption, "Month-to-Date Report by Department Preview");
  EXPECT_EQ(c.Only("Page 1 of 2").Page, 1);
  EXPECT_EQ(c.Only("Page 2 of 2").Page, 2);
  EXPECT_EQ(Where(c, "Month-to-Date Payroll Report by Department"), (test::Places{{1, 0.67}, {2, 0.67}}));
  EXPECT_EQ(Where(c, "As of December 31, 2021"), (test::Places{{1, 0.84}, {2, 0.84}}));
  EXPECT_EQ(At(c, 1, 1.0, 1.34), "Department name: A");
  EXPECT_EQ(At(c, 2, 1.0, 1.34), "Department name: B");
  EXPECT_EQ(At(c, 1, 2.0, 1.51), "Earnings:");
  EXPECT_EQ(Amount(c, 1, "Regular Wages and salaries"), "1,100.00");
  EXPECT_EQ(Amount(c, 1, "Total earnings"), "1,999.00");
  EXPECT_EQ(Amount(c, 2, "Total earnings"), "500.00");
  // C's amounts appear nowhere, and no page counts employees.
  EXPECT_TRUE(c.Find("77.00").empty());
  EXPECT_TRUE(c.Find("Hours paid").empty());
  EXPECT_TRUE(c.Find("Total employees printed").empty());
}

TEST_F(DepartmentalReportTest, DepartmentsCompareExactlyAndTheCurrentPeriodCountsRegularTime) {
  EmployeeData hourly = InDepartment("Sales", 1, 800);
  hourly.RegularTime = 40;
  hourly.HoursPaid[0] = 99;
  EmployeeData salaried = InDepartment("Sales", 1, 2000);
  salaried.Salaried = true;
  salaried.RegularTime = 10;
  // Case, a trailing blank and an empty name each make a department of their own. Pages follow the
  // order in which departments first appear, and the later Sales record joins page 1: 800 + 2,000
  // = 2,800.
  Open({hourly, InDepartment("sales", 1, 300), InDepartment("", 1, 50), salaried, InDepartment("Sales ", 1, 20)});
  const test::ReportCapture c = Run(9);
  ASSERT_EQ(c.PageCount(), 4);
  const char* const names[] = {"Sales", "sales", "", "Sales "};
  for (int page = 1; page <= 4; ++page)
    EXPECT_EQ(At(c, page, 1.0, 1.34), QString("Department name: ") + names[page - 1]) << page;
  EXPECT_EQ(Amount(c, 1, "Total earnings"), "2,800.00");
  // The 40 comes from RegularTime; the 99 in HoursPaid is ignored for the current period. The
  // salaried employee's 10 counts as days instead of hours.
  EXPECT_EQ(Amount(c, 1, "Hours paid"), "40.000000");
  EXPECT_EQ(Amount(c, 1, "Days paid"), "10.000000");
}

} // namespace
} // namespace qx
