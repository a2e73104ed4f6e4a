#include "reports/PayrollReports.h"

#include "core/CommandRegistry.h"
#include "report/engine/PrinterSetup.h"
#include "reports/StandardReport.h"

namespace qx {

void RegisterPayrollReports() {
  RegisterWindow<TFrmPrinterSetup>(QStringLiteral("TFrmPrinterSetup"));
  RegisterCommand(QStringLiteral("MnuStandardClick"), MnuStandardClick);
}

} // namespace qx
