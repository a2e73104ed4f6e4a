#pragma once
// The employee roster: the personnel and pay settings of every employee record, one page
// each, in file order.

#include <QString>

namespace qx {

class TBaseReport;

// The drawing procedure of the dialog's RptEmpRoster.
void RptEmpRosterPrint(TBaseReport& report, const QString& reportName);

} // namespace qx
