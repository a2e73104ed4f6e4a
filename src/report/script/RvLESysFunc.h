#pragma once
// The built-in functions of report scripts (the native functions of module "SYSFUNC"):
// text, number, date and time routines, a message box and a beep.

namespace qx {

// Registers the 54 built-ins under "SYSFUNC" in the native-function registry.
void RegisterSysFuncs();

} // namespace qx
