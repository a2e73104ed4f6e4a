#include "core/RestorePoint.h"

#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/RecordSet.h"
#include "platform/sys/FileOps.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <exception>

namespace qx {
namespace {

// What a marker records: the command and the copies of the company and the employee file.
struct MarkerContents {
  QString Command;
  QString CompanyCopy;
  QString EmployeeCopy;
};

void WriteMarker(const QString& marker, const MarkerContents& contents) {
  const QByteArray text =
      (contents.Command + "\n" + contents.CompanyCopy + "\n" + contents.EmployeeCopy + "\n").toUtf8();
  QString reason;
  if (!WriteFileDurably(marker, text, reason)) {
    DeleteFileIfExists(marker);
    throw EInOutError(TildeToLineBreak("Unable to write the file " + marker + "~") + reason);
  }
}

bool ReadMarker(const QString& marker, MarkerContents& contents) {
  QFile file(marker);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  if (lines.size() < 3) return false;
  contents = {lines[0], lines[1], lines[2]};
  return true;
}

// Removes the marker and waits until its removal has reached the disk.
bool RemoveMarker(const QString& marker, QString& reason) {
  if (QFileInfo::exists(marker) && !QFile::remove(marker)) {
    reason = QFile(marker).errorString();
    return false;
  }
  return SyncFolder(QFileInfo(marker).absolutePath(), reason);
}

// Puts both files of the client back from the copies, as a pair, and removes the marker.
bool PutBack(const QString& clientFile, const MarkerContents& contents, QString& reason) {
  if (!FileExists(contents.CompanyCopy) || !FileExists(contents.EmployeeCopy)) {
    reason = "The copies " + contents.CompanyCopy + " and " + contents.EmployeeCopy + " are missing.";
    return false;
  }
  return CopyFilesAllOrNone({{contents.CompanyCopy, SiblingFileName(clientFile, ".C21")},
                             {contents.EmployeeCopy, clientFile}},
                            reason) &&
         RemoveMarker(RestoreMarkerName(clientFile), reason);
}

// Lets go of the client's files. Closing writes the buffers back, which may fail as the
// command did; the files are let go all the same and are about to be replaced.
void CloseClientFiles() {
  TFrmDataModule& dm = *FrmDataModule;
  for (TRecordSet* set : {dm.RSEmployee, dm.RSCompany}) {
    try {
      set->CloseRecSet();
    } catch (const std::exception&) {
    }
  }
  FileIsOpen = false;
}

QString MessageOf(const std::exception& error) {
  if (const auto* e = dynamic_cast<const Exception*>(&error)) return e->message();
  return QString::fromUtf8(error.what());
}

// About 11 MB of employee records.
constexpr int RecordsPerWriteBack = 256;

} // namespace

void PostWalkedEmployee() {
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  employees.PostRec();
  if (employees.CurrentRecord() % RecordsPerWriteBack == 0) employees.StartSyncToDisk();
}

QString RestoreMarkerName(const QString& clientFile) { return clientFile + ".qxrestore"; }

void RunWithRestorePoint(const QString& command, const QString& companyCopy, const QString& employeeCopy,
                         const std::function<void()>& change) {
  const QString clientFile = ClientFileName;
  const QString marker = RestoreMarkerName(clientFile);
  const MarkerContents contents{command, companyCopy, employeeCopy};
  QString reason;
  // The copies must be on the disk before the marker that names them.
  if (!SyncFolder(QFileInfo(companyCopy).absolutePath(), reason) ||
      !SyncFolder(QFileInfo(employeeCopy).absolutePath(), reason))
    throw EInOutError(reason);
  WriteMarker(marker, contents);
  try {
    change();
    FrmDataModule->RSEmployee->SyncToDisk();
    FrmDataModule->RSCompany->SyncToDisk();
  } catch (const std::exception& error) {
    CloseClientFiles();
    if (!PutBack(clientFile, contents, reason))
      throw ECustomException(
          TildeToLineBreak(MessageOf(error) + "~~" + command +
                           " could not be undone, and the client stays closed: " + reason +
                           "~The client files will be put back from the copies taken before " + command +
                           " when the client is opened again."));
    FrmDataModule->ReopenClientQuietly();
    throw;
  }
  if (!RemoveMarker(marker, reason))
    throw EInOutError(TildeToLineBreak("Unable to delete the file " + marker + "~") + reason);
}

bool RestoreInterruptedClient(const QString& clientFile) {
  const QString marker = RestoreMarkerName(clientFile);
  if (!QFileInfo::exists(marker)) return true;
  MarkerContents contents{"The last posting or quarter closing", {}, {}};
  QString reason = "The file " + marker + " cannot be read.";
  if (ReadMarker(marker, contents) && PutBack(clientFile, contents, reason)) {
    ShowAppMessage(contents.Command + " of this client did not finish.~Both client files have been put back as "
                                      "they were before it began.",
                   AppTitle, MB_ICONWARNING);
    return true;
  }
  ShowAppMessage(contents.Command + " of this client did not finish, and its files could not be put back:~" +
                     reason + "~~The client cannot be opened until they are.",
                 AppTitle, MB_ICONSTOP);
  return false;
}

} // namespace qx
