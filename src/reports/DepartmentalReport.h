#pragma once
// The reports by department: for each department of the employee file, in the order of its
// first employee, a page with the sums of one amount column over its employees, when their
// gross pay there is not 0.

#include <QString>

namespace qx {

class TBaseReport;

// The drawing procedure of the dialog's RptDepartmental; ReportKind 9 to 12 picks the
// current, month-, quarter- or year-to-date column.
void RptDepartmentalPrint(TBaseReport& report, const QString& reportName);

} // namespace qx
