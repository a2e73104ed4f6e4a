/*
 * Places report text in inches on a letter page: centred headings, labels paired with amounts, and
 * the running column of a summary section. SectionPrinter keeps the baseline Y; a detail or total
 * line first moves it through Advance, which may start a page, and then draws with
 * PrintLeftAndRight. StartPage counts the page and resets Y even when drawing is off, so a
 * counting pass and a drawing pass over the same calls break their pages alike.
 */
#include "reports/ReportDraw.h"

#include "common/ToolBox.h"
#include "core/PayRecords.h"
#include "platform/sys/Formats.h"
#include "report/engine/composer/RpBase.h"

namespace qx {

namespace {

constexpr double HeadingX = 2;
constexpr double DetailX = 2.5;
constexpr double AmountRight = 6.5;
constexpr double RuleLeft = 5.5;
constexpr double OverflowY = 10.17;
// The lowest baseline that still prints on a letter page.
constexpr double LowestBaseline = 10.75;
constexpr double RestartY = 0.5;
// The reports are letter pages in portrait, their headings centred on the page.
constexpr double PageCentre = 4.25;
constexpr double HeadStep = 0.17;

} // namespace

void PrintHeadingLine(TBaseReport& report, double y, const QString& text) {
  report.SetYPos(y);
  PrintFitted(report, text, PageCentre, pjCenter, 2 * (PrintableRight - PageCentre), TTextFit::Shrink);
}

double PrintPageHead(TBaseReport& report, const QStringList& lines) {
  double y = RestartY;
  report.SetFont(QStringLiteral("Arial"), 14);
  report.SetBold(true);
  PrintHeadingLine(report, y, CompanyNameLine());
  report.SetFontSize(12);
  // y is raised before each line prints, so two lines land at 0.67 and 0.84 and 0.84 is returned;
  // an empty list returns 0.50.
  for (const QString& line : lines) PrintHeadingLine(report, y += HeadStep, line);
  report.SetBold(false);
  report.SetFontSize(10);
  return y;
}

void PrintContinuedPageLine(TBaseReport& report, const QString& pageLine) {
  report.SetFontSize(12);
  report.SetBold(true);
  PrintHeadingLine(report, RestartY, pageLine);
  report.SetBold(false);
  report.SetFontSize(10);
}

void PrintLeftAndRight(TBaseReport& report, double y, double x, const QString& left, double rightEdge,
                       const QString& right, TTextFit fit) {
  // Widths are measured in the current font, so it must be set before the call. With x 2.5 and
  // rightEdge 6.5, an amount 1 wide leaves the label 3 less a blank.
  const double room = rightEdge - x;
  double width = report.TextWidth(right);
  // Fitted, the right-hand text takes at most its room.
  if (width > room) width = fit == TTextFit::Cut ? report.TextWidth(FitWords(report, right, room)) : room;
  report.SetYPos(y);
  PrintFitted(report, left, x, pjLeft, rightEdge - width - report.TextWidth(QStringLiteral(" ")) - x, TTextFit::Cut);
  PrintFitted(report, right, rightEdge, pjRight, room, fit);
}

QString CompanyNameLine() { return TrimText(CompanyRec.Name) + ' ' + TrimText(CompanyRec.TradeName); }

QString MaritalStatusText(const EmployeeData& e) {
  const QString status = e.Married ? QStringLiteral("Married") : e.HOH ? QStringLiteral("HOH") : QStringLiteral("Single");
  return status + '/' + QString::asprintf("%02d", int(e.FedWithAllow));
}

QString PageLineText(TBaseReport& report) {
  return "Page " + report.Macro(midCurrentPage) + " of " + report.Macro(midTotalPages);
}

bool PaidInColumn(const EmployeeData& e, int column) {
  // Columns count from 1, the arrays from 0; column 0 would wrap round to a huge index.
  const auto c = std::size_t(column - 1);
  return e.GrossWages[c] != 0 || e.NetPay[c] != 0 || e.TPSPGross[c] != 0;
}

QString LongDateText(const QString& date) { return FormatDateTime(QStringLiteral("mmmm d, yyyy"), StrToDate(date)); }

SectionPrinter::SectionPrinter(TBaseReport& report, double startY, double step)
    : SectionPrinter(report, startY, step, 2 * step) {}

SectionPrinter::SectionPrinter(TBaseReport& report, double startY, double step, double headingGap)
    : Y(startY), Step(step), HeadingGap(headingGap), Report(report) {}

QString SectionPrinter::Amount(double value) { return FormatFloat(QStringLiteral(",0.00"), value); }

void SectionPrinter::StartPage() {
  ++PagesTaken;
  Y = RestartY;
  if (!Drawing) return;
  Report.NewPage();
  // Runs after NewPage, so what it prints lands on the new page.
  if (OnNewPage) OnNewPage();
}

void SectionPrinter::Advance(double advance) {
  // Tested before moving: from Y 10.60 a step of 0.17 would give 10.77, past 10.75, so the line
  // prints at 0.67 on the next page.
  if (Y + advance > LowestBaseline) StartPage();
  Y += advance;
}

void SectionPrinter::Printed() {
  // Reached only from Line, so headings and totals never end a page this way.
  if (Overflow && Y >= OverflowY) StartPage();
}

void SectionPrinter::Heading(const QString& text) {
  if (!First) Advance(HeadingGap);
  First = false;
  if (Drawing) Report.PrintXY(HeadingX, Y, text);
}

void SectionPrinter::Line(const QString& label, double value, const QString& format) {
  // Returning before Advance keeps a zero amount from leaving a gap or starting a page.
  if (value == 0) return;
  Advance(Step);
  if (Drawing) PrintLeftAndRight(Report, Y, DetailX, label, AmountRight, FormatFloat(format, value), TTextFit::Amount);
  Printed();
}

void SectionPrinter::Total(const QString& label, const QString& amount) {
  Closing(Step, label, amount);
}

void SectionPrinter::Closing(double advance, const QString& label, const QString& value) {
  Advance(advance);
  if (Drawing) PrintLeftAndRight(Report, Y, HeadingX, label, AmountRight, value, TTextFit::Amount);
}

void SectionPrinter::Rule(bool twice) {
  if (!Drawing) return;
  for (int n = 1; n <= (twice ? 2 : 1); ++n) {
    // Y itself stays put, so the next line is spaced from the text and not from the rule.
    Report.MoveTo(RuleLeft, Y + 0.03 * n);
    Report.LineTo(AmountRight, Y + 0.03 * n);
  }
}

} // namespace qx
