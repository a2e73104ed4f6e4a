/*
 * Enters the report windows and menu commands in the registry under fixed text names, by which
 * they are later opened. The names are plain strings that the compiler does not check, so a
 * changed name has to be changed wherever it is looked up, and this function must have run before
 * the first lookup.
 */
#include "reports/PayrollReports.h"

#include "core/CommandRegistry.h"
#include "report/engine/windows/PrinterSetup.h"
#include "reports/ManualYTDReport.h"
#include "reports/PayCustomRpt.h"
#include "reports/PayIndEmpPayRpt.h"
#include "reports/PayPPPOther.h"
#include "reports/PayPriorPayDates.h"
#include "reports/PayPriorPayPeriods.h"
#include "reports/PayReconcileRpt.h"
#include "reports/PayTaxLiability.h"
#include "reports/PayReports.h"
#include "reports/SavedReports.h"
#include "reports/StandardReport.h"

namespace qx {

void RegisterPayrollReports() {
  RegisterWindow<TFrmPrinterSetup>(QStringLiteral("TFrmPrinterSetup"));
  RegisterCommand(QStringLiteral("MnuStandardClick"), MnuStandardClick);
  // Registers the report date dialog, TFrmReports, together with the two commands that open it.
  RegisterPayReports();
  RegisterWindow<TFrmReconcileRpt>(QStringLiteral("TFrmReconcileRpt"));
  RegisterWindow<TFrmPriorPayPeriods>(QStringLiteral("TFrmPriorPayPeriods"));
  RegisterWindow<TFrmPPPOther>(QStringLiteral("TFrmPPPOther"));
  RegisterCommand(QStringLiteral("TFrmManual.BtnYTDClick"), ManualYTDClick);
  RegisterCommand(QStringLiteral("MnuSavedReportsClick"), MnuSavedReportsClick);
  RegisterWindow<TFrmPriorPayDatesRpt>(QStringLiteral("TFrmPriorPayDatesRpt"));
  RegisterWindow<TFrmTaxLiability>(QStringLiteral("TFrmTaxLiability"));
  RegisterWindow<TFrmCustomPayRpt>(QStringLiteral("TFrmCustomPayRpt"));
  RegisterWindow<TFrmIndEmpPayRpt>(QStringLiteral("TFrmIndEmpPayRpt"));
}

} // namespace qx
