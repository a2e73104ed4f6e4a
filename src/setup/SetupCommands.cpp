#include "setup/SetupCommands.h"

#include "core/CommandRegistry.h"
#include "setup/PayEmployee.h"
#include "setup/PayFederal.h"
#include "setup/PayPW.h"

namespace qx {

void RegisterSetupWindows() {
  RegisterWindow<TFrmEmployee>("TFrmEmployee");
  RegisterWindow<TFrmFederal>("TFrmFederal");
  RegisterWindow<TFrmPassword>("TFrmPassword");
}

} // namespace qx
