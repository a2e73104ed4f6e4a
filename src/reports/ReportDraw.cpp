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

} // namespace

QString CompanyNameLine() { return TrimText(CompanyRec.Name) + ' ' + TrimText(CompanyRec.TradeName); }

QString MaritalStatusText(const EmployeeData& e) {
  const QString status = e.Married ? QStringLiteral("Married") : e.HOH ? QStringLiteral("HOH") : QStringLiteral("Single");
  return status + '/' + QString::asprintf("%02d", int(e.FedWithAllow));
}

QString PageLineText(TBaseReport& report) {
  return "Page " + report.Macro(midCurrentPage) + " of " + report.Macro(midTotalPages);
}

bool PaidInColumn(const EmployeeData& e, int column) {
  const auto c = std::size_t(column - 1);
  return e.GrossWages[c] != 0 || e.NetPay[c] != 0 || e.TPSPGross[c] != 0;
}

QString LongDateText(const QString& date) { return FormatDateTime(QStringLiteral("mmmm d, yyyy"), StrToDate(date)); }

SectionPrinter::SectionPrinter(TBaseReport& report, double startY, double step)
    : SectionPrinter(report, startY, step, 2 * step) {}

SectionPrinter::SectionPrinter(TBaseReport& report, double startY, double step, double headingGap)
    : Y(startY), Step(step), HeadingGap(headingGap), Report(report) {}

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
  if (!First) Advance(HeadingGap);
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
