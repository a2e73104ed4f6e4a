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
  return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString SettingsFolderPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quillex";
}

bool SetWorkingFolder(const QString& dir) { return QDir::setCurrent(dir); }

bool CreateFolderIfMissing(const QString& dir) {
  QDir d(dir);
  return d.exists() || d.mkdir(d.absolutePath());
}

} // namespace qx
