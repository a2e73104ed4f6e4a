// The payroll journals: rows of the employees paid in the column, 48 a page, the header of
// every page and the totals; the to-date columns print totals as their parts add up.

#include "reports/DialogReportCase.h"
#include "TextExtents.h"

#include "reports/JournalLayout.h"

#include <QFile>

namespace qx {
namespace {

// An employee paid wages in the column, a tenth of them withheld as federal tax.
EmployeeData Paid(int number, int column, double wages) {
  EmployeeData e{};
  const auto c = std::size_t(column - 1);
  e.EmpFullName = QStringLiteral("Worker %1").arg(number);
  e.CheckNumber = 1000 + number;
  e.Wages[c] = wages;
  e.GrossWages[c] = wages;
  e.FederalTax[c] = wages / 10;
  e.TotalDeduct[c] = wages / 10;
  e.NetPay[c] = wages - wages / 10;
  return e;
}

// An employee at the fields' limits: a 38-letter name, a six-digit check, and every journal
// amount of the column (and the wages) at amount.
EmployeeData AtLimits(int number, int column, double amount) {
  EmployeeData e{};
  const auto c = std::size_t(column - 1);
  e.EmpFullName = "ANNA-MARGARETHE WOLFENSTEIN-MURRAY III";
  e.SocSecNum = "123-45-6789";
  e.CheckNumber = 100000 + number;
  e.Wages[c] = amount;
  for (AmountItem EmployeeData::*item : JournalAmountItems()) (e.*item)[c] = amount;
  return e;
}

class PayJournalTest : public test::DialogReportCase {};

TEST_F(PayJournalTest, FortyEightRowsFillAPageAndTheTotalsFollowUnderANewHeader) {
  Company.UserDeduct1 = "Union dues";
  std::vector<EmployeeData> staff;
  for (int n = 1; n <= 48; ++n) {
    staff.push_back(Paid(n, 1, 100));
    if (n == 10) staff.push_back(EmployeeData{});  // paid nothing: no row, no gap
  }
  staff[0].CheckNumber = 0;
  Open(staff);
  const test::ReportCapture c = Run(1);
  ASSERT_EQ(c.PageCount(), 2);
  EXPECT_EQ(c.Pages[1].Width, 11);
  EXPECT_EQ(c.Only("Page 1 of 2").Page, 1);
  EXPECT_EQ(c.Only("Page 2 of 2").Page, 2);
  for (int page : {1, 2}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(At(c, page, 0.25, 0.66), "Acme Tools Acme Outlet");
    EXPECT_EQ(At(c, page, 0.25, 0.82), "Employee Payroll Journal");
    EXPECT_EQ(At(c, page, 0.25, 0.98), "For the Pay Period: 12/01/2021 to 12/15/2021, Pay Date: 12/17/2021");
    EXPECT_EQ(At(c, page, 8.0, 0.66), "Other (1) = Union dues");
    EXPECT_EQ(At(c, page, 8.0, 1.14), "Other (5) = ");
    EXPECT_EQ(At(c, page, 2.0, 1.46), "Check");
    EXPECT_EQ(At(c, page, 10.75, 1.59), "pay");
  }
  const test::CapturedText heading = c.Find("Employee name").at(1);
  EXPECT_EQ(heading.Font, "Helvetica Narrow");
  EXPECT_TRUE(heading.Bold);
  // The rows: file order, 0.13 apart from 1.72, the unpaid employee skipped.
  EXPECT_EQ(Where(c, "Worker 1"), (test::Places{{1, 1.72}}));
  EXPECT_EQ(At(c, 1, 2.0, 1.72), "N/A");
  EXPECT_EQ(Where(c, "Worker 11"), (test::Places{{1, 3.02}}));
  EXPECT_EQ(At(c, 1, 2.0, 3.02), "1011");
  EXPECT_EQ(Where(c, "Worker 48"), (test::Places{{1, 7.83}}));
  EXPECT_EQ(c.Only("Worker 48").Font, "Helvetica Narrow");
  // The totals stand alone on page 2, under the rule.
  EXPECT_EQ(Where(c, "Totals"), (test::Places{{2, 1.75}}));
  EXPECT_EQ(At(c, 2, 2.75, 1.75), "4,800.00");
  EXPECT_EQ(At(c, 2, 3.75, 1.75), "480.00");
  EXPECT_EQ(At(c, 2, 10.75, 1.75), "4,320.00");
  EXPECT_EQ(c.EntriesOnPage(2, "MoveTo"), QStringList{"MoveTo 0.25 1.62"});
  EXPECT_EQ(c.EntriesOnPage(2, "LineTo"), QStringList{"LineTo 10.75 1.62"});
  EXPECT_TRUE(c.EntriesOnPage(1, "MoveTo").isEmpty());
}

TEST_F(PayJournalTest, AToDateJournalListsThirdPartySickPayAndAddsTheStoredTotalsUpAgain) {
  EmployeeData off = Paid(1, 2, 500);
  off.SocSecNum = "123-45-6789";
  off.StateTax[1] = 20;
  off.TotalDeduct[1] = 999;  // stored, unlike its parts
  EmployeeData sick{};
  sick.EmpFullName = "Worker 3";
  sick.TPSPGross[1] = 300;
  Open({off, Paid(2, 4, 700), sick});
  QFile file(EmployeeFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();

  const test::ReportCapture c = Run(3);
  ASSERT_EQ(c.PageCount(), 1);
  EXPECT_EQ(At(c, 1, 0.25, 0.82), "Month-to-Date Payroll Journal");
  EXPECT_EQ(At(c, 1, 0.25, 0.98), "As of December 31, 2021");
  EXPECT_EQ(Where(c, "Soc. Sec."), (test::Places{{1, 1.46}}));
  EXPECT_EQ(At(c, 1, 2.0, 1.72), "***6789");
  EXPECT_EQ(At(c, 1, 10.25, 1.72), "70.00");
  EXPECT_EQ(At(c, 1, 10.75, 1.72), "430.00");
  // Paid only in the year: no row. Third-party sick pay alone: a row.
  EXPECT_TRUE(c.Find("Worker 2").empty());
  EXPECT_EQ(Where(c, "Worker 3"), (test::Places{{1, 1.85}}));
  EXPECT_EQ(At(c, 1, 2.0, 1.85), "***");
  EXPECT_EQ(At(c, 1, 2.75, 1.85), "0.00");
  EXPECT_EQ(At(c, 1, 10.25, 2.01), "70.00");

  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  EXPECT_EQ(EmployeeRec.EmpFullName.Get(), "Worker 1");
}

TEST_F(PayJournalTest, LongNamesAndNineDigitTotalsKeepClearOfTheirNeighbours) {
  Company.Name = "WOLFENSTEIN-MURRAY PRECISION MANUFACTURING CO";
  Company.TradeName = "NORTHEAST INDUSTRIAL SUPPLY & FABRICATION CO.";
  for (auto* caption : {&Company.UserDeduct1, &Company.UserDeduct2, &Company.UserDeduct3, &Company.UserDeduct4,
                        &Company.UserDeduct5})
    *caption = "WORKERS COMPENSATION";
  const QString header = QStringLiteral("WOLFENSTEIN-MURRAY PRECISION MANUFACTURING CO NORTHEAST INDUSTRIAL SUPPLY & "
                                        "FABRICATION CO.");
  // 30 employees: the current journal prints their stored amounts, every column's total
  // nine digits; the year-to-date journal adds its totals up again, its net pay ten
  // digits below zero.
  struct Case {
    int Kind;
    double Amount;
    QString Gross;
  };
  for (const Case& k : {Case{1, 4999999.99, "149,999,999.70"}, Case{7, 9999999.98, "299,999,999.40"}}) {
    SCOPED_TRACE(k.Kind);
    std::vector<EmployeeData> staff;
    for (int n = 1; n <= 30; ++n) staff.push_back(AtLimits(n, (k.Kind + 1) / 2, k.Amount));
    Open(staff);
    const test::ReportCapture c = Run(k.Kind);
    ASSERT_EQ(c.PageCount(), 1);
    const QStringList crowded = test::CrowdedTexts(c);
    EXPECT_TRUE(crowded.isEmpty()) << crowded.join('\n').toStdString();
    // The header line is printed smaller and whole, the legend whole; the names are cut;
    // the totals keep all their digits, printed smaller than "Totals".
    EXPECT_LT(c.Only(header).Size, c.Only("Page 1 of 1").Size);
    EXPECT_EQ(c.Find("Other (5) = WORKERS COMPENSATION").size(), 1u);
    const QString name = At(c, 1, 0.25, 1.72);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(staff[0].EmpFullName.Get().startsWith(name)) << name.toStdString();
    EXPECT_LT(name.size(), 38);
    const test::CapturedText totals = c.Only("Totals");
    EXPECT_EQ(At(c, 1, 2.75, totals.Baseline), k.Gross);
    for (const test::CapturedText& t : c.Find(k.Gross)) EXPECT_LT(t.Size, totals.Size);
  }
}

} // namespace
} // namespace qx
