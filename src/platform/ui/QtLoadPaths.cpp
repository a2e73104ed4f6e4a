#include "platform/ui/QtLoadPaths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

namespace qx {

void KeepPluginsOutOfProgramFolder() {
  // While it makes the application object, Qt adds the executable's folder to its plugin
  // folders and loads the platform plugin and its theme, with no call of ours in between. It
  // keeps out a folder taken out of the list before, but only one that the list then held: so
  // the folder is named in QT_PLUGIN_PATH while the list is read, then taken out, and the
  // variable put back as it was, so that nothing the program starts inherits it.
  const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  if (program.isEmpty()) qFatal("Quillex: cannot find the program's folder");
  const QString folder = QFileInfo(program).absolutePath();
  const char* const variable = "QT_PLUGIN_PATH";
  const bool wasSet = qEnvironmentVariableIsSet(variable);
  const QByteArray before = qgetenv(variable);
  const QByteArray named = before.isEmpty() ? QFile::encodeName(folder) : before + ':' + QFile::encodeName(folder);
  if (!qputenv(variable, named)) qFatal("Quillex: cannot keep Qt's plugins out of the program's folder");
  QStringList paths = QCoreApplication::libraryPaths();
  if (!(wasSet ? qputenv(variable, before) : qunsetenv(variable)))
    qFatal("Quillex: cannot put back the variable QT_PLUGIN_PATH");
  paths.removeAll(folder);
  QCoreApplication::setLibraryPaths(paths);
}

} // namespace qx
