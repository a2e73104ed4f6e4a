#pragma once
// The Standard report: an earnings statement for every employee paid in the current pay
// period, two to a page, and a "Payroll Summary" page that totals the period over every
// employee. The statement layout is shared with the statements of posted periods, which
// give their own amount columns and pay period.

#include "core/PayRecords.h"

#include <QString>

#include <functional>

namespace qx {

class TBaseReport;
class TComponent;

// Start the report with its only statement in the lower half of the page; set by the
// Standard command.
extern bool StartMidPage;

// The amounts a statement shows of an item: this period and to date.
struct StatementColumns {
  std::function<double(const AmountItem&)> ThisPeriod;
  std::function<double(const AmountItem&)> ToDate;
};
// The current period: the current column, and to date the current plus the year-to-date
// column (posting adds the period to the year later).
StatementColumns CurrentStatementColumns();

// The pay period a statement names and the check it was paid with (0: none).
struct StatementPeriod {
  QString DateFrom;
  QString DateTo;
  QString PayDate;
  int CheckNumber = 0;
};

// Draws the statement of EmployeeRec with its title's baseline 0.125 above y0.
void DrawEarningsStatement(TBaseReport& report, double y0, const StatementColumns& columns,
                           const StatementPeriod& period);

// Processing > Reports > Standard, its tool button, its task link and the express run.
void MnuStandardClick(TComponent* sender);
// The drawing procedure of the report: the statements, then the summary.
void RptCurPayrollPrint(TComponent* sender);

} // namespace qx
