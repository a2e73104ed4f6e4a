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
#include <QStringList>

namespace qx {
namespace {

// The names above for the client of clientFile that hold files, and those that hold folders.
struct CommandNameList {
  QStringList Files;
  QStringList Folders;
};

CommandNameList CommandNamesOf(const QString& clientFile) {
  const QStringList clientFiles{clientFile, SiblingFileName(clientFile, ".C21")};
  CommandNameList names;
  // A copy onto a file leaves its journal, its new copy and the file kept aside beside it.
  const auto withLeftovers = [&](const QString& file) { names.Files << file << CopyLeftoverNames(file); };
  for (const QString& file : clientFiles) withLeftovers(file);
  for (const QString& marker : {RestoreMarkerName(clientFile), HeadRestoreMarkerName(clientFile)})
    names.Files << marker << UnfinishedMarkerName(marker);
  for (const QString& file : clientFiles) withLeftovers(BesideCopyName(file));
  const QString backup = BackupFolderOf(clientFile), quarterly = QuarterlyFolderOf(clientFile);
  names.Folders << QDir::cleanPath(backup) << QDir::cleanPath(quarterly);
  for (const QString& file : clientFiles) {
    const QString name = QFileInfo(file).fileName();
    withLeftovers(backup + name);
    for (int quarter = 1; quarter <= 4; ++quarter) withLeftovers(quarterly + QuarterMarkedName(name, quarter));
  }
  return names;
}

} // namespace

QString OthersEntryAtCommandNames(const QString& clientFile) {
  const CommandNameList names = CommandNamesOf(clientFile);
  // The folders first, so that a link at a folder's name is named and never looked through.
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
