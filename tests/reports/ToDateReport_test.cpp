// The to-date detailed reports and the departmental reports that share their sections:
// the page of each employee, the summary, and sections too long for one page.

#include "reports/DialogReportCase.h"

namespace qx {
namespace {

// An employee paid wages in the column, a tenth of them withheld as federal tax.
EmployeeData Paid(const QString& name, int column, double wages) {
  EmployeeData e{};
  const auto c = std::size_t(column - 1);
  e.EmpFullName = name;
  e.StateName = "NJ";
  e.Wages[c] = wages;
  e.GrossWages[c] = wages;
  e.FederalTax[c] = wages / 10;
  e.TotalDeduct[c] = wages / 10;
  e.NetPay[c] = wages - wages / 10;
  e.FUTALib[c] = 6;
  e.TotalLib[c] = 6;
  return e;
}

class ToDateReportTest : public test::DialogReportCase {};

TEST_F(ToDateReportTest, ThreeEmployeesGiveThreePagesAndASummary) {
  EmployeeData ann = Paid("Ann", 2, 1000);
  ann.SocSecNum = "212-45-6789";
  ann.Salaried = true;
  ann.GTLIAmount[1] = 25;
  EmployeeData bob = Paid("Bob", 2, 500);
  bob.StateTax[1] = 15;
  Open({ann, Paid("Yearly", 4, 50), bob, Paid("Cy", 2, 250)});
  const test::ReportCapture c = Run(2);
  ASSERT_EQ(c.PageCount(), 4);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(Where(c, QStringLiteral("Page %1 of 3").arg(k)), (test::Places{{k, 1.01}}));
  EXPECT_EQ(Where(c, "Acme Tools Acme Outlet"), (test::Places{{1, 0.5}, {2, 0.5}, {3, 0.5}, {4, 0.5}}));
  EXPECT_EQ(Where(c, "Month-to-Date Detailed Payroll Report"), (test::Places{{1, 0.67}, {2, 0.67}, {3, 0.67}}));
  EXPECT_EQ(Where(c, "As of December 31, 2021"), (test::Places{{1, 0.84}, {2, 0.84}, {3, 0.84}, {4, 0.84}}));
  EXPECT_EQ(At(c, 1, 1.0, 1.34), "Employee name: Ann");
  EXPECT_EQ(Where(c, "Social security number: ***-**-6789"), (test::Places{{1, 1.34}}));
  EXPECT_EQ(Where(c, "Social security number: "), (test::Places{{2, 1.34}, {3, 1.34}}));
  // The sections of an employee: her labels, lines not 0, totals under rules.
  EXPECT_EQ(At(c, 1, 2.0, 1.51), "Earnings:");
  EXPECT_EQ(At(c, 1, 2.5, 1.68), "Regular salary");
  EXPECT_EQ(At(c, 1, 6.5, 1.68), "1,000.00");
  EXPECT_EQ(At(c, 1, 2.0, 1.85), "Total earnings");
  EXPECT_EQ(At(c, 1, 2.0, 2.18), "Deductions:");
  EXPECT_EQ(At(c, 2, 2.5, 1.68), "Regular wages");
  EXPECT_EQ(c.Only("NJ state income tax").Page, 2);
  EXPECT_EQ(c.Find("Federal unemployment tax").size(), 4u);
  // The summary: stored sums of every record of the column, no page line.
  EXPECT_EQ(Where(c, "Month-to-Date Detailed Payroll Report Summary"), (test::Places{{4, 0.67}}));
  EXPECT_TRUE(c.Find("Page 4 of 3").empty());
  EXPECT_EQ(At(c, 4, 2.0, 1.34), "Earnings:");
  EXPECT_EQ(At(c, 4, 2.5, 1.51), "Regular Wages and Salaries");
  EXPECT_EQ(At(c, 4, 6.5, 1.51), "1,750.00");
  EXPECT_EQ(c.Only("State income tax").Page, 4);
  // The life insurance cost is no earnings line: not in the summary's total earnings.
  EXPECT_EQ(At(c, 4, 6.5, c.Find("Total earnings").at(3).Baseline), "1,750.00");
  EXPECT_EQ(At(c, 4, 6.5, c.Find("Cost of life insurance in excess of $50,000").at(1).Baseline), "25.00");
  EXPECT_EQ(At(c, 4, 6.5, c.Find("Total employer liabilities").at(3).Baseline), "18.00");
  const test::CapturedText printed = c.Only("Total employees printed");
  EXPECT_EQ(printed.Page, 4);
  EXPECT_EQ(At(c, 4, 6.5, printed.Baseline), "3");
  EXPECT_EQ(EmployeeRec.EmpFullName.Get(), "Ann");
}

TEST_F(ToDateReportTest, OneEmployeeGetsOnePageAndNoSummary) {
  Open({Paid("Yearly", 4, 50), Paid("Ann", 3, 1000)});
  const test::ReportCapture c = Run(4);
  ASSERT_EQ(c.PageCount(), 1);
  EXPECT_EQ(c.Only("Page 1 of 1").Page, 1);
  EXPECT_TRUE(c.Find("Total employees printed").empty());
  // Nobody paid in the column: nothing at all.
  Open({Paid("Yearly", 4, 50)});
  EXPECT_TRUE(Run(4).Texts.empty());
}

TEST_F(ToDateReportTest, TheCreditReductionIsALiabilityOfTheYearToDateSummaryOnly) {
  Company.F940TCRAmount = 12.34;
  for (const int kind : {2, 4, 6}) {
    SCOPED_TRACE(kind);
    const int column = kind / 2 + 1;
    Open({Paid("Ann", column, 1000), Paid("Bob", column, 500)});
    const test::ReportCapture c = Run(kind);
    const std::vector<test::CapturedText> lines = c.Find("Federal unemployment credit reduction tax");
    const double total = c.Find("Total employer liabilities").at(2).Baseline;
    if (kind == 6) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].Page, 3);
      EXPECT_NEAR(lines[0].Baseline, c.Find("Federal unemployment tax").at(2).Baseline + 0.17, 1e-6);
      EXPECT_EQ(At(c, 3, 6.5, lines[0].Baseline), "12.34");
      EXPECT_EQ(At(c, 3, 6.5, total), "24.34");
    } else {
      EXPECT_TRUE(lines.empty());
      EXPECT_EQ(At(c, 3, 6.5, total), "12.00");
    }
  }
}

TEST_F(ToDateReportTest, PagesAreCountedFromTheTotalsThePagesPrint) {
  // Stored to-date totals of 0 over real parts: the section prints, and counts.
  EmployeeData unstored = Paid("Ann", 2, 400);
  unstored.GrossWages[1] = 0;
  unstored.TotalDeduct[1] = 0;
  unstored.NetPay[1] = 0;
  Open({unstored, Paid("Bob", 2, 500)});
  const test::ReportCapture c = Run(2);
  ASSERT_EQ(c.PageCount(), 3);
  EXPECT_EQ(c.Only("Page 1 of 2").Page, 1);
  EXPECT_EQ(c.Only("Page 2 of 2").Page, 2);
  EXPECT_EQ(At(c, 1, 6.5, c.Find("Total earnings").at(0).Baseline), "400.00");
  EXPECT_EQ(c.Only("Total employees printed").Page, 3);
}

// Every item of every section not 0: the sections run past the paper's foot.
EmployeeData Everything(const QString& name, const QString& department, int column) {
  EmployeeData e{};
  e.EmpFullName = name;
  e.Department = department;
  e.RegularTime = 40;
  AmountItem* item = &e.Wages;
  for (AmountItem* end = &e.UICompWages; item != end; ++item) (*item)[std::size_t(column - 1)] = 1;
  return e;
}

TEST_F(ToDateReportTest, NoLineLeavesThePaperAndTheOtherSectionBreaksAt1017) {
  struct Case {
    int Kind;
    const char* Heading;
  };
  for (const Case k : {Case{6, "Employee name: Ann"}, Case{12, "Department name: Sales"}}) {
    SCOPED_TRACE(k.Kind);
    Open({Everything("Ann", "Sales", 4)});
    const test::ReportCapture c = Run(k.Kind);
    ASSERT_EQ(c.PageCount(), 2);
    EXPECT_EQ(c.Only(k.Heading).Page, 1);
    for (const test::CapturedText& t : c.Texts) EXPECT_LE(t.Baseline, 10.75) << t.Text.toStdString();
    // The page ends before a line would leave it; the next page has no header but the
    // page line, and the page lines count both pages.
    EXPECT_EQ(Where(c, "Page 1 of 2"), (test::Places{{1, 1.01}}));
    const std::vector<test::CapturedText> second = c.OnPage(2);
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[0].Text, "Page 2 of 2");
    EXPECT_NEAR(second[0].Baseline, 0.5, 1e-6);
    EXPECT_NEAR(second[1].Baseline, 0.67, 1e-6);
    EXPECT_EQ(c.Find("Acme Tools Acme Outlet").size(), 1u);
    EXPECT_EQ(c.Only("Taxable Third-Party Sick Pay").Page, 2);
  }
}

TEST_F(ToDateReportTest, LongValuesStayInTheirRoomAndPageLinesCountEveryPage) {
  Company.Name = QString(45, 'W');
  Company.TradeName = QString(45, 'M');
  EmployeeData longest = Everything(QString(40, 'W'), QString(20, 'W'), 4);
  longest.SocSecNum = "212-45-6789";
  longest.GrossWages[3] = 9999999.98;
  for (const int kind : {6, 12}) {
    SCOPED_TRACE(kind);
    Open({longest, Paid("Bob", 4, 500)});
    const test::ReportCapture c = Run(kind);
    ASSERT_GE(c.PageCount(), 3);
    // The company line is made smaller to stay within the margins, centred as before.
    for (const test::CapturedText& t : c.Find(Company.Name.Get() + ' ' + Company.TradeName.Get())) {
      EXPECT_LT(t.Size, 14);
      EXPECT_GE(t.X, 0.25);
    }
    // Three detailed pages, the first employee's section running on to the second.
    for (int page = 1; page <= 3; ++page)
      EXPECT_EQ(c.Find(QStringLiteral("Page %1 of 3").arg(page)).at(0).Page, page);
  }
  // The name is cut short of the social security number; the number stays whole.
  Open({longest, Paid("Bob", 4, 500)});
  const test::ReportCapture c = Run(6);
  const QString name = "Employee name: " + longest.EmpFullName.Get();
  const QString shown = At(c, 1, 1.0, 1.34);
  EXPECT_TRUE(name.startsWith(shown) && shown.size() < name.size()) << shown.toStdString();
  EXPECT_EQ(Where(c, "Social security number: ***-**-6789"), (test::Places{{1, 1.34}}));
}

} // namespace
} // namespace qx
