/*
 * Enters ten setup forms and four payroll and employee commands in the command table, each under a
 * string name. The forms go in by class through RegisterWindow. The commands go in as lambdas that
 * ignore the component handed to them, because the functions behind them take no argument.
 */
#include "setup/SetupCommands.h"

#include "core/CommandRegistry.h"
#include "core/PayManual.h"
#include "core/PayPeriod.h"
#include "core/PayWebUpdate.h"
#include "setup/PayCity.h"
#include "setup/PayCompany.h"
#include "setup/PayEmployee.h"
#include "setup/PayFederal.h"
#include "setup/PayNewEmployee.h"
#include "setup/PayPW.h"
#include "setup/PayPreparer.h"
#include "setup/PayRecurring.h"
#include "setup/PayState.h"
#include "setup/PayTransfer.h"

namespace qx {

void RegisterSetupWindows() {
  // The class and its string are separate arguments and nothing here compares them, so a mistyped
  // name still compiles.
  RegisterWindow<TFrmCompany>("TFrmCompany");
  RegisterWindow<TFrmEmployee>("TFrmEmployee");
  RegisterWindow<TFrmFederal>("TFrmFederal");
  RegisterWindow<TFrmPassword>("TFrmPassword");
  RegisterWindow<TFrmState>("TFrmState");
  RegisterWindow<TFrmCity>("TFrmCity");
  RegisterWindow<TFrmRecurring>("TFrmRecurring");
  RegisterWindow<TFrmPreparer>("TFrmPreparer");
  RegisterWindow<TFrmTransfer>("TFrmTransfer");
  RegisterWindow<TFrmNewEmployee>("TFrmNewEmployee");
  // The pay-cycle commands of the payroll core, and the employee form's entry for manual entry.
  RegisterCommand("MnuPayPeriodClick", [](TComponent*) { MnuPayPeriodClick(); });
  RegisterCommand("MnuManualEntryClick", [](TComponent*) { MnuManualEntryClick(); });
  RegisterCommand("MnuWebUpdateClick", [](TComponent*) { MnuWebUpdateClick(); });
  RegisterCommand("EditCurrentEmployee", [](TComponent*) { EditCurrentEmployee(); });
}

} // namespace qx
