#include "core/CommandNames.h"

#include "common/ToolBox.h"
#include "core/PayClose.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/RestorePoint.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/FileRefusal.h"

#include <QDir>
#include <QFileInfo>

namespace qx {

CommandNameList CommandNamesOf(const QString& clientFile) {
  const QStringList clientFiles{clientFile, SiblingFileName(clientFile, ".C21")};
  CommandNameList names;
  // A copy onto a file leaves its journal, its new copy and the file kept aside beside it.
  const auto withLeftovers = [&](const QString& file) { names.Files << file << CopyLeftoverNames(file); };
  for (const QString& file : clientFiles) withLeftovers(file);
  for (const QString& marker : {RestoreMarkerName(clientFile), HeadRestoreMarkerName(clientFile)})
    names.Files << marker << UnfinishedMarkerName(marker);
  for (const QString& file : clientFiles) withLeftovers(BesideCopyName(file));
  // Each folder is looked at before what is in it, so that a link at its name is named and
  // never looked through.
  const QString backup = BackupFolderOf(clientFile), quarterly = QuarterlyFolderOf(clientFile);
  names.Folders << QDir::cleanPath(backup) << QDir::cleanPath(quarterly);
  for (const QString& file : clientFiles) withLeftovers(backup + QFileInfo(file).fileName());
  for (int quarter = 1; quarter <= 4; ++quarter)
    for (const QString& file : clientFiles) withLeftovers(quarterly + QuarterMarkedName(QFileInfo(file).fileName(), quarter));
  return names;
}

QString OthersEntryAtCommandNames(const QString& clientFile) {
  const CommandNameList names = CommandNamesOf(clientFile);
  for (const QString& folder : names.Folders)
    if (QString text = OthersEntryText(folder, true); !text.isEmpty()) return text;
  for (const QString& file : names.Files)
    if (QString text = OthersEntryText(file, false); !text.isEmpty()) return text;
  return {};
}

void RefuseOthersEntriesAtCommandNamesOrRaise() {
  CopyOrRaise([](QString& reason) {
    reason = OthersEntryAtCommandNames(ClientFileName);
    return reason.isEmpty();
  });
}

} // namespace qx
