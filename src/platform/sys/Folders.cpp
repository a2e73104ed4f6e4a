#include "platform/sys/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace qx {

QString ProgramFolderPath() {
  const QString overridden = qEnvironmentVariable("QUILLEX_PROGRAM_DIR");
  if (!overridden.isEmpty()) return QDir::cleanPath(overridden);
  return QCoreApplication::applicationDirPath();
}

QString DocumentsFolderPath() {
  const QString documents = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  // Every Windows user has a Documents folder; a fresh Linux account may not, and the
  // program's folders below it are created one level at a time.
  QDir().mkpath(documents);
  return documents;
}

QString SettingsFolderPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quillex";
}

namespace {

QString RunFolderPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/Quillex/run-") + QString::number(QCoreApplication::applicationPid());
}

} // namespace

QString RunFilePath(const QString& name) {
  if (QDir::isAbsolutePath(name)) return name;
  const QString folder = RunFolderPath();
  QDir().mkpath(folder);
  return folder + QLatin1Char('/') + name;
}

void RemoveRunFolder() { QDir().rmdir(RunFolderPath()); }

bool SetWorkingFolder(const QString& dir) { return QDir::setCurrent(dir); }

bool CreateFolderIfMissing(const QString& dir) {
  QDir d(dir);
  return d.exists() || d.mkdir(d.absolutePath());
}

} // namespace qx
