#include "reports/PayrollReports.h"

#include "core/CommandRegistry.h"
#include "report/engine/PrinterSetup.h"

namespace qx {

void RegisterPayrollReports() {
  RegisterWindow<TFrmPrinterSetup>(QStringLiteral("TFrmPrinterSetup"));
}

} // namespace qx
