// The custom-period reports: detailed pages per employee with their summary, and the
// journal, over a range of posted periods.

#include "HistoryClient.h"

#include "reports/PayCustomRpt.h"

#include "core/CommandRegistry.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

using test::CapturedText;
using test::ReportCapture;

class CustomPayTest : public test::HistoryReportTest {
protected:
  ReportCapture Run(int from, int to, bool journal, const QString& reportName = {}) {
    return RunDialog<TFrmCustomPayRpt>("TFrmCustomPayRpt", [=](TFrmCustomPayRpt& f) {
      f.CbxPayDateFrom->SetItemIndex(from - 1);
      f.CbxPayDateTo->SetItemIndex(to - 1);
      f.CustPayPerRptName->SetText(reportName);
      if (journal) f.ChkJournal->SetChecked(true);
      TestDriver::Click(*f.BtnOk);
    });
  }
  // The amount printed on the line of a label (the nth time the label is drawn).
  static QString AmountOf(const ReportCapture& c, const QString& label, int nth = 0) {
    const std::vector<CapturedText> found = c.Find(label);
    if (found.size() <= std::size_t(nth)) return "(no " + label + ")";
    const QStringList line = LineOf(c, found[std::size_t(nth)]);
    return line.size() > 1 ? line[1] : QString();
  }
  // An employee with only third-party sick pay in slot s.
  static EmployeeData SickPayOnly(int number, int s) {
    EmployeeData e{};
    e.EmployeeNum = number;
    e.EmpFullName = "Dan Dorn";
    test::SetSlot(e, &EmployeeData::TPSPGross, s, 500);
    test::SetSlot(e, &EmployeeData::TPSPTaxable, s, 400);
    return e;
  }
};

TEST_F(CustomPayTest, APageForEachEmployeeAndTheSummary) {
  bool shown = false;
  const ReportCapture c = RunDialog<TFrmCustomPayRpt>("TFrmCustomPayRpt", [&](TFrmCustomPayRpt& f) {
    EXPECT_EQ(f.Caption(), "Custom Period Payroll Report");
    EXPECT_TRUE(f.ChkStandard->Checked());
    EXPECT_EQ(f.CbxPayDateTo->ItemIndex(), 3);
    f.CustPayPerRptName->SetText("Spring Bonus Run");
    TestDriver::Click(*f.BtnOk);
    shown = f.Showing();
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(c.PreviewCaption, "Custom Period Payroll Report Preview");
  ASSERT_EQ(c.PageCount(), 4);
  const std::vector<CapturedText> names = c.Find("Spring Bonus Run");
  ASSERT_EQ(names.size(), 3u);
  EXPECT_NEAR(names[0].Baseline, 0.67, 1e-6);
  EXPECT_EQ(c.Only("Page 2 of 3").Page, 2);
  EXPECT_EQ(c.Find("For the period 01/04/2021 to 01/31/2021").size(), 4u);
  EXPECT_NEAR(c.Only("Employee name: Cara Cole").Baseline, 1.34, 1e-6);
  EXPECT_EQ(c.Only("Social security number: ***-**-6780").Page, 1);
  // Ann: 3,034.56 earned; net the earnings less the deductions of the range.
  EXPECT_EQ(AmountOf(c, "Regular wages"), "3,034.56");
  EXPECT_EQ(AmountOf(c, "Net amount paid"), "2,650.69");
  EXPECT_EQ(AmountOf(c, "Regular salary"), "40,000.00");
  EXPECT_EQ(AmountOf(c, "Sick time paid"), "12.500000");
  EXPECT_EQ(AmountOf(c, "NY state income tax"), "(no NY state income tax)");
  // The summary.
  const CapturedText summary = c.Only("Spring Bonus Run Summary");
  EXPECT_EQ(summary.Page, 4);
  EXPECT_EQ(AmountOf(c, "Regular wages and salaries"), "73,034.56");
  EXPECT_EQ(AmountOf(c, "Sick time paid", 1), "12.5000");
  EXPECT_EQ(AmountOf(c, "Hours paid", 2), "1,360.000000");
  EXPECT_EQ(AmountOf(c, "Total Employees Printed"), "3");
  EXPECT_NEAR(c.Find("Earnings:").back().Baseline, 1.51, 1e-6);
  EXPECT_TRUE(c.Find("Page 4 of 4").empty());
}

TEST_F(CustomPayTest, TipsCountInTotalEarningsOnlyWhenTheCompanySaysSo) {
  for (const bool include : {false, true}) {
    SCOPED_TRACE(include);
    Company.IncludeTips = include;
    Staff = {Staff[0]};
    test::SetSlot(Staff[0], &EmployeeData::Tips, 1, 100);
    test::SetSlot(Staff[0], &EmployeeData::GTLIAmount, 1, 7);
    const ReportCapture c = Run(1, 1, false);
    ASSERT_EQ(c.PageCount(), 1);
    EXPECT_EQ(c.Only("Page 1 of 1").Page, 1);
    EXPECT_EQ(AmountOf(c, "Tips"), "100.00");
    EXPECT_EQ(AmountOf(c, "Total earnings"), include ? "1,334.56" : "1,234.56");
    Staff = test::HistoryStaff();
  }
}

TEST_F(CustomPayTest, PagesAreCountedByTheTestThatPrintsThem) {
  // Dan has only third-party sick pay in slot 4: no page, yet his figures reach no count.
  Staff.push_back(SickPayOnly(4, 4));
  Staff.erase(Staff.begin() + 1);  // without Bart, Ann alone is paid in slot 4
  const ReportCapture c = Run(4, 4, false);
  ASSERT_EQ(c.PageCount(), 1);
  EXPECT_EQ(c.Only("Page 1 of 1").Page, 1);
  EXPECT_TRUE(c.Find("Employee name: Dan Dorn").empty());
  EXPECT_TRUE(c.Find("Custom Period Payroll Report Summary").empty());

  // With two pages the summary follows, and Dan's figures are in it.
  Staff = test::HistoryStaff();
  Staff.push_back(SickPayOnly(4, 3));
  const ReportCapture two = Run(3, 3, false);
  ASSERT_EQ(two.PageCount(), 3);
  EXPECT_EQ(two.Only("Page 2 of 2").Page, 2);
  EXPECT_EQ(AmountOf(two, "Gross Third-Party Sick Pay"), "500.00");
  EXPECT_EQ(AmountOf(two, "Total Employees Printed"), "2");
}

TEST_F(CustomPayTest, AFullPageStaysOnThePaper) {
  // Every item of the history set: the groups before the overflow line pass the page's foot.
  EmployeeData& e = Staff[0];
  for (int item = 0; item < NumHistoryItems; ++item) e.PPPAmount[item][0] = 1;
  for (ShortString<20>* s : {&Company.UserEarnings1, &Company.UserDeduct1, &Company.UserLib1}) *s = "User";
  Staff = {e};
  const ReportCapture c = Run(1, 1, false);
  ASSERT_EQ(c.PageCount(), 2);
  for (const CapturedText& t : c.Texts) EXPECT_LE(t.Baseline, 10.75) << t.Text.toStdString();
  EXPECT_EQ(c.Only("NJ state disability wages").Page, 2);
  // The page lines count the page the groups run on to, and it carries its own.
  EXPECT_EQ(c.Only("Page 1 of 2").Page, 1);
  EXPECT_EQ(c.Only("Page 2 of 2").Page, 2);
}

TEST_F(CustomPayTest, TheJournalOfARange) {
  // Ann's only amount in slot 3 is a deduction correction: no row, yet in the totals.
  test::SetSlot(Staff[0], &EmployeeData::HealthIns, 3, -25);
  const ReportCapture c = Run(2, 3, true, "Spring Bonus Run");
  EXPECT_EQ(c.PreviewCaption, "Custom Period Payroll Report Journal Preview");
  ASSERT_EQ(c.PageCount(), 1);
  EXPECT_EQ(At(c, 1, 0.25, 0.82), "Spring Bonus Run");
  EXPECT_EQ(At(c, 1, 0.25, 0.98), "For the Pay Period 01/11/2021 to 01/24/2021");
  EXPECT_NEAR(c.Only("Soc. Sec.").Baseline, 1.46, 1e-6);
  EXPECT_EQ(At(c, 1, 7.75, 1.59), "(1)");
  EXPECT_EQ(LineOf(c, c.Only("Ann Able")).mid(0, 3), (QStringList{"Ann Able", "***6780", "1,000.00"}));
  EXPECT_EQ(LineOf(c, c.Only("Cara Cole")).mid(0, 3), (QStringList{"Cara Cole", "***", "20,000.00"}));
  const CapturedText totals = c.Only("Totals");
  EXPECT_EQ(At(c, 1, 2.75, totals.Baseline), "41,000.00");
  EXPECT_EQ(At(c, 1, 6.75, totals.Baseline), "-25.00");

  // Only Ann's correction in the range: no row at all.
  const ReportCapture alone = Run(3, 3, true);
  EXPECT_TRUE(alone.Find("Ann Able").empty());
  EXPECT_EQ(At(alone, 1, 0.25, 0.82), "Custom Period Payroll Journal");
}

} // namespace
} // namespace qx
