/*
 * Holds the program-wide folders, file names and settings for the whole run, and derives a
 * client's own copy folders from the path of its file.
 */
#include "core/PayGlobals.h"

#include "platform/sys/FileOps.h"
#include "platform/sys/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace qx {
namespace {

const QString BackupName = QStringLiteral("Backup");

// absolutePath drops the file name, so /data/Acme.P21 with the name Backup gives /data/Backup/;
// the folder is not made here.
QString FolderBelowClient(const QString& clientFile, const QString& name) {
  return QDir(QFileInfo(clientFile).absolutePath()).filePath(name) + '/';
}

} // namespace

std::unique_ptr<TRegistry> AppRegistry;
QString ProgramFolder;
QString DataFolder;
QString BackupFolder;
QString QuarterlyFolder;
QString SettingsRoot;
QString FederalFileName;
QString StateFileName;
QString CityFileName;
QString ReportFileName;
QString TemplateFileName;

QString FederalPaymentAddress;
QString StatePaymentAddress;
int ScalingPct = 100;
bool RecIndexTabbed = true;
bool FilingCopy = true;
bool BackupDone = false;

QString BackupFolderOf(const QString& clientFile) { return FolderBelowClient(clientFile, BackupName); }
bool IsBackupFolderOf(const QString& folder, const QString& clientFile) {
  // With a trailing separator fileName would be empty, so cleanPath takes it off before the last
  // part is compared.
  const QFileInfo named(QDir::cleanPath(QDir(folder).absolutePath()));
  return named.fileName() == BackupName && IsSameFile(named.absolutePath(), QFileInfo(clientFile).absolutePath());
}
QString QuarterlyFolderOf(const QString& clientFile) {
  return FolderBelowClient(clientFile, QStringLiteral("Quarterly_Data"));
}

} // namespace qx
