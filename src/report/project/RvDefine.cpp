/*
 * Raises the project model's errors and passes progress text to an optional hook.
 */
#include "report/project/RvDefine.h"

namespace qx {

TReportStatusProc ReportStatusProc;

void RaiseProjectError(const QString& message) { throw EDuzoException(message); }

void ReportStatusMessage(const QString& message) {
  if (ReportStatusProc) ReportStatusProc(message);
}

} // namespace qx
