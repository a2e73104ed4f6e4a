#pragma once
// The Standard report: an earnings statement for every employee paid in the current pay
// period, two to a page, and a "Payroll Summary" page that totals the period over every
// employee. The statement layout is shared with the statements of posted periods, which
// give their own amount columns and pay period.

#include "core/PayRecords.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace qx {

class TBaseReport;
class TComponent;

// Start the report with its only statement in the lower half of the page; set by the
// Standard command.
extern bool StartMidPage;

// The rate and hours an earnings row shows; unset: that column stays empty.
struct RateAndHours {
  std::optional<double> Rate;
  std::optional<double> Hours;
};
// The totals under a statement's boxes.
struct StatementTotals {
  double GrossToDate;
  double GrossThisPeriod;
  double DeductionsThisPeriod;
  double NetThisPeriod;
};
// The amounts a statement shows of an item (this period and to date), the rate and hours
// of an employee's earnings rows 0 (regular wages) to 5 (the other rate), and its totals.
struct StatementColumns {
  std::function<double(const AmountItem&)> ThisPeriod;
  std::function<double(const AmountItem&)> ToDate;
  std::function<RateAndHours(const EmployeeData&, int row)> Rates;
  std::function<StatementTotals(const EmployeeData&)> Totals;
};
// The current period: the current column, and to date the current plus the year-to-date
// column (posting adds the period to the year later); rates and hours as entered.
StatementColumns CurrentStatementColumns();

// The pay period a statement names and the check it was paid with (0: none).
struct StatementPeriod {
  QString DateFrom;
  QString DateTo;
  QString PayDate;
  int CheckNumber = 0;
};

// Draws the statement of EmployeeRec with its title's baseline 0.125 above y0; the boxes
// begin boxDrop below the baseline of the employee block's first line.
void DrawEarningsStatement(TBaseReport& report, double y0, const StatementColumns& columns,
                           const StatementPeriod& period, double boxDrop = 0.6);

// What the payroll summary adds up over every employee, and the texts naming its period.
struct SummarySource {
  // What an employee adds to the line of an amount group.
  std::function<double(const EmployeeData&, AmountItem EmployeeData::*)> Amount;
  // What an employee adds to the time lines: 0 hours paid, 1 days paid, 2 over time,
  // 3 holiday, 4 vacation, 5 sick and 6 other time.
  std::function<double(const EmployeeData&, int line)> Time;
  // What an employee adds to total earnings, total deductions, net amount paid and total
  // employer liabilities.
  std::function<std::array<double, 4>(const EmployeeData&)> Totals;
  QString PeriodLine;
  QString PayDateLine;
  QString DisabilityLabel = QStringLiteral("State Disabilty Tax");
  QString ClosingLabel = QStringLiteral("Total Employees Processed");
};
// Statement j of count: odd ones at the top of a page, even ones (or with midPage every
// one) in its lower half; draw gets the origin. A statement at the top has the dashed
// separator under it, one in the lower half ends the page unless it is the last.
void PlaceEarningsStatement(TBaseReport& report, int j, int count, bool midPage,
                            const std::function<void(double y0)>& draw);

// The current period of the company.
SummarySource CurrentSummarySource();
// The "Payroll Summary" page, on a new page when newPage; processed closes it.
void DrawPayrollSummary(TBaseReport& report, const SummarySource& source, int processed, bool newPage);

// Processing > Reports > Standard, its tool button, its task link and the express run.
void MnuStandardClick(TComponent* sender);
// The drawing procedure of the report: the statements, then the summary.
void RptCurPayrollPrint(TComponent* sender);

} // namespace qx
