// The year-to-date report of manual entry: its header, the lines that print, their formats
// and places, the totals recomputed, and a body that runs past the page.

#include "HistoryClient.h"

#include "reports/ManualYTDReport.h"

#include <cmath>

namespace qx {
namespace {

using test::CapturedText;
using test::ReportCapture;

class ManualYTDTest : public test::HistoryReportTest {
protected:
  ManualYTDTest() {
    CompanyRec.Name = "Acme Tools";
    CompanyRec.PayDateFrom = "03/08/2021";
    EmployeeData& e = EmployeeRec;
    e = EmployeeData{};
    e.EmpFullName = "Ann Able";
    e.StateName = "NJ";
    e.CityName = "NONE";
    e.OtherRateDesc = "Shift";
    e.Wages[3] = 5000;
    e.HoursPaid[3] = 86.5;
    e.FICATax[3] = 310;
    e.StateTax[3] = 100;
    e.FICALib[3] = 310;
    e.OtherTimePaid[3] = 2;
    e.FICAEarnings[3] = 5000;
  }
  ReportCapture Run() {
    return ReportCapture(Driver, [] { RunCommand("TFrmManual.BtnYTDClick", nullptr); });
  }
  // The amount printed right at 6.5 on the baseline of a label.
  static QString AmountOf(const ReportCapture& c, const CapturedText& label) {
    for (const CapturedText& t : c.OnPage(label.Page))
      if (t.Align == "right" && std::abs(t.Baseline - label.Baseline) < 1e-6) return t.Text;
    return {};
  }
};

TEST_F(ManualYTDTest, AsOfTheDayBeforeThePeriod) {
  EXPECT_EQ(AsOfLine("03/08/2021"), "As of March 7, 2021");
  EXPECT_EQ(AsOfLine("01/01/2021"), "As of December 31, 2020");
  EXPECT_EQ(AsOfLine("  /  /    "), "As of ");
  EXPECT_EQ(AsOfLine("02/30/2021"), "As of ");
}

TEST_F(ManualYTDTest, OnePageOfTheLinesNotZero) {
  EmployeeRec.Salaried = true;
  EmployeeRec.GrossWages[3] = 1;  // recomputed from the items
  const ReportCapture c = Run();
  EXPECT_EQ(c.PreviewCaption, "Year-to-Date Report Preview");
  EXPECT_TRUE(c.SnapshotFile.isEmpty());
  EXPECT_TRUE(Driver.UnexpectedForms.empty());
  ASSERT_EQ(c.PageCount(), 1);
  const CapturedText title = c.Only("Year-to-Date Payroll Report");
  EXPECT_NEAR(title.Baseline, 0.67, 1e-6);
  EXPECT_TRUE(title.Bold);
  EXPECT_NEAR(c.Only("Acme Tools ").Baseline, 0.5, 1e-6);
  EXPECT_NEAR(c.Only("Of Employee Ann Able").Baseline, 0.84, 1e-6);
  EXPECT_NEAR(c.Only("As of March 7, 2021").Baseline, 1.01, 1e-6);
  // The sections in order, each line 0.17 below the one before, headings 0.33 below.
  QStringList left;
  for (const CapturedText& t : c.Texts)
    if (t.Align == "left" && t.Baseline > 1.2) left << QString("%1 %2 %3").arg(t.X).arg(t.Baseline, 0, 'f', 2).arg(t.Text);
  EXPECT_EQ(left, (QStringList{"2 1.51 Earnings:", "2.5 1.68 Regular salary", "2 1.85 Total earnings",
                               "2 2.18 Deductions:", "2.5 2.35 F.I.C.A. tax", "2.5 2.52 NJ state income tax",
                               "2 2.69 Total deductions", "2 2.86 Net amount paid",
                               "2 3.19 Employer tax liabilities:", "2.5 3.36 F.I.C.A. Tax",
                               "2 3.53 Total employer liabilities", "2 3.86 Other:", "2.5 4.03 Hours paid",
                               "2.5 4.20 Shift paid", "2.5 4.37 Social security wages"}));
  EXPECT_EQ(AmountOf(c, c.Only("Hours paid")), "86.500000");
  EXPECT_EQ(AmountOf(c, c.Only("Shift paid")), "2.000000");
  EXPECT_EQ(AmountOf(c, c.Only("Total earnings")), "5,000.00");
  EXPECT_EQ(AmountOf(c, c.Only("Net amount paid")), "4,590.00");
  EXPECT_EQ(AmountOf(c, c.Only("Social security wages")), "5,000.00");
  EXPECT_FALSE(c.Only("Earnings:").Bold);
  // The recomputed totals stay in the buffer.
  EXPECT_EQ(EmployeeRec.GrossWages[3], 5000);
  EXPECT_EQ(EmployeeRec.NetPay[3], 4590);
  // Single rules under the earnings, a double one under the net amount.
  EXPECT_TRUE(c.Log.contains("MoveTo 5.5 1.71"));
  EXPECT_TRUE(c.Log.contains("MoveTo 5.5 2.89"));
  EXPECT_TRUE(c.Log.contains("MoveTo 5.5 2.92"));
}

TEST_F(ManualYTDTest, EveryLineNotZeroGoesOnToASecondPage) {
  CompanyRec.PayDateFrom = "";
  CompanyRec.UserEarnings1 = "Car";
  for (int g = 0; g < NumHistoryItems; ++g) EmployeeRec.AmountGroup(g)[3] = 1;
  const ReportCapture c = Run();
  ASSERT_EQ(c.PageCount(), 2);
  c.Only("As of ");
  double lowest = 0;
  for (const CapturedText& t : c.OnPage(1)) lowest = std::max(lowest, t.Baseline);
  EXPECT_LT(lowest, 10.34);
  EXPECT_GE(lowest, 10.17);
  // The second page goes on at the top with the same layout.
  const std::vector<CapturedText> second = c.OnPage(2);
  ASSERT_FALSE(second.empty());
  EXPECT_NEAR(second.front().Baseline, 0.67, 1e-6);
  EXPECT_EQ(c.Find("Regular wages").size(), 1u);
  EXPECT_EQ(AmountOf(c, c.Only("Car")), "1.00");
}

} // namespace
} // namespace qx
