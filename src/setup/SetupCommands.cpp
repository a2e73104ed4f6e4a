#include "setup/SetupCommands.h"

#include "core/CommandRegistry.h"
#include "setup/PayCompany.h"
#include "setup/PayFederal.h"
#include "setup/PayPW.h"

namespace qx {

void RegisterSetupWindows() {
  RegisterWindow<TFrmCompany>("TFrmCompany");
  RegisterWindow<TFrmFederal>("TFrmFederal");
  RegisterWindow<TFrmPassword>("TFrmPassword");
}

} // namespace qx
