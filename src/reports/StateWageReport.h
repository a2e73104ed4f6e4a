#pragma once
// The quarterly state unemployment and disability wage report of the state in StateRec:
// every page carries the quarter's totals over the employees who work in that state and
// were paid in the quarter, and lists up to 34 of them in name order.

#include <QString>

namespace qx {

class TBaseReport;

// The drawing procedure of the dialog's RptState.
void RptStatePrint(TBaseReport& report, const QString& reportName);

} // namespace qx
