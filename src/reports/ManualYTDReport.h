#pragma once
// The year-to-date report of manual entry: one employee's year-to-date figures that are not
// 0, in earnings, deductions, employer liabilities and other data, with totals, straight to
// the preview. The derived totals are recomputed in EmployeeRec first and stay there.

#include <QString>

namespace qx {

class TComponent;

// The manual-entry screen's "&YTD" button ("TFrmManual.BtnYTDClick"); sender is the screen.
void ManualYTDClick(TComponent* sender);
// The drawing procedure of TFrmManual.ReportSystem; sender is the page composer.
void ReportSystemPrint(TComponent* sender);
// "As of " and the day before the period's start ("mmmm d, yyyy"); "As of " alone when the
// start is no date.
QString AsOfLine(const QString& payDateFrom);

} // namespace qx
