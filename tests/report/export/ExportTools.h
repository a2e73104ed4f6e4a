#pragma once
// The outside tools that read what the writers write. A missing tool fails the test with
// the package to install (scripts/setup installs them all).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qx::test {

struct ToolResult {
  int ExitCode = -1;
  QString Output;  // standard output and error
};

// Runs the tool with the arguments; fails the current test when it is not installed.
ToolResult RunTool(const QString& program, const QStringList& arguments);

// A file's bytes.
QByteArray ReadAll(const QString& fileName);

} // namespace qx::test
