#pragma once
// The payroll journals (current period, month, quarter and year to date): one landscape row
// per employee paid in the column, with gross pay, every deduction and net pay, 48 rows a
// page, and a totals line.

#include <QString>

namespace qx {

class TBaseReport;

// The drawing procedure of the dialog's RptToDateJ; ReportKind 1, 3, 5 or 7 picks the
// column.
void RptToDateJPrint(TBaseReport& report, const QString& reportName);

} // namespace qx
