#include "core/RestorePoint.h"

#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/RecordSet.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/SharedFile.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// ---- The head restore point ----

// The head marker: this header, the command's name (UTF-8), the company record, then the
// head of every employee record in file order.
struct HeadMarkerHeader {
  char Magic[8];
  std::uint32_t CommandSize;
  std::uint32_t CompanySize;
  std::uint32_t RecordSize; // of an employee record
  std::uint32_t HeadSize;
  std::uint32_t Count; // employee records
};
constexpr char HeadMarkerMagic[8] = {'Q', 'X', 'H', 'E', 'A', 'D', 'S', '1'};

// The saved records of a head marker, as views into its bytes.
struct HeadMarker {
  HeadMarkerHeader Header{};
  QString Command;
  const char* Company = nullptr;
  const char* Heads = nullptr;
};

// Takes the marker's bytes apart; false when they are not a whole marker.
bool ParseHeadMarker(const QByteArray& bytes, HeadMarker& marker) {
  HeadMarkerHeader& h = marker.Header;
  if (std::size_t(bytes.size()) < sizeof h) return false;
  std::memcpy(&h, bytes.constData(), sizeof h);
  const std::uint64_t size =
      sizeof h + std::uint64_t(h.CommandSize) + h.CompanySize + std::uint64_t(h.Count) * h.HeadSize;
  if (std::memcmp(h.Magic, HeadMarkerMagic, sizeof h.Magic) != 0 || h.HeadSize == 0 || h.HeadSize > h.RecordSize ||
      h.CompanySize == 0 || size != std::uint64_t(bytes.size()))
    return false;
  const char* at = bytes.constData() + sizeof h;
  marker.Command = QString::fromUtf8(at, qsizetype(h.CommandSize));
  marker.Company = at + h.CommandSize;
  marker.Heads = marker.Company + h.CompanySize;
  return true;
}

// The open client's company record and the first headSize bytes of each employee record,
// as the files hold them, in a head marker for command.
QByteArray HeadMarkerOfOpenClient(const QString& command, std::size_t headSize) {
  const TRecordSet& company = *FrmDataModule->RSCompany;
  const TRecordSet& employees = *FrmDataModule->RSEmployee;
  const QByteArray name = command.toUtf8();
  HeadMarkerHeader h{};
  std::memcpy(h.Magic, HeadMarkerMagic, sizeof h.Magic);
  h.CommandSize = std::uint32_t(name.size());
  h.CompanySize = std::uint32_t(company.RecSize());
  h.RecordSize = std::uint32_t(employees.RecSize());
  h.HeadSize = std::uint32_t(headSize);
  h.Count = std::uint32_t(employees.LastRecord());
  QByteArray bytes(qsizetype(sizeof h + h.CommandSize + h.CompanySize + std::size_t(h.Count) * headSize),
                   Qt::Uninitialized);
  char* at = bytes.data();
  std::memcpy(at, &h, sizeof h);
  at += sizeof h;
  std::memcpy(at, name.constData(), std::size_t(name.size()));
  at += name.size();
  company.PeekRec(company.FirstRecord(), at, h.CompanySize);
  at += h.CompanySize;
  for (int n = employees.FirstRecord(); n <= employees.LastRecord(); ++n, at += headSize)
    employees.PeekField(n, 0, at, headSize);
  return bytes;
}

// The head marker's name while it is being written: a run that dies then has changed nothing.
QString UnfinishedMarkerName(const QString& marker) { return marker + ".part"; }

// Writes the marker whole under another name, then gives it its own, so that a marker is
// only ever found complete; both the marker and its entry reach the disk first.
void WriteHeadMarker(const QString& marker, const QByteArray& bytes) {
  const QString unfinished = UnfinishedMarkerName(marker);
  QString reason;
  bool written = WriteFileDurably(unfinished, bytes, reason);
  if (written && ::rename(QFile::encodeName(unfinished).constData(), QFile::encodeName(marker).constData()) != 0) {
    reason = SystemErrorText(errno);
    written = false;
  }
  if (!written || !SyncFolder(QFileInfo(marker).absolutePath(), reason)) {
    DeleteFileIfExists(unfinished);
    throw EInOutError(TildeToLineBreak("Unable to write the file " + marker + "~") + reason);
  }
}

FileStatus WriteRecordsBack(const QString& path, std::int64_t recordSize, std::int64_t count, std::int64_t size,
                            const char* records) {
  SharedFile file;
  FileStatus status = file.Open(path, FileAccess::ReadWrite, FileSharing::DenyWrite);
  std::int64_t length = 0;
  if (status) status = file.Size(length);
  if (status && length / recordSize < count)
    status = {FileResult::Failed, "The file " + path + " no longer holds the records saved before."};
  for (std::int64_t n = 0; status && n < count; ++n) status = file.WriteAt(n * recordSize, records + n * size, size);
  if (status) status = file.Sync();
  if (const FileStatus closed = file.Close(); status && !closed) status = closed;
  return status;
}

// Writes the saved employee heads and company record of the head marker back over the
// client's files and removes the marker.
bool PutBackHeads(const QString& clientFile, const HeadMarker& marker, QString& reason) {
  const HeadMarkerHeader& h = marker.Header;
  FileStatus status = WriteRecordsBack(clientFile, h.RecordSize, h.Count, h.HeadSize, marker.Heads);
  if (status)
    status = WriteRecordsBack(SiblingFileName(clientFile, ".C21"), h.CompanySize, 1, h.CompanySize, marker.Company);
  if (!status) {
    reason = status.Reason;
    return false;
  }
  return RemoveMarker(HeadRestoreMarkerName(clientFile), reason);
}

bool PutBackHeadsFromMarker(const QString& clientFile, HeadMarker& marker, QString& reason) {
  const QString name = HeadRestoreMarkerName(clientFile);
  QFile file(name);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  if (file.error() != QFileDevice::NoError || !ParseHeadMarker(bytes, marker)) {
    reason = "The file " + name + " cannot be read.";
    return false;
  }
  return PutBackHeads(clientFile, marker, reason);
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

// Runs change while marker lies beside the client (the caller has written it and what it
// names), waits until change has reached the disk and removes the marker. When change
// raises, puts the client back with putBack and reopens it before the error goes on; when
// that fails, the client stays closed and the error says so.
void RunUnderMarker(const QString& command, const QString& marker, const std::function<bool(QString&)>& putBack,
                    const std::function<void()>& change) {
  QString reason;
  try {
    change();
    FrmDataModule->RSEmployee->SyncToDisk();
    FrmDataModule->RSCompany->SyncToDisk();
  } catch (const std::exception& error) {
    CloseClientFiles();
    if (!putBack(reason))
      throw ECustomException(TildeToLineBreak(MessageOf(error) + "~~" + command +
                                              " could not be undone, and the client stays closed: " + reason +
                                              "~The client will be put back as it was before " + command +
                                              " when it is opened again."));
    FrmDataModule->ReopenClientQuietly();
    throw;
  }
  if (!RemoveMarker(marker, reason))
    throw EInOutError(TildeToLineBreak("Unable to delete the file " + marker + "~") + reason);
}

// Tells that command did not finish and what of the client could not be put back (what),
// and answers false: the client must not open.
bool RefuseInterruptedClient(const QString& command, const QString& what, const QString& reason) {
  ShowAppMessage(command + " of this client did not finish, and its " + what + " could not be put back:~" + reason +
                     "~~The client cannot be opened until they are.",
                 AppTitle, MB_ICONSTOP);
  return false;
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

QString HeadRestoreMarkerName(const QString& clientFile) { return clientFile + ".qxheads"; }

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
  RunUnderMarker(command, marker, [&](QString& why) { return PutBack(clientFile, contents, why); }, change);
}

void RunWithHeadRestorePoint(const QString& command, std::size_t headSize, const std::function<void()>& change) {
  const QString clientFile = ClientFileName;
  const QString marker = HeadRestoreMarkerName(clientFile);
  const QByteArray saved = HeadMarkerOfOpenClient(command, headSize);
  WriteHeadMarker(marker, saved);
  RunUnderMarker(command, marker, [&](QString& why) {
    HeadMarker parsed;
    return ParseHeadMarker(saved, parsed) && PutBackHeads(clientFile, parsed, why);
  }, change);
}

bool RestoreInterruptedClient(const QString& clientFile) {
  const QString heads = HeadRestoreMarkerName(clientFile);
  DeleteFileIfExists(UnfinishedMarkerName(heads)); // its command died before it changed anything
  if (QFileInfo::exists(heads)) {
    HeadMarker marker;
    marker.Command = QStringLiteral("The last automatic payroll processing");
    QString reason;
    if (!PutBackHeadsFromMarker(clientFile, marker, reason))
      return RefuseInterruptedClient(marker.Command, "employees", reason);
    ShowAppMessage(marker.Command + " of this client did not finish.~The employees have been put back as they were "
                                    "before it began.~Run it again.",
                   AppTitle, MB_ICONWARNING);
  }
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
  return RefuseInterruptedClient(contents.Command, "files", reason);
}

} // namespace qx
