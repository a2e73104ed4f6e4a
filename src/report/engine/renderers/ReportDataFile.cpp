/*
 * Keeps one process-wide callable and asks it anew on each request, so the file and folder answers
 * follow whichever client is open then.
 */
#include "report/engine/renderers/ReportDataFile.h"

#include <QFileInfo>

namespace qx {

namespace {

TReportDataFileHook& Hook() {
  static TReportDataFileHook hook;
  return hook;
}

} // namespace

void SetReportDataFileHook(TReportDataFileHook hook) { Hook() = std::move(hook); }

QString ReportDataFile() { return Hook() ? Hook()() : QString(); }

QString ReportDataFolder() {
  const QString file = ReportDataFile();
  return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

} // namespace qx
