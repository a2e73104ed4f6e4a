#include "reports/PayrollReports.h"

#include "core/CommandRegistry.h"
#include "report/engine/PrinterSetup.h"
#include "reports/PayCustomRpt.h"
#include "reports/PayIndEmpPayRpt.h"
#include "reports/PayPriorPayDates.h"
#include "reports/PayReconcileRpt.h"
#include "reports/PayTaxLiability.h"
#include "reports/PayReports.h"
#include "reports/StandardReport.h"

namespace qx {

void RegisterPayrollReports() {
  RegisterWindow<TFrmPrinterSetup>(QStringLiteral("TFrmPrinterSetup"));
  RegisterCommand(QStringLiteral("MnuStandardClick"), MnuStandardClick);
  RegisterPayReports();
  RegisterWindow<TFrmReconcileRpt>(QStringLiteral("TFrmReconcileRpt"));
  RegisterWindow<TFrmPriorPayDatesRpt>(QStringLiteral("TFrmPriorPayDatesRpt"));
  RegisterWindow<TFrmTaxLiability>(QStringLiteral("TFrmTaxLiability"));
  RegisterWindow<TFrmCustomPayRpt>(QStringLiteral("TFrmCustomPayRpt"));
  RegisterWindow<TFrmIndEmpPayRpt>(QStringLiteral("TFrmIndEmpPayRpt"));
}

} // namespace qx
