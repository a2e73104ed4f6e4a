// The individual employee reports: the dialog's employee and range, the statements with
// running year-to-date figures, and the journal of the paid periods.

#include "HistoryClient.h"

#include "reports/PayIndEmpPayRpt.h"

#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/TaxFormRecords.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

using test::CapturedText;
using test::ReportCapture;

// Drives the individual employee dialog through Run, which picks an employee and a range, presses
// OK and captures the preview. The tests cover the dialog's own state, the statements, the journal
// and the refused ranges. Each Run opens the client anew from Company and Staff, so a test must
// change those before calling it.
class IndividualTest : public test::HistoryReportTest {
protected:
  // Reports on the employee of the name line, over from..to (From only for the journal).
  ReportCapture Run(int employee, bool journal, int from, int to) {
    return RunDialog<TFrmIndEmpPayRpt>("TFrmIndEmpPayRpt", [=](TFrmIndEmpPayRpt& f) {
      // The index is a place in the list sorted by last name, not an employee number: 0 is Ann
      // (1), 1 is Cara (3) and 2 is Bartholomew (2).
      f.CbxEmployeeName->SetItemIndex(employee);
      if (journal) f.ChkJournal->SetChecked(true);
      // From is enabled only while the journal is chosen, so the journal has to be checked first.
      // For statements it stays on the first slot and the from argument has no effect.
      if (journal) f.CbxPayDateFrom->SetItemIndex(from - 1);
      f.CbxPayDateTo->SetItemIndex(to - 1);
      TestDriver::Click(*f.BtnOk);
    });
  }
};

TEST_F(IndividualTest, TheDialogListsTheEmployeesAndLocksFromForStatements) {
  Open();
  Driver.OnModal("TFrmIndEmpPayRpt", [](TForm& form) {
    auto& f = static_cast<TFrmIndEmpPayRpt&>(form);
    EXPECT_EQ(f.Caption(), "Individual Employee Payroll Report");
    EXPECT_EQ(f.CbxEmployeeName->Items(), (QStringList{"Able, Ann", "Cole, Cara", "Worthington, Bartholomew"}));
    EXPECT_EQ(f.CbxEmployeeName->ItemIndex(), 0);
    EXPECT_TRUE(RecIndexTabbed);
    EXPECT_TRUE(RecIndexDirty);
    EXPECT_TRUE(f.ChkEarnings->Checked());
    EXPECT_FALSE(f.CbxPayDateFrom->Enabled());
    EXPECT_EQ(f.CbxPayDateFrom->ItemIndex(), 0);
    EXPECT_EQ(f.CbxPayDateTo->ItemIndex(), 3);
    f.ChkJournal->SetChecked(true);
    EXPECT_TRUE(f.CbxPayDateFrom->Enabled());
    f.CbxPayDateFrom->SetItemIndex(2);
    // Going back to statements both locks From and returns it from the third entry to the first,
    // since the year-to-date figures run from slot 1.
    f.ChkEarnings->SetChecked(true);
    EXPECT_FALSE(f.CbxPayDateFrom->Enabled());
    EXPECT_EQ(f.CbxPayDateFrom->ItemIndex(), 0);
  });
  RunWindow("TFrmIndEmpPayRpt");
  EXPECT_EQ(PPPSlot, 4);
}

TEST_F(IndividualTest, StatementsOfThePaidPeriodsRunTheirYearToDate) {
  const ReportCapture c = Run(0, false, 1, 4);
  EXPECT_EQ(c.PreviewCaption, "Employee Earnings Statement Preview");
  // Ann has no pay in slot 3, so the four slots give three statements, the last of them on the
  // second page.
  ASSERT_EQ(c.PageCount(), 2);
  EXPECT_EQ(c.Find("Earnings Statement").size(), 3u);
  EXPECT_TRUE(c.Find("Payroll Summary").empty());
  // The third statement is of slot 4; to date the sum of slots 1, 2 and 4.
  const std::vector<CapturedText> regular = c.Find("Regular Wages");
  ASSERT_EQ(regular.size(), 3u);
  // The rate is worked out from the slot, 800.00 over 40 hours being 20.000000. The last figure is
  // 1,234.56 + 1,000.00 + 800.00.
  EXPECT_EQ(LineOf(c, regular[2]).mid(0, 5),
            (QStringList{"Regular Wages", "20.000000", "40.000000", "800.00", "3,034.56"}));
  EXPECT_EQ(LineOf(c, regular[1]).mid(3, 2), (QStringList{"1,000.00", "2,234.56"}));
  EXPECT_EQ(c.Only("01/25/2021 to 01/31/2021").Page, 2);
  // The boxes stand 0.75 below the employee block's first line.
  EXPECT_TRUE(c.Log.contains("Rectangle 0.5 2.175 8 4.625")) << c.Log.filter("Rectangle").join("\n").toStdString();
  // The employee reported on stays current.
  EXPECT_EQ(EmployeeRec.EmployeeNum, 1);
}

TEST_F(IndividualTest, TheJournalHasARowForEachPaidPeriod) {
  const ReportCapture c = Run(2, true, 1, 4);
  EXPECT_EQ(c.PreviewCaption, "Employee Payroll Journal Preview");
  ASSERT_EQ(c.PageCount(), 1);
  EXPECT_GT(c.Pages[0].Width, c.Pages[0].Height);
  EXPECT_EQ(At(c, 1, 0.25, 0.98), "Employee: Bartholomew Quincy Worthington");
  EXPECT_EQ(At(c, 1, 0.25, 1.46), "Pay");
  EXPECT_EQ(At(c, 1, 0.25, 1.59), "Period");
  EXPECT_EQ(c.Only("Period").Font, "Tax Font");
  const QString first = QString("01/04/2021  ") + QChar(0x2014) + "  01/10/2021";
  EXPECT_EQ(LineOf(c, c.Only(first)).mid(0, 3), (QStringList{first, "01/08/2021", "10,000.00"}));
  // Slots 3 and 4 share this pay date, and each still gets its own row.
  EXPECT_EQ(c.Find("01/22/2021").size(), 2u);
  const CapturedText totals = c.Only("Totals");
  // Four rows of 0.13 below the heading line at 1.59, then 0.16 more, put the totals at 2.27.
  EXPECT_NEAR(totals.Baseline, 1.59 + 4 * 0.13 + 0.16, 1e-6);
  EXPECT_EQ(At(c, 1, 2.75, totals.Baseline), "40,000.00");
  EXPECT_EQ(EmployeeRec.EmployeeNum, 2);
  EXPECT_EQ(PPPSlot, 4);
}

TEST_F(IndividualTest, ARangeWithoutNetPayIsRefused) {
  // Cara: third-party sick pay but no net pay in slot 4.
  test::SetSlot(Staff[2], &EmployeeData::TPSPGross, 4, 300);
  struct Case {
    int From, To;
    QString Message;
  };
  // From 4 to 3 passes the date check, as both slots were paid 01/22/2021, but holds no slot to
  // report on, so it is refused although Cara has net pay in slot 3. From 3 to 1 fails the date
  // check itself.
  for (const Case& k : {Case{4, 4, "There is no payroll data available for the period selected."},
                        Case{4, 3, "There is no payroll data available for the period selected."},
                        Case{3, 1, "The pay date from cannot be\rgreater than the pay date to."}}) {
    // The driver outlives each pass, so boxes of the pass before would spoil the count of one.
    Driver.Boxes.clear();
    const ReportCapture c = Run(1, true, k.From, k.To);
    EXPECT_FALSE(c.Previewed);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, k.Message);
    // A range that passes the date check leaves PPPSlot at To even when no pay is found. One that
    // fails it leaves PPPSlot at 4, the last posted slot, and not at the chosen 1.
    EXPECT_EQ(PPPSlot, k.Message.startsWith("There") ? k.To : 4);
  }
}

} // namespace
} // namespace qx
