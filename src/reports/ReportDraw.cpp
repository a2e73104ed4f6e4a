#include "reports/ReportDraw.h"

#include "common/ToolBox.h"
#include "core/PayRecords.h"
#include "platform/sys/Formats.h"
#include "report/engine/RpBase.h"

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

} // namespace

QString CompanyNameLine() { return TrimText(CompanyRec.Name) + ' ' + TrimText(CompanyRec.TradeName); }

QString PageLineText(TBaseReport& report) {
  return "Page " + report.Macro(midCurrentPage) + " of " + report.Macro(midTotalPages);
}

SectionPrinter::SectionPrinter(TBaseReport& report, double startY, double step)
    : Y(startY), Step(step), Report(report) {}

QString SectionPrinter::Amount(double value) { return FormatFloat(QStringLiteral(",0.00"), value); }

void SectionPrinter::Advance(double advance) {
  if (Y + advance > LowestBaseline) {
    Report.NewPage();
    Y = RestartY;
  }
  Y += advance;
}

void SectionPrinter::Printed() {
  if (Overflow && Y >= OverflowY) {
    Report.NewPage();
    Y = RestartY;
  }
}

void SectionPrinter::Heading(const QString& text) {
  if (!First) Advance(2 * Step);
  First = false;
  Report.PrintXY(HeadingX, Y, text);
}

void SectionPrinter::Line(const QString& label, double value, const QString& format) {
  if (value == 0) return;
  Advance(Step);
  Report.PrintXY(DetailX, Y, label);
  Report.PrintRight(FormatFloat(format, value), AmountRight);
  Printed();
}

void SectionPrinter::Total(const QString& label, const QString& amount) {
  Advance(Step);
  Report.PrintXY(HeadingX, Y, label);
  Report.PrintRight(amount, AmountRight);
}

void SectionPrinter::Closing(double advance, const QString& label, const QString& value) {
  Advance(advance);
  Report.PrintXY(HeadingX, Y, label);
  Report.PrintRight(value, AmountRight);
}

void SectionPrinter::Rule(bool twice) {
  for (int n = 1; n <= (twice ? 2 : 1); ++n) {
    Report.MoveTo(RuleLeft, Y + 0.03 * n);
    Report.LineTo(AmountRight, Y + 0.03 * n);
  }
}

} // namespace qx
