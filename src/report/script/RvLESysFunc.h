#pragma once
// The built-in functions of report scripts (the native functions of module "SYSFUNC"):
// text, number, date and time routines, a message box and a beep.

#include "report/script/RvLECPU.h"

#include <span>

namespace qx {

struct TSysFunc {
  const char* Name;
  TNativeFunction Function;
};

// The 54 built-ins with their script names, in the order of the bindings table.
std::span<const TSysFunc> SysFuncTable();

// Registers the 54 built-ins under "SYSFUNC" in the native-function registry.
void RegisterSysFuncs();

} // namespace qx
