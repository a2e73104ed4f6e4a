#pragma once
// The client file whose data the reports show. What a report writes out (its PDF, its HTML
// pages and pictures, a snapshot saved from the preview) holds that data, so it is never
// made wider than that file (ReplacingFile::Open). The payroll program, which the library
// must not include, names the file through a hook it installs at start-up, and tests
// through one of their own; with no hook, or no client open, a report file is the user's
// own document and follows the umask.

#include <QString>

#include <functional>

namespace qx {

using TReportDataFileHook = std::function<QString()>;

// Installs the hook; an empty hook removes it.
void SetReportDataFileHook(TReportDataFileHook hook);
// The file the hook names now; empty without a hook or a client.
QString ReportDataFile();
// The folder of that file, which the report's file dialogs propose: what a clerk saves of a
// client's reports belongs beside the client, not in the program's folder, where every
// clerk's files would meet. Empty without a hook or a client: the dialog's own choice.
QString ReportDataFolder();

} // namespace qx
