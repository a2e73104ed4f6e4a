/*
 * Runs outside programs on exported files and reads files back for the export tests. Failures are
 * recorded without stopping the test, which goes on with a default result: exit code -1 and no
 * output, or empty bytes.
 */
#include "ExportTools.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace qx::test {

ToolResult RunTool(const QString& program, const QStringList& arguments) {
  ToolResult result;
  if (QStandardPaths::findExecutable(program).isEmpty()) {
    ADD_FAILURE() << program.toStdString()
                  << " is not installed: run scripts/setup (packages qpdf, poppler-utils, chromium-headless-shell)";
    return result;
  }
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) {
    ADD_FAILURE() << program.toStdString() << " did not finish";
    // The second wait lets the killed process end before its QProcess is destroyed.
    process.kill();
    process.waitForFinished();
    return result;
  }
  // A crashed tool has no usable exit code, so it counts as -1.
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Output = QString::fromUtf8(process.readAll());
  return result;
}

QByteArray ReadAll(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << fileName.toStdString();
    return {};
  }
  return file.readAll();
}

} // namespace qx::test
