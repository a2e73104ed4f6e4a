/*
 * Keeps one hook, empty until installed, and asks it anew at each call, so its answer may change.
 */
#include "report/engine/windows/RpSettings.h"

namespace qx {

namespace {

TReportSettingsHook& Hook() {
  static TReportSettingsHook hook;
  return hook;
}

} // namespace

void SetReportSettingsHook(TReportSettingsHook hook) { Hook() = std::move(hook); }

TReportSettings ReportSettings() { return Hook() ? Hook()() : TReportSettings{}; }

} // namespace qx
