#pragma once
// The program's settings as the report library reaches them. The settings root and the
// shared settings store belong to the payroll program, which the library must not include:
// the program installs a hook at start-up that answers both, and tests point it at a store
// of their own.

#include <QString>

#include <functional>

namespace qx {

class TRegistry;

struct TReportSettings {
  TRegistry* Registry = nullptr;  // null: the program keeps no settings store (yet)
  QString Root;                   // "Software\Quillex\2021\", with the trailing separator
};

using TReportSettingsHook = std::function<TReportSettings()>;

// Installs the hook; an empty hook removes it.
void SetReportSettingsHook(TReportSettingsHook hook);
// What the hook answers now; no store without a hook.
TReportSettings ReportSettings();

} // namespace qx
