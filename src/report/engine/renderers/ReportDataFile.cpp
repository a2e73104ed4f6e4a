#include "report/engine/renderers/ReportDataFile.h"

namespace qx {

namespace {

TReportDataFileHook& Hook() {
  static TReportDataFileHook hook;
  return hook;
}

} // namespace

void SetReportDataFileHook(TReportDataFileHook hook) { Hook() = std::move(hook); }

QString ReportDataFile() { return Hook() ? Hook()() : QString(); }

} // namespace qx
