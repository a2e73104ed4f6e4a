#pragma once
// The to-date detailed reports (month, quarter and year to date): a page section for each
// employee paid in the column, listing every amount of the column not 0, and, when two or
// more were printed, a summary over the whole employee file.

#include <QString>

namespace qx {

class TBaseReport;

// The drawing procedure of the dialog's RptToDate; ReportKind 2, 4 or 6 picks the column.
void RptToDatePrint(TBaseReport& report, const QString& reportName);

} // namespace qx
