// The shared drawing helpers: the company and page lines and the summary's section printer.

#include "reports/ReportDraw.h"
#include "reports/ReportForms.h"

#include "core/PayRecords.h"
#include "fixtures/FakePrintSystem.h"
#include "fixtures/ProgramState.h"
#include "fixtures/ReportCapture.h"
#include "platform/ui/TestDriver.h"
#include "report/engine/composer/RpBase.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Draws with the report helpers on a configured component and checks the text, place, size and
// page that come out. Each test hands Draw a function that becomes the component's OnPrint, and
// then reads the returned capture, since the component is gone by then. Widths and counts needed
// afterwards leave the function through captured locals.
class ReportDrawTest : public testing::Test {
protected:
  ReportDrawTest() { test::ResetProgramState(); }

  // Draws on a memory-snapshot component and captures what its preview shows.
  test::ReportCapture Draw(const std::function<void(TBaseReport&)>& draw) {
    TRvSystem c(nullptr);
    ConfigureReportComponent(c, "TFrmTaxLiability.RptTaxLiability");
    c.OnPrint = [&](TComponent* sender) { draw(*static_cast<TBaseReport*>(sender)); };
    return test::ReportCapture(c, Driver);
  }

  test::ScopedPrintSystem Spooler{test::TwoPrinters()};
  TestDriver Driver;
};

TEST_F(ReportDrawTest, TheCompanyLineAndThePageLineOfEveryPage) {
  CompanyRec.Name = "  Acme Tools ";
  CompanyRec.TradeName = "";
  // Without a trade name the leading blanks go but the trailing one stays.
  EXPECT_EQ(CompanyNameLine(), "Acme Tools ");
  CompanyRec.TradeName = " Acme Outlet ";
  EXPECT_EQ(CompanyNameLine(), "Acme Tools Acme Outlet");
  const test::ReportCapture c = Draw([](TBaseReport& r) {
    // Page 1 is drawn before page 2 exists, so the total in its line has to come later.
    r.PrintXY(1, 1, PageLineText(r));
    r.NewPage();
    r.PrintXY(1, 1, PageLineText(r));
  });
  EXPECT_EQ(c.Only("Page 1 of 2").Page, 1);
  EXPECT_EQ(c.Only("Page 2 of 2").Page, 2);
}

// Each printed line goes one step of 0.1667 down from 1.3335: Wages 1.5002, Hours 1.6669, the
// total 1.8336. Bonus is zero and takes no step, nor do the rules. The second heading goes down
// two steps.
TEST_F(ReportDrawTest, SectionsPrintOnlyLinesNotZeroWithRulesAndTotals) {
  const test::ReportCapture c = Draw([](TBaseReport& r) {
    SectionPrinter s(r, 1.3335, 0.1667);
    s.Heading("Earnings:");
    s.Line("Wages", 1000);
    s.Line("Bonus", 0);
    s.Line("Hours", 40, ",0.000000");
    s.Rule();
    s.Total("Total Earnings", 1000);
    s.Rule(true);
    s.Heading("Other:");
  });
  EXPECT_EQ(c.Only("Earnings:").X, 2);
  EXPECT_NEAR(c.Only("Wages").Baseline, 1.5002, 1e-6);
  EXPECT_EQ(c.Only("Wages").X, 2.5);
  EXPECT_EQ(c.Find("1,000.00").at(1).Align, "right");
  EXPECT_TRUE(c.Find("Bonus").empty());
  EXPECT_NEAR(c.Only("40.000000").Baseline, 1.6669, 1e-6);
  EXPECT_NEAR(c.Only("Total Earnings").Baseline, 1.8336, 1e-6);
  EXPECT_NEAR(c.Only("Other:").Baseline, 1.8336 + 0.3334, 1e-6);
  const QStringList moves = c.EntriesOnPage(1, "MoveTo");
  // One MoveTo for the single rule, 0.03 below the Hours line, and two for the double rule, the
  // last 0.06 below the total.
  ASSERT_EQ(moves.size(), 3);
  EXPECT_EQ(moves[0], "MoveTo 5.5 1.6969");
  EXPECT_EQ(moves[2], "MoveTo 5.5 1.8936");
}

TEST_F(ReportDrawTest, ALineThatWouldLeaveThePaperStartsANewPageFirst) {
  // Sixty lines from 1.3335 reach past the paper long before any overflow rule is armed.
  const test::ReportCapture c = Draw([](TBaseReport& r) {
    SectionPrinter s(r, 1.3335, 0.1667);
    s.Heading("Earnings:");
    for (int i = 1; i <= 60; ++i) s.Line(QStringLiteral("Line %1").arg(i), i);
  });
  ASSERT_EQ(c.PageCount(), 2);
  for (const test::CapturedText& t : c.Texts) EXPECT_LE(t.Baseline, 10.75) << t.Text.toStdString();
  const test::CapturedText first = c.Only("Line 1");
  EXPECT_NEAR(first.Baseline, 1.5002, 1e-6);
  // 56 lines fit below the heading; the next starts the second page as the overflow does.
  EXPECT_EQ(c.Only("Line 56").Page, 1);
  EXPECT_EQ(c.Only("Line 57").Page, 2);
  // The new page starts one step below 0.5: 0.5 + 0.1667.
  EXPECT_NEAR(c.Only("Line 57").Baseline, 0.6667, 1e-6);
}

TEST_F(ReportDrawTest, TheArmedOverflowEndsThePageAtTheLineReaching1017) {
  const test::ReportCapture c = Draw([](TBaseReport& r) {
    SectionPrinter s(r, 10.0, 0.17);
    s.Heading("Other:");
    s.Line("Before", 1);  // 10.17, not armed yet
    // The line before has already reached 10.17, yet only lines printed after this call can end
    // the page.
    s.ArmOverflow();
    s.Line("Armed", 2);  // 10.34: ends the page
    s.Line("After", 3);
  });
  EXPECT_EQ(c.Only("Before").Page, 1);
  // An armed line is drawn first and the page ends after it; the unarmed check of the test above
  // moves the line itself to the new page.
  EXPECT_EQ(c.Only("Armed").Page, 1);
  EXPECT_EQ(c.Only("After").Page, 2);
  EXPECT_NEAR(c.Only("After").Baseline, 0.67, 1e-6);
}

TEST_F(ReportDrawTest, CountingPagesDrawsNothingAndAgreesWithPrinting) {
  auto lines = [](SectionPrinter& s) {
    s.Heading("Earnings:");
    for (int i = 1; i <= 60; ++i) s.Line(QStringLiteral("Line %1").arg(i), i);
  };
  int counted = 0;
  int printed = 0;
  const test::ReportCapture c = Draw([&](TBaseReport& r) {
    // Needs the same start and step as the printing one below, or the two counts could differ.
    SectionPrinter count(r, 1.3335, 0.1667);
    count.CountPagesOnly();
    lines(count);
    counted = count.Pages();
    SectionPrinter s(r, 1.3335, 0.1667);
    s.OnNewPage = [&r] { r.PrintXY(1, 0.5, "Continued"); };
    lines(s);
    printed = s.Pages();
  });
  EXPECT_EQ(counted, 2);
  EXPECT_EQ(printed, 2);
  ASSERT_EQ(c.PageCount(), 2);
  // Two would mean that the counting pass had drawn as well.
  EXPECT_EQ(c.Find("Line 1").size(), 1u);
  const std::vector<test::CapturedText> second = c.OnPage(2);
  EXPECT_EQ(second.at(0).Text, "Continued");
  EXPECT_EQ(second.at(1).Text, "Line 57");
}

TEST_F(ReportDrawTest, ALabelYieldsToItsAmountAndALongHeadingShrinksIntoTheMargins) {
  const QString label = QString(40, 'W');
  const QString amount = QStringLiteral("4,999,999.99");
  std::vector<double> prefixWidths;  // of label.left(n), n = 0..40
  double amountWidth = 0;
  double blank = 0;
  CompanyRec.Name = QString(45, 'W');
  CompanyRec.TradeName = QString(45, 'M');
  const test::ReportCapture c = Draw([&](TBaseReport& r) {
    // Has to be the font the section printer draws in, or the measured prefixes would not match
    // the cut.
    r.SetFont("Arial", 10);
    for (int n = 0; n <= label.size(); ++n) prefixWidths.push_back(r.TextWidth(label.left(n)));
    amountWidth = r.TextWidth(amount);
    blank = r.TextWidth(" ");
    SectionPrinter s(r, 2, 0.17);
    s.Line(label, 4999999.99);
    // A total wider than its room between two rules is made smaller, never cut.
    r.SetFontSize(12);
    PrintLeftAndRight(r, 3, 5.5, "Total", 6.5, "126,913,575.20", TTextFit::Amount);
    PrintPageHead(r, {"Report"});
  });
  // The widest part of the caption that ends a blank before the amount.
  const QString shown = c.OnPage(1).at(0).Text;
  ASSERT_TRUE(label.startsWith(shown));
  const auto n = std::size_t(shown.size());
  // Proves that the label was cut, and keeps prefixWidths[n + 1] inside its 41 entries.
  ASSERT_LT(n, prefixWidths.size() - 1);
  const double room = 6.5 - amountWidth - blank - 2.5;
  EXPECT_LE(prefixWidths[n], room);
  // One more letter would not fit, so the cut is the longest possible.
  EXPECT_GT(prefixWidths[n + 1], room);
  EXPECT_NEAR(c.Only(amount).Size, 10, 0.1);
  const test::CapturedText total = c.Only("126,913,575.20");
  EXPECT_LT(total.Size, 12);
  EXPECT_GT(total.Size, 6);
  // The company line at its longest: smaller, centred within the 0.25 in margins.
  const test::CapturedText company = c.Only(CompanyNameLine());
  EXPECT_LT(company.Size, 14);
  EXPECT_GE(company.X, 0.25);
  EXPECT_NEAR(c.Only("Report").Size, 12, 0.1);
}

} // namespace
} // namespace qx
