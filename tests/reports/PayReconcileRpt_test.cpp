// The payroll register: its dialog's range and period name, its rows by period, a wide name
// cut before the pay date, its totals and its page breaks.

#include "HistoryClient.h"
#include "TextExtents.h"

#include "reports/JournalLayout.h"
#include "reports/PayReconcileRpt.h"

#include "core/CommandRegistry.h"
#include "platform/sys/Formats.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

using test::CapturedText;
using test::ReportCapture;
using test::WidthOf;

class RegisterTest : public test::HistoryReportTest {
protected:
  // Runs the register over slots from..to, with a period name when one is given.
  ReportCapture Run(int from, int to, const QString& name = {}) {
    return RunDialog<TFrmReconcileRpt>("TFrmReconcileRpt", [=](TFrmReconcileRpt& f) {
      f.CbxPayDateFrom->SetItemIndex(from - 1);
      f.CbxPayDateTo->SetItemIndex(to - 1);
      f.CustPayPerRpt->SetText(name);
      TestDriver::Click(*f.BtnOk);
    });
  }
  // Every row's name, pay date and check number, in order.
  static QStringList Rows(const ReportCapture& c) {
    QStringList rows;
    for (const CapturedText& t : c.Texts)
      if (t.X == 0.25 && t.Baseline > 1.6 && t.Text != "Totals") {
        const QStringList line = LineOf(c, t);
        rows << line.mid(0, 3).join('|');
      }
    return rows;
  }
};

TEST_F(RegisterTest, TheWholeHistoryByPeriodWithItsTotals) {
  bool shown = false;
  const ReportCapture c = RunDialog<TFrmReconcileRpt>("TFrmReconcileRpt", [&](TFrmReconcileRpt& f) {
    EXPECT_EQ(f.Caption(), "Payroll Register Report");
    EXPECT_EQ(f.CbxPayDateFrom->ItemCount(), 4);
    EXPECT_EQ(f.CbxPayDateFrom->ItemIndex(), 0);
    EXPECT_EQ(f.CbxPayDateTo->ItemIndex(), 3);
    TestDriver::Click(*f.BtnOk);
    shown = f.Showing();  // the dialog stays open after a run
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(c.PreviewCaption, "Payroll Register Report Preview");
  ASSERT_EQ(c.PageCount(), 1);
  EXPECT_GT(c.Pages[0].Width, c.Pages[0].Height);
  EXPECT_EQ(At(c, 1, 0.25, 0.82), "Payroll Register");
  EXPECT_EQ(At(c, 1, 0.25, 0.98), "For the Pay Period 01/04/2021 to 01/31/2021");
  EXPECT_EQ(At(c, 1, 8.0, 0.66), "Other (1) = Union dues");
  EXPECT_EQ(At(c, 1, 1.75, 1.46), "Pay");
  EXPECT_EQ(At(c, 1, 2.25, 1.59), "number");
  // Slot-major, file order within a slot; a name cut to 26 characters; no check is N/A.
  EXPECT_EQ(Rows(c), (QStringList{"Ann Able|01/08/2021|1001", "Bartholomew Quincy Worthin|01/08/2021|N/A",
                                  "Cara Cole|01/08/2021|3001", "Ann Able|01/15/2021|1002",
                                  "Bartholomew Quincy Worthin|01/15/2021|2002", "Cara Cole|01/15/2021|3002",
                                  "Bartholomew Quincy Worthin|01/22/2021|2003", "Cara Cole|01/22/2021|3003",
                                  "Ann Able|01/22/2021|1004", "Bartholomew Quincy Worthin|01/22/2021|2004"}));
  // The totals are the sums of the slots.
  const CapturedText totals = c.Only("Totals");
  EXPECT_TRUE(totals.Bold);
  double gross = 0, net = 0;
  for (const EmployeeData& e : Staff)
    for (int s = 1; s <= 4; ++s) {
      gross += e.PPPAmount[HistoryItem(&EmployeeData::GrossWages)][s - 1];
      net += e.PPPAmount[HistoryItem(&EmployeeData::NetPay)][s - 1];
    }
  EXPECT_EQ(At(c, 1, 2.75, totals.Baseline), FormatFloat(",0.00", gross));
  EXPECT_EQ(At(c, 1, 2.75, totals.Baseline), "73,034.56");
  EXPECT_EQ(At(c, 1, 10.75, totals.Baseline), FormatFloat(",0.00", net));
  EXPECT_TRUE(c.Log.contains(QString("MoveTo 0.25 %1").arg(totals.Baseline - 0.1)));
  // The current employee is current again.
  EXPECT_EQ(EmployeeRec.EmployeeNum, 1);
}

TEST_F(RegisterTest, ARangeAndAPeriodName) {
  struct Case {
    int From, To;
    int Rows;
    QString Gross;
  };
  for (const Case& k : {Case{2, 2, 3, "21,000.00"}, Case{4, 3, 0, "0.00"}, Case{3, 4, 4, "30,800.00"}}) {
    SCOPED_TRACE(k.From);
    const ReportCapture c = Run(k.From, k.To, "Winter  run");
    EXPECT_EQ(Rows(c).size(), k.Rows) << Rows(c).join("\n").toStdString();
    EXPECT_EQ(At(c, 1, 0.25, 0.98), "Winter  run");
    EXPECT_EQ(At(c, 1, 2.75, c.Only("Totals").Baseline), k.Gross);
    // The name is kept for the next dialog.
    EXPECT_EQ(CustomPeriodName, "Winter  run");
  }
}

TEST_F(RegisterTest, AFromDateAfterTheToDateIsRefused) {
  const ReportCapture c = Run(3, 1);
  EXPECT_FALSE(c.Previewed);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "The pay date from cannot be\rgreater than the pay date to.");
}

TEST_F(RegisterTest, AWideNameIsCutBeforeThePayDate) {
  const QString full = QStringLiteral("MARGARET WILLIAMSON-HOWARD");
  ASSERT_EQ(full.size(), 26);
  Staff[0].EmpFullName = full;
  const ReportCapture c = Run(1, 1);
  std::optional<CapturedText> name;
  for (const CapturedText& t : c.Texts)
    if (t.X == 0.25 && t.Baseline > 1.6 && full.startsWith(t.Text) && !t.Text.isEmpty()) name = t;
  ASSERT_TRUE(name);
  const QString date = At(c, 1, 1.75, name->Baseline);
  ASSERT_EQ(date, "01/08/2021");
  const double dateLeft = 1.75 - WidthOf(date, *name);
  const double space = WidthOf(" ", *name);
  EXPECT_LT(name->Text.size(), full.size());
  // The widest prefix that keeps a space's width clear of the pay date.
  EXPECT_LE(name->X + WidthOf(name->Text, *name) + space, dateLeft + 1e-3) << name->Text.toStdString();
  EXPECT_GT(name->X + WidthOf(full.left(name->Text.size() + 1), *name) + space, dateLeft - 1e-3);
}

TEST_F(RegisterTest, NineDigitTotalsKeepClearOfTheirNeighbours) {
  Company.Name = "WOLFENSTEIN-MURRAY PRECISION MANUFACTURING CO";
  Company.TradeName = "NORTHEAST INDUSTRIAL SUPPLY & FABRICATION CO.";
  // 30 paychecks of slot 1 with every amount at 4,999,999.99.
  Staff.clear();
  for (int n = 1; n <= 30; ++n) {
    EmployeeData e{};
    e.EmployeeNum = n;
    e.EmpFullName = "ANNA-MARGARETHE WOLFENSTEIN-MURRAY III";
    for (AmountItem EmployeeData::*item : JournalAmountItems()) test::SetSlot(e, item, 1, 4999999.99);
    e.PPPCheckNumber[0] = 100000 + n;
    Staff.push_back(e);
  }
  const ReportCapture c = Run(1, 1);
  ASSERT_EQ(c.PageCount(), 1);
  const QStringList crowded = test::CrowdedTexts(c);
  EXPECT_TRUE(crowded.isEmpty()) << crowded.join('\n').toStdString();
  // Every total keeps all its digits, printed smaller than "Totals".
  const CapturedText totals = c.Only("Totals");
  for (int i = 0; i < JournalAmountCount; ++i) EXPECT_EQ(At(c, 1, JournalAmountX(i), totals.Baseline), "149,999,999.70");
  for (const CapturedText& t : c.Find("149,999,999.70")) EXPECT_LT(t.Size, totals.Size);
}

TEST_F(RegisterTest, APageTakesRowsUntilTheBaselineReachesEightInches) {
  // 70 employees paid in slot 1 only.
  Staff.clear();
  for (int n = 1; n <= 70; ++n) {
    EmployeeData e{};
    e.EmployeeNum = n;
    e.EmpFullName = QStringLiteral("Worker %1").arg(n);
    test::PaySlot(e, 1, 100, 8, n);
    Staff.push_back(e);
  }
  const ReportCapture c = Run(1, 1);
  ASSERT_EQ(c.PageCount(), 2);
  int onFirst = 0;
  double lowest = 0;
  for (const CapturedText& t : c.Find("Payroll Register")) EXPECT_NEAR(t.Baseline, 0.82, 1e-6);
  for (const CapturedText& t : c.Texts)
    if (t.Page == 1 && t.Text.startsWith("Worker ")) {
      ++onFirst;
      lowest = std::max(lowest, t.Baseline);
    }
  EXPECT_GT(onFirst, 40);
  EXPECT_LT(onFirst, 70);
  EXPECT_LT(lowest, 8.0);
  EXPECT_EQ(c.Only("Totals").Page, 2);
  EXPECT_EQ(At(c, 2, 2.75, c.Only("Totals").Baseline), "7,000.00");
}

} // namespace
} // namespace qx
