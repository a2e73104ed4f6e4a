#pragma once
// The bindings of report scripts: the one table that names every native routine a
// compiled script may call (the built-ins and the members of the report library's
// classes, by script module), and its registration with the runtime.

#include "report/script/RvLEBinding.h"

#include <span>

namespace qx {

// Every binding, module by module and class by class, in the order scripts were built for.
std::span<const TDuzoFuncItem> ScriptFunctionTable();

// Hands every binding to the project model's native-routine hook; it reaches the runtime's
// registry when the runtime is installed. Queued in the registration group "RVCL" by
// InstallScriptRuntime.
void RegisterScriptFunctions();

} // namespace qx
