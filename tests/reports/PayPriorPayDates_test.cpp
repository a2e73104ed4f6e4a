// The prior earnings statements and the prior-date journal of one posted period.

#include "HistoryClient.h"

#include "reports/PayPriorPayDates.h"

#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

using test::CapturedText;
using test::ReportCapture;

// Runs the prior pay date dialog on the fixture's history and checks the captured pages. Run picks
// a period and a report and clicks OK; the capture it returns is searched by text through Line or
// by position through At. Staff and Company hold the data, so a test that needs other figures
// changes them before it calls Run. Slots count from 1, while the list and the period arrays count
// from 0.
class PriorPayDatesTest : public test::HistoryReportTest {
protected:
  // With journal false neither box is touched, which leaves the earnings statements ticked as the
  // dialog starts. ChkJournal has to be ticked before the click on OK, because that click runs the
  // report.
  ReportCapture Run(int slot, bool journal) {
    return RunDialog<TFrmPriorPayDatesRpt>("TFrmPriorPayDatesRpt", [=](TFrmPriorPayDatesRpt& f) {
      f.CbxPayDate->SetItemIndex(slot - 1);
      if (journal) f.ChkJournal->SetChecked(true);
      TestDriver::Click(*f.BtnOk);
    });
  }
  // The texts on the line of the first occurrence of text on a page.
  static QStringList Line(const ReportCapture& c, const QString& text, int nth = 0) {
    // nth counts from 0. A missing occurrence gives an empty list, so the caller's comparison
    // fails instead of reading past the end of found.
    const std::vector<CapturedText> found = c.Find(text);
    return found.size() > std::size_t(nth) ? LineOf(c, found[std::size_t(nth)]) : QStringList{};
  }
};

// The handler is registered before RunWindow because it works while the dialog is shown. Two
// periods share the pay date 01/22/2021, and the slot number in brackets tells them apart.
TEST_F(PriorPayDatesTest, TheDialogOffersEveryPeriodAndStartsOnTheLast) {
  Open();
  Driver.OnModal("TFrmPriorPayDatesRpt", [](TForm& form) {
    auto& f = static_cast<TFrmPriorPayDatesRpt&>(form);
    EXPECT_EQ(f.Caption(), "Prior Earnings Statement Report");
    EXPECT_EQ(f.CbxPayDate->Items(),
              (QStringList{"01/08/2021 (1)", "01/15/2021 (2)", "01/22/2021 (3)", "01/22/2021 (4)"}));
    EXPECT_EQ(f.CbxPayDate->ItemIndex(), 3);
    EXPECT_TRUE(f.ChkEarnings->Checked());
    EXPECT_EQ(SelectedSlot, 4);
  });
  RunWindow("TFrmPriorPayDatesRpt");
  EXPECT_TRUE(Driver.UnexpectedForms.empty());
}

TEST_F(PriorPayDatesTest, StatementsOfTheFirstPeriodShowItAlsoToDate) {
  const ReportCapture c = Run(1, false);
  EXPECT_EQ(c.PreviewCaption, "Prior Earnings Statement Preview");
  ASSERT_EQ(c.PageCount(), 3);
  EXPECT_EQ(c.Find("Earnings Statement").size(), 3u);
  EXPECT_EQ(c.Find(QString(75, '-')).size(), 2u);
  // Rate and hours from the slot: 1,234.56 over 80 hours; to date equals this period.
  EXPECT_EQ(Line(c, "Regular Wages").mid(0, 5),
            (QStringList{"Regular Wages", "15.432000", "80.000000", "1,234.56", "1,234.56"}));
  // The salaried employee's wages show no rate or hours.
  EXPECT_EQ(Line(c, "Salary").mid(0, 3), (QStringList{"Salary", "10,000.00", "10,000.00"}));
  EXPECT_EQ(Line(c, "01/04/2021 to 01/10/2021").size(), 3u);
  EXPECT_EQ(c.Find("01/08/2021").size(), 3u);
  EXPECT_EQ(c.Find("1001").size(), 1u);
  EXPECT_EQ(c.Find("Check #:").size(), 2u);  // no check number: no check line
  // The summary of the slot.
  const CapturedText period = c.Only("For the Payroll Period 01/04/2021 to 01/10/2021");
  EXPECT_EQ(period.Page, 3);
  // 1,234.56 for Ann and 10,000.00 for each of the other two make 21,234.56.
  EXPECT_EQ(Line(c, "Total Earnings"), (QStringList{"Total Earnings", "21,234.56"}));
  EXPECT_EQ(Line(c, "Hours Paid"), (QStringList{"Hours Paid", "480.000000"}));
  EXPECT_EQ(Line(c, "Days Paid"), (QStringList{"Days Paid", "5.000000"}));
  EXPECT_EQ(Line(c, "Total employees processed"), (QStringList{"Total employees processed", "3"}));
  EXPECT_EQ(c.Only("Pay Date 01/08/2021").Page, 3);
}

TEST_F(PriorPayDatesTest, ALaterPeriodAddsTheEarlierOnesToDate) {
  Staff[0].Tips[0] = 0;
  test::SetSlot(Staff[0], &EmployeeData::Tips, 2, 50);
  test::SetSlot(Staff[0], &EmployeeData::DisbTax, 2, 4);
  Company.IncludeTips = false;
  const ReportCapture c = Run(2, false);
  ASSERT_EQ(c.PageCount(), 3);
  // Ann: 1,234.56 + 1,000.00 to date; 25.00 an hour over 40 hours this period.
  EXPECT_EQ(Line(c, "Regular Wages").mid(0, 5),
            (QStringList{"Regular Wages", "25.000000", "40.000000", "1,000.00", "2,234.56"}));
  // Gross to date with the tips, gross this period without them, net the gross less deductions.
  const QStringList totals = LineOf(c, c.Find("2,284.56").at(0));
  // 1,234.56 + 1,000.00 + 50.00 in tips is 2,284.56 to date. With IncludeTips off the period's
  // gross stays 1,000.00, and 1,000.00 - 126.50 leaves 873.50.
  EXPECT_EQ(totals.mid(0, 4), (QStringList{"2,284.56", "1,000.00", "126.50", "873.50"}));
  EXPECT_EQ(Line(c, "State Disabilty Ttax"), (QStringList{"State Disabilty Ttax", "4.00"}));
}

TEST_F(PriorPayDatesTest, APeriodWithoutPaidEmployeesGivesTheSummaryAlone) {
  // The list offers index 4 only when there are five periods, and the fifth one's dates go into
  // element 4. The test gives no employee amounts for it, so the summary moves up to page 1.
  Company.PPPCount = 5;
  Company.PPPDateFrom[4] = "02/01/2021";
  Company.PPPDateTo[4] = "02/07/2021";
  Company.PPPPayDate[4] = "02/05/2021";
  const ReportCapture c = Run(5, false);
  ASSERT_EQ(c.PageCount(), 1);
  EXPECT_EQ(c.Only("Payroll Summary").Page, 1);
  EXPECT_EQ(Line(c, "Total employees processed"), (QStringList{"Total employees processed", "0"}));
}

TEST_F(PriorPayDatesTest, TheJournalOfAPeriod) {
  const ReportCapture c = Run(1, true);
  EXPECT_EQ(c.PreviewCaption, "Employee Payroll Journal Preview");
  ASSERT_EQ(c.PageCount(), 1);
  EXPECT_GT(c.Pages[0].Width, c.Pages[0].Height);
  EXPECT_EQ(At(c, 1, 0.25, 0.82), "Employee Payroll Journal");
  EXPECT_EQ(At(c, 1, 0.25, 0.98), "For the Pay Period: 01/04/2021 to 01/10/2021, Pay Date: 01/08/2021");
  EXPECT_EQ(At(c, 1, 0.25, 1.46), "Employee Name");
  EXPECT_EQ(At(c, 1, 2.0, 1.46), "Check");
  EXPECT_EQ(At(c, 1, 7.75, 1.59), "1");
  EXPECT_EQ(At(c, 1, 9.75, 1.59), "5");
  EXPECT_EQ(Line(c, "Ann Able").mid(0, 3), (QStringList{"Ann Able", "1001", "1,234.56"}));
  EXPECT_EQ(Line(c, "Bartholomew Quincy Worthington").mid(0, 3),
            (QStringList{"Bartholomew Quincy Worthington", "N/A", "10,000.00"}));
  const CapturedText totals = c.Only("Totals");
  // The last heading line stands at 1.59, three employee rows add 0.13 each and the totals follow
  // 0.161 lower: 1.59 + 0.39 + 0.161 = 2.141. Another employee paid in the slot would move this.
  EXPECT_NEAR(totals.Baseline, 1.59 + 3 * 0.13 + 0.161, 1e-6);
  EXPECT_EQ(At(c, 1, 2.75, totals.Baseline), "21,234.56");
  EXPECT_EQ(c.Find("Employee Name").at(0).Font, "Helvetica Narrow");
}

} // namespace
} // namespace qx
