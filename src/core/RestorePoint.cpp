#include "core/RestorePoint.h"

#include "common/ToolBox.h"
#include "core/CommandNames.h"
#include "core/PayClose.h"
#include "core/PayCompute.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/RecordSet.h"
#include "platform/sys/ClientFolder.h"
#include "platform/sys/FileHold.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/InPlaceWrite.h"
#include "platform/sys/SharedFile.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

// Tells that another running copy of the program is changing the client (its marker is
// held), and answers false: the client must not open now.
bool RefuseClientInUse(const QString& clientFile) {
  ShowAppMessage(QFileInfo(clientFile).absoluteFilePath() +
                     TildeToLineBreak(" is already in use!~~Another copy of the program is changing this client. "
                                      "Open it again when that copy has finished."),
                 AppTitle, MB_ICONSTOP);
  return false;
}

// What the user can do about the client while marker keeps it closed, which copies nothing by
// hand: move the marker away, then File > Restore judges the backup it copies.
QString MoveMarkerWayOut(const QString& marker) {
  return "Move " + marker + " to another folder to use the client's files as they are; then File > Restore puts a "
         "backup of the client back.";
}

// Tells why the client must not open, and answers false.
bool RefuseWith(const QString& reason) {
  ShowAppMessage(reason, AppTitle, MB_ICONSTOP);
  return false;
}

// Tells that a marker left beside the client of clientFile cannot be used, and answers false:
// the client must not open, and nothing is changed.
bool RefuseUnusableMarker(const QString& marker, const QString& clientFile) {
  ShowAppMessage(UnusableMarkerText(marker, ClosedClientWayOut(marker, clientFile)), AppTitle, MB_ICONSTOP);
  return false;
}

// Tells that this user may not open file, which a command that did not finish left to put
// the client back, and who can finish that command; answers false: the client must not
// open, and nothing is changed.
bool RefuseDeniedFile(const QString& file) {
  ShowAppMessage(DeniedMarkerText(file), AppTitle, MB_ICONSTOP);
  return false;
}

// Tells that command did not finish and what of the client could not be put back (what)
// from its marker, and answers false: the client must not open. The way out is
// ClosedClientWayOut, or, where another file stood at a name of the client once it was written
// (taken), one that copies nothing by hand onto that name.
bool RefuseInterruptedClient(const QString& command, const QString& what, const QString& marker,
                             const QString& clientFile, const QString& reason, bool taken = false) {
  ShowAppMessage(command + " of this client did not finish, and its " + what +
                     TildeToLineBreak(" could not be put back:~") + reason +
                     TildeToLineBreak("~~The client cannot be opened until they are. ") +
                     (taken ? MoveMarkerWayOut(marker) : ClosedClientWayOut(marker, clientFile)),
                 AppTitle, MB_ICONSTOP);
  return false;
}

// The client's files: its employee file, then its company file.
QStringList ClientFiles(const QString& clientFile) { return {clientFile, SiblingFileName(clientFile, ".C21")}; }

// Writes and holds the marker of a command on the open client, which whoever may change the
// client may read and write, judged through the client's file as opened; raises when it cannot.
void CreateMarker(HeldMarker& marker, const QString& path, const QByteArray& data) {
  QString reason;
  const std::optional<ClientAccess> client = OpenClientAccess();
  if (!client) reason = FileRefusalText(ClientFileName, FileNeed::Read, errno);
  else if (marker.Create(path, data, {*client}, ClientFiles(ClientFileName), reason)) return;
  throw EInOutError("Unable to write the file " + path + TildeToLineBreak("~") + reason);
}

// The markers and copy journals that commands on the client's files leave beside them.
QStringList MarkersOf(const QString& clientFile) {
  return {HeadRestoreMarkerName(clientFile), RestoreMarkerName(clientFile), CopyJournalName(clientFile),
          CopyJournalName(SiblingFileName(clientFile, ".C21"))};
}

// Those of paths, beside the files of clientFile, where something lies that was not made
// for the client (MadeForTheFile).
QStringList NotMadeForClient(const QStringList& paths, const QString& clientFile) {
  return NotMadeFor(paths, clientFile, ClientFiles(clientFile));
}

// Why what lies at untrusted, beside the files of clientFile, is not used (UntrustedFilesText).
QString UntrustedText(const QStringList& untrusted, const QString& clientFile) {
  return UntrustedFilesText(untrusted, ClientFiles(clientFile));
}

// What taking hold of a marker left beside a client found.
enum class MarkerFound { None, Held, Refused };

// Takes hold of the marker path that a command which died left beside clientFile; an
// unfinished one (its command died before it changed anything) is removed first. Refused
// when the client must not open: the user has been told that a running copy of the program
// holds the marker, that this user may not open it, or that it cannot be used.
MarkerFound TakeMarker(HeldMarker& marker, const QString& path, const QString& clientFile) {
  // Its working name is only ever removed, unread.
  if (const QStringList untrusted = NotMadeForClient({path}, clientFile); !untrusted.isEmpty()) {
    RefuseWith(UntrustedText(untrusted, clientFile));
    return MarkerFound::Refused;
  }
  FileStatus status = RemoveUnfinishedMarker(path, ClientFiles(clientFile));
  const QString taken = status ? path : UnfinishedMarkerName(path);
  if (status) status = marker.Take(path);
  switch (status.Result) {
  case FileResult::Done:
    return MarkerFound::Held;
  case FileResult::Missing:
    return MarkerFound::None;
  case FileResult::InUse:
    RefuseClientInUse(clientFile);
    return MarkerFound::Refused;
  case FileResult::Failed:
    break;
  }
  // A working name that this user may open but not remove (in a sticky folder) is in the
  // way, and so is a file the program did not leave there: the reason names its owner. So is
  // what is no plain file at the marker's name (a link, a file of a second name), which no
  // command of the program left there: it is named as what it is, with its owner, not taken
  // for a damaged marker.
  if (taken != path && status.Error == EEXIST) RefuseWith(status.Reason);
  else if (IsPermissionError(status.Error) && taken != path && DeniedMarker(path).isEmpty()) RefuseWith(status.Reason);
  else if (IsPermissionError(status.Error)) RefuseDeniedFile(taken);
  else if (taken == path && FoundNotPlain(status)) RefuseWith(status.Reason);
  else RefuseUnusableMarker(taken, clientFile);
  return MarkerFound::Refused;
}

// The client's own file names, bare: its company file and its employee file.
QString CompanyNameOf(const QString& clientFile) { return QFileInfo(SiblingFileName(clientFile, ".C21")).fileName(); }
QString EmployeeNameOf(const QString& clientFile) { return QFileInfo(clientFile).fileName(); }

// ---- Whose records a marker saved ----

// The parts of the records that no command under a restore point changes: who the company
// is, and who each employee is. A marker is the client's own only when what it saved names
// the same company and the same employees, in the same order, as the client's files do.
struct Span {
  std::size_t Offset;
  std::size_t Size;
};
constexpr Span CompanyIdentity = {0, offsetof(CompanyData, PayFrequencyFilter)};
constexpr Span EmployeeIdentity[] = {
    {offsetof(EmployeeData, EmployeeNum), offsetof(EmployeeData, Suffix) - offsetof(EmployeeData, EmployeeNum)},
    {offsetof(EmployeeData, SocSecNum), sizeof(EmployeeData::SocSecNum)}};
// The leading bytes of an employee record that hold who the employee is.
constexpr std::size_t EmployeeIdentityEnd = offsetof(EmployeeData, SocSecNum) + sizeof(EmployeeData::SocSecNum);
static_assert(EmployeeIdentityEnd <= PayRecordHead, "a head restore point saves who each employee is");

// The identity of a client from its records: the company record, then count employee records
// (or their leading bytes), one after the other stride bytes apart.
QByteArray IdentityOf(const char* company, const char* employees, std::int64_t count, std::size_t stride) {
  QByteArray identity(company + CompanyIdentity.Offset, qsizetype(CompanyIdentity.Size));
  for (std::int64_t n = 0; n < count; ++n)
    for (const Span& span : EmployeeIdentity)
      identity.append(employees + std::size_t(n) * stride + span.Offset, qsizetype(span.Size));
  return identity;
}

// Reads size bytes at offset of the open file fd; false when it ends before them or cannot
// be read.
bool ReadWholeAt(int fd, std::int64_t offset, char* data, std::int64_t size) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, std::size_t(size), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    offset += n;
    size -= n;
  }
  return true;
}

// The employee records the open employee file fd holds; -1 when its length cannot be read.
std::int64_t EmployeeRecordsOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? std::int64_t(st.st_size) / std::int64_t(sizeof(EmployeeData)) : -1;
}

// Reads the identity of the client from its open company and employee files; false when they
// cannot be read.
bool IdentityInOpenFiles(int company, int employees, QByteArray& identity) {
  QByteArray companyLead(qsizetype(CompanyIdentity.Offset + CompanyIdentity.Size), Qt::Uninitialized);
  const std::int64_t count = EmployeeRecordsOf(employees);
  if (count < 0 || !ReadWholeAt(company, 0, companyLead.data(), companyLead.size())) return false;
  constexpr auto recordSize = std::int64_t(sizeof(EmployeeData)), leadSize = std::int64_t(EmployeeIdentityEnd);
  QByteArray leads(qsizetype(count * leadSize), Qt::Uninitialized);
  for (std::int64_t n = 0; n < count; ++n)
    if (!ReadWholeAt(employees, n * recordSize, leads.data() + n * leadSize, leadSize)) return false;
  identity = IdentityOf(companyLead.constData(), leads.constData(), count, EmployeeIdentityEnd);
  return true;
}

// Reads the identity of the client whose files are companyFile and employeeFile; false when
// they are not plain files that hold whole records, or cannot be read (denied then names
// the one this user may not open).
bool IdentityInFiles(const QString& companyFile, const QString& employeeFile, QByteArray& identity,
                     QString& denied) {
  SharedFile company, employees;
  const auto open = [&](SharedFile& file, const QString& path) {
    const FileStatus status =
        file.Open(path, FileAccess::Read, FileSharing::DenyNone, FileCreation::OpenExisting, FileKind::Plain);
    if (IsPermissionError(status.Error)) denied = path;
    return bool(status);
  };
  return open(company, companyFile) && open(employees, employeeFile) &&
         IdentityInOpenFiles(company.Descriptor(), employees.Descriptor(), identity);
}

// ---- The restore point of both files ----

// The commands that run under a restore point, and where each keeps its copies of the
// client, under the client's own names (Close Quarter marks them with the quarter): a marker
// that names any other file is not this client's. File > Restore keeps its copies of the
// backup beside the client alone, and they need not be of the same employees.
struct CopyPlace {
  const char* Command;
  QString (*FolderOf)(const QString& clientFile); // none: beside the client only
  bool QuarterMarked;
};
constexpr char RestoreCommand[] = "File restore";
const CopyPlace CopyPlaces[] = {{"Posting", BackupFolderOf, false},
                                {"Close Quarter", QuarterlyFolderOf, true},
                                {RestoreCommand, nullptr, false}};

// What a marker records, one a line: the command, the bare names of its copies of the
// company and the employee file, which files the client's company and employee files were
// when the command began, and which files the copies it made are (IdentityLine): the
// put-back reads those copies and writes into those files alone. A marker of an earlier
// version of the program ends after the names, or has two lines of access there, or two
// lines of the client's files by device and inode.
struct MarkerContents {
  QString Command;
  QString CompanyCopy;
  QString EmployeeCopy;
  std::optional<FileIdentity> CompanyWas = std::nullopt;
  std::optional<FileIdentity> EmployeeWas = std::nullopt;
  std::optional<FileIdentity> CompanyCopyWas = std::nullopt;
  std::optional<FileIdentity> EmployeeCopyWas = std::nullopt;
};

// Far more than a command's name, two file names and two more lines take.
constexpr std::int64_t LongestCopyMarker = 64 * 1024;

// A client file on a line of a marker, then a copy: its inode number and its birth time
// (seconds and nanoseconds), or "-" where its file system keeps none, followed then by its
// owner's id and, where the inode has one, its generation (an earlier version of the program
// wrote no owner, and then no generation).
//   client 1835014 1700000000.123456789
//   copy 1835016 - 40101 3436503422
constexpr char ClientWord[] = "client";
constexpr char CopyWord[] = "copy";
// A client file on a line of an earlier version's marker: its device and inode numbers. The
// device is not compared: a disk may come back under another number.
//   file 2049 1835014
constexpr char FileWord[] = "file";
// The access of a client file on a line of an earlier version's marker: its owner's and its
// group's ids, three octal digits of rights, then each user or group its list names:
//   access 40101 40100 640 u40102=6 g40110=4
constexpr char AccessWord[] = "access";

QString IdentityLine(const char* word, const FileIdentity& file) {
  return QLatin1String(word) + ' ' + QString::number(file.Inode) + ' ' +
         (file.Birth ? QString::number(file.Birth->first) + '.' +
                           QString::number(file.Birth->second).rightJustified(9, '0')
                     : QStringLiteral("-")) +
         (file.Owner ? ' ' + QString::number(*file.Owner) : QString()) +
         (file.Owner && file.Generation ? ' ' + QString::number(*file.Generation) : QString());
}

// A number as a marker writes it: decimal digits alone, below max.
bool ParseNumber(QStringView text, qulonglong max, qulonglong& number) {
  if (text.isEmpty() || text.size() > 20 || !std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= '0' && c <= '9';
      }))
    return false;
  bool ok = false;
  number = text.toULongLong(&ok);
  return ok && number < max;
}

bool ParseFileLine(const QString& line, std::optional<FileIdentity>& file) {
  const QStringList words = line.split(' ');
  qulonglong device = 0, inode = 0;
  if (words.size() != 3 || words[0] != QLatin1String(FileWord) ||
      !ParseNumber(words[1], std::numeric_limits<dev_t>::max(), device) ||
      !ParseNumber(words[2], std::numeric_limits<ino_t>::max(), inode))
    return false;
  file = FileIdentity{ino_t(inode)};
  return true;
}

bool ParseIdentityLine(const QString& line, const char* word, std::optional<FileIdentity>& file) {
  const QStringList words = line.split(' ');
  qulonglong inode = 0, seconds = 0, nanoseconds = 0, owner = 0, generation = 0;
  if (words.size() < 3 || words.size() > 5 || words[0] != QLatin1String(word) ||
      !ParseNumber(words[1], std::numeric_limits<ino_t>::max(), inode))
    return false;
  file = FileIdentity{ino_t(inode)};
  if (words[2] == QLatin1String("-")) {
    if (words.size() == 3) return true;
    if (!ParseNumber(words[3], std::numeric_limits<uid_t>::max(), owner)) return false;
    file->Owner = uid_t(owner);
    if (words.size() == 4) return true;
    if (!ParseNumber(words[4], 1ULL << 32, generation)) return false;
    file->Generation = std::uint32_t(generation);
    return true;
  }
  const QStringList birth = words[2].split('.');
  if (words.size() != 3 || birth.size() != 2 || birth[1].size() != 9 ||
      !ParseNumber(birth[0], qulonglong(std::numeric_limits<std::int64_t>::max()), seconds) ||
      !ParseNumber(birth[1], 1000000000, nanoseconds))
    return false;
  file->Birth = std::pair{std::int64_t(seconds), std::uint32_t(nanoseconds)};
  return true;
}

// Whether line is one whole access line of an earlier version's marker, naming no user or
// group twice. What it says is not used: only whose files the put-back writes into decides.
bool IsAccessLine(const QString& line) {
  const QStringList words = line.split(' ');
  const auto id = [](QStringView text) {
    qulonglong value = 0;
    return text.size() <= 10 && ParseNumber(text, 0xffffffffULL, value);
  };
  const auto rights = [](QChar digit) { return digit >= '0' && digit <= '7'; };
  if (words.size() < 4 || words[0] != QLatin1String(AccessWord) || !id(words[1]) || !id(words[2]) ||
      words[3].size() != 3 || !std::all_of(words[3].begin(), words[3].end(), rights))
    return false;
  QStringList named;
  for (const QString& word : words.mid(4)) {
    const qsizetype equals = word.indexOf('=');
    if (equals < 2 || equals != word.size() - 2 || (word[0] != 'u' && word[0] != 'g') ||
        !id(QStringView(word).mid(1, equals - 1)) || !rights(word.back()) || named.contains(word.left(equals)))
      return false;
    named << word.left(equals);
  }
  return true;
}

QByteArray MarkerText(const MarkerContents& contents) {
  return (contents.Command + "\n" + contents.CompanyCopy + "\n" + contents.EmployeeCopy + "\n" +
          IdentityLine(ClientWord, *contents.CompanyWas) + "\n" + IdentityLine(ClientWord, *contents.EmployeeWas) +
          "\n" + IdentityLine(CopyWord, *contents.CompanyCopyWas) + "\n" +
          IdentityLine(CopyWord, *contents.EmployeeCopyWas) + "\n")
      .toUtf8();
}

// Takes the marker's text apart and answers where its copies lie, and which files the
// client's were; false when the text is not a whole marker of one of the commands, naming
// this client's copies where that command keeps them.
bool ParseMarker(const QByteArray& text, const QString& clientFile, MarkerContents& contents) {
  const QStringList lines = QString::fromUtf8(text).split('\n');
  if ((lines.size() != 4 && lines.size() != 6 && lines.size() != 8) || !lines.back().isEmpty()) return false;
  // An earlier version's access lines leave no record of the files.
  if (lines.size() == 6 && !(IsAccessLine(lines[3]) && IsAccessLine(lines[4])) &&
      !(ParseFileLine(lines[3], contents.CompanyWas) && ParseFileLine(lines[4], contents.EmployeeWas)))
    return false;
  if (lines.size() == 8 &&
      !(ParseIdentityLine(lines[3], ClientWord, contents.CompanyWas) &&
        ParseIdentityLine(lines[4], ClientWord, contents.EmployeeWas) &&
        ParseIdentityLine(lines[5], CopyWord, contents.CompanyCopyWas) &&
        ParseIdentityLine(lines[6], CopyWord, contents.EmployeeCopyWas)))
    return false;
  const QString companyFile = SiblingFileName(clientFile, ".C21");
  for (const CopyPlace& place : CopyPlaces) {
    if (lines[0] != QLatin1String(place.Command)) continue;
    if (lines[1] == QFileInfo(BesideCopyName(companyFile)).fileName() &&
        lines[2] == QFileInfo(BesideCopyName(clientFile)).fileName()) {
      contents.Command = lines[0];
      contents.CompanyCopy = BesideCopyName(companyFile);
      contents.EmployeeCopy = BesideCopyName(clientFile);
      return true;
    }
    for (int quarter = 0; place.FolderOf && quarter <= (place.QuarterMarked ? 4 : 0); ++quarter) {
      if (lines[1] != QuarterMarkedName(CompanyNameOf(clientFile), quarter) ||
          lines[2] != QuarterMarkedName(EmployeeNameOf(clientFile), quarter))
        continue;
      const QString folder = place.FolderOf(clientFile);
      contents.Command = lines[0];
      contents.CompanyCopy = folder + lines[1];
      contents.EmployeeCopy = folder + lines[2];
      return true;
    }
  }
  return false;
}

// How putting a client back from what a marker saved went.
enum class PutBackResult {
  Done,
  NotOwn, // what the marker saved is not this client's (damaged, or another client's): nothing changed
  Failed, // the client could not be put back; the reason says why
  Taken,  // as Failed, where another file stood at a name of the client once it was written,
          // which the reason names
  Denied, // this user may not open a file that putting back needs, named as the reason: nothing changed
  Refused, // what lies beside the client may not be used; the reason says why: nothing changed
};

// What putting back in place went as, from how its write went.
PutBackResult PutBackResultOf(InPlaceResult written) {
  switch (written) {
  case InPlaceResult::Done:
    return PutBackResult::Done;
  case InPlaceResult::NotOwn:
    return PutBackResult::NotOwn;
  case InPlaceResult::Refused:
    return PutBackResult::Refused;
  case InPlaceResult::Taken:
    return PutBackResult::Taken;
  case InPlaceResult::Failed:
    break;
  }
  return PutBackResult::Failed;
}

// The reason, for a message of its own, why putting back went as result says.
QString PutBackReason(PutBackResult result, const QString& reason) {
  return result == PutBackResult::Denied ? DeniedMarkerText(reason) : reason;
}

// Test seam for the race of a put-back with another user who may rename files in the client's
// folder: with QX_TEST_STOP_AFTER_PUT_BACK_CHECK in the environment, the process stops
// (SIGSTOP) once a put-back has checked the client's files and before it writes, until it is
// sent SIGCONT.
void StopForTestAfterPutBackCheck() {
  static const bool stop = qEnvironmentVariableIsSet("QX_TEST_STOP_AFTER_PUT_BACK_CHECK");
  if (stop) ::raise(SIGSTOP);
}

// A client file to be made equal to its copy, in place: a whole file of the records of set.
InPlaceCopy CopyInto(const QString& copy, const QString& file, const std::optional<FileIdentity>& copyWas,
                     const std::optional<FileIdentity>& was, const TRecordSet& set) {
  return {copy, file, was, copyWas, set.RecSize(), set.MaxRec};
}

// Makes both files of the client equal to the copies the marker names, writing into the
// client's own files, as far as the users who may have written the marker could themselves.
PutBackResult PutBack(const QString& clientFile, const MarkerContents& contents, const MarkerWriters& marker,
                      QString& reason) {
  // Only copies made for the client are put back: beside it, or in a folder fit for its
  // copies where no other user may have swapped them.
  const QString folder = QFileInfo(contents.CompanyCopy).absolutePath();
  if (folder != QFileInfo(clientFile).absolutePath()) {
    if (!UseClientFolder(folder, clientFile, reason)) return PutBackResult::Refused;
    if (OthersMayRenameIn(folder, clientFile)) {
      reason = "The copies " + contents.CompanyCopy + " and " + contents.EmployeeCopy + ", which " + marker.Path +
               " of " + UserName(marker.Maker) + " names, lie in the folder " + folder +
               ", where other users may rename files, so they may have been swapped for others since "
               "they were taken: they are not put back, and nothing has been changed.";
      return PutBackResult::Failed;
    }
  }
  if (const QStringList untrusted = NotMadeForClient({contents.CompanyCopy, contents.EmployeeCopy}, clientFile);
      !untrusted.isEmpty()) {
    reason = UntrustedText(untrusted, clientFile);
    return PutBackResult::Refused;
  }
  for (const QString& copy : {contents.CompanyCopy, contents.EmployeeCopy})
    if (struct stat st {}; !IsPlainFile(copy, st)) {
      reason = IsAbsent(copy) ? "The copies " + contents.CompanyCopy + " and " + contents.EmployeeCopy +
                                    " are missing or are not plain files."
                              : NotPlainFileText(copy, st);
      return PutBackResult::Failed;
    }
  const QString companyFile = SiblingFileName(clientFile, ".C21");
  // A put-back of an earlier version of the program, which replaced the files, that died
  // part-way is finished first, when this user began it, so that the client's files are whole.
  InterruptedCopy found;
  if (!FinishInterruptedCopy({clientFile, companyFile}, found, reason, {}, JournalMakers::ThisUser)) {
    if (found == InterruptedCopy::Denied) return PutBackResult::Denied;
    reason = UnfinishedCopyReason(found, reason);
    return found == InterruptedCopy::Untrusted ? PutBackResult::Refused : PutBackResult::Failed;
  }
  // A posting or quarter closing saved the client it changes: its copies are of the same
  // company and employees as the client's files, judged through them as they are opened to be
  // written, once each is known to be the client's own file. A restore's are of whatever the
  // backup holds.
  InPlaceTargetsCheck sameClient;
  QByteArray saved;
  if (contents.Command != QLatin1String(RestoreCommand)) {
    QString denied;
    if (!IdentityInFiles(contents.CompanyCopy, contents.EmployeeCopy, saved, denied)) {
      reason = denied;
      return denied.isEmpty() ? PutBackResult::NotOwn : PutBackResult::Denied;
    }
    sameClient = [&saved](const std::vector<int>& files) {
      QByteArray client;
      return IdentityInOpenFiles(files[0], files[1], client) && client == saved;
    };
  }
  StopForTestAfterPutBackCheck();
  const TFrmDataModule& dm = *FrmDataModule;
  return PutBackResultOf(WriteFilesInPlace(
      {CopyInto(contents.CompanyCopy, companyFile, contents.CompanyCopyWas, contents.CompanyWas, *dm.RSCompany),
       CopyInto(contents.EmployeeCopy, clientFile, contents.EmployeeCopyWas, contents.EmployeeWas, *dm.RSEmployee)},
      marker, reason, sameClient));
}

// ---- The head restore point ----

// The head marker: this header, the command's name and the client's employee file name
// (UTF-8), the lines that record which files the client's company and employee files are
// (IdentityLine, each ending in a line end), the company record, then the head of every
// employee record in file order. A marker of an earlier version ("QXHEADS2") has a header
// without FilesSize and records no files.
struct HeadMarkerHeader {
  char Magic[8];
  std::uint32_t CommandSize;
  std::uint32_t ClientNameSize;
  std::uint32_t CompanySize;
  std::uint32_t RecordSize; // of an employee record
  std::uint32_t HeadSize;
  std::uint32_t Count;     // employee records
  std::uint32_t FilesSize; // of the lines of the client's files
};
constexpr char HeadMarkerMagic[8] = {'Q', 'X', 'H', 'E', 'A', 'D', 'S', '3'};
constexpr char EarlierHeadMarkerMagic[8] = {'Q', 'X', 'H', 'E', 'A', 'D', 'S', '2'};
constexpr std::size_t EarlierHeadMarkerHeaderSize = offsetof(HeadMarkerHeader, FilesSize);

// The saved records of a head marker, as views into its bytes, and which files the client's
// were when it was made (none in a marker of an earlier version).
struct HeadMarker {
  HeadMarkerHeader Header{};
  QString Command;
  const char* Company = nullptr;
  const char* Heads = nullptr;
  std::optional<FileIdentity> CompanyWas = std::nullopt;
  std::optional<FileIdentity> EmployeeWas = std::nullopt;
};

// The employee records the client's employee file holds; -1 when it is not a plain file.
std::int64_t EmployeeRecordsIn(const QString& clientFile) {
  if (!IsPlainFile(clientFile)) return -1;
  return QFileInfo(clientFile).size() / std::int64_t(sizeof(EmployeeData));
}

// Takes the lines of the client's files apart: the company file's, then the employee file's.
bool ParseHeadMarkerFiles(const QString& text, HeadMarker& marker) {
  const QStringList lines = text.split('\n');
  return lines.size() == 3 && lines[2].isEmpty() && ParseIdentityLine(lines[0], ClientWord, marker.CompanyWas) &&
         ParseIdentityLine(lines[1], ClientWord, marker.EmployeeWas);
}

// Takes the marker's bytes apart; false when they are not a whole marker of this client: the
// program's record sizes and the client's own name. Whether the client's files are the ones
// it saved is judged through them as they are opened to be written (HeadsAreTheClients).
bool ParseHeadMarker(const QByteArray& bytes, const QString& clientFile, HeadMarker& marker) {
  HeadMarkerHeader& h = marker.Header;
  if (std::size_t(bytes.size()) < EarlierHeadMarkerHeaderSize) return false;
  std::memcpy(&h, bytes.constData(), EarlierHeadMarkerHeaderSize);
  const bool earlier = std::memcmp(h.Magic, EarlierHeadMarkerMagic, sizeof h.Magic) == 0;
  const std::size_t headerSize = earlier ? EarlierHeadMarkerHeaderSize : sizeof h;
  if (!earlier && (std::memcmp(h.Magic, HeadMarkerMagic, sizeof h.Magic) != 0 || std::size_t(bytes.size()) < sizeof h))
    return false;
  if (!earlier) std::memcpy(&h, bytes.constData(), sizeof h);
  else h.FilesSize = 0;
  const std::uint64_t size = headerSize + std::uint64_t(h.CommandSize) + h.ClientNameSize + h.FilesSize +
                             h.CompanySize + std::uint64_t(h.Count) * h.HeadSize;
  if (h.CompanySize != sizeof(CompanyData) || h.RecordSize != sizeof(EmployeeData) || h.HeadSize != PayRecordHead ||
      size != std::uint64_t(bytes.size()))
    return false;
  const char* at = bytes.constData() + headerSize;
  marker.Command = QString::fromUtf8(at, qsizetype(h.CommandSize));
  at += h.CommandSize;
  if (QString::fromUtf8(at, qsizetype(h.ClientNameSize)) != EmployeeNameOf(clientFile)) return false;
  at += h.ClientNameSize;
  if (!earlier && !ParseHeadMarkerFiles(QString::fromUtf8(at, qsizetype(h.FilesSize)), marker)) return false;
  marker.Company = at + h.FilesSize;
  marker.Heads = marker.Company + h.CompanySize;
  return true;
}

// Whether the client's files, opened (employees, company), are the client the marker saved:
// as many employees, and the same company and employees in the same order.
bool HeadsAreTheClients(const HeadMarker& marker, int employees, int company) {
  const HeadMarkerHeader& h = marker.Header;
  QByteArray identity;
  return EmployeeRecordsOf(employees) == std::int64_t(h.Count) && IdentityInOpenFiles(company, employees, identity) &&
         identity == IdentityOf(marker.Company, marker.Heads, h.Count, h.HeadSize);
}

// The longest head marker that the client's files can need: one head for each record of its
// employee file, a command's and a file's name, and the lines of the client's files.
std::int64_t LongestHeadMarker(const QString& clientFile) {
  constexpr std::int64_t names = 2 * 1024;
  return std::int64_t(sizeof(HeadMarkerHeader)) + names + std::int64_t(sizeof(CompanyData)) +
         std::max<std::int64_t>(EmployeeRecordsIn(clientFile), 0) * std::int64_t(PayRecordHead);
}

// Which file the record set holds open, or, while it is closed, the file at path. Raises when
// it cannot be seen, as the marker that records it cannot then be written.
FileIdentity IdentityOfClientFile(const TRecordSet& set, const QString& path, const QString& marker) {
  const int fd = set.Active() ? set.Descriptor() : -1;
  if (std::optional<FileIdentity> identity = fd >= 0 ? FileIdentityOf(fd) : FileIdentityAt(path)) return *identity;
  throw EInOutError("Unable to write the file " + marker + TildeToLineBreak("~") +
                    FileRefusalText(path, FileNeed::Read, errno));
}

// The open client's company record and the head of each employee record, as the files hold
// them, in a head marker for command, with which files they are.
QByteArray HeadMarkerOfOpenClient(const QString& command) {
  const TRecordSet& company = *FrmDataModule->RSCompany;
  const TRecordSet& employees = *FrmDataModule->RSEmployee;
  const QString marker = HeadRestoreMarkerName(ClientFileName);
  const QByteArray name = command.toUtf8(), client = EmployeeNameOf(ClientFileName).toUtf8();
  const QByteArray files = (IdentityLine(ClientWord, IdentityOfClientFile(company, CompanyFileName, marker)) + "\n" +
                            IdentityLine(ClientWord, IdentityOfClientFile(employees, ClientFileName, marker)) + "\n")
                               .toUtf8();
  HeadMarkerHeader h{};
  std::memcpy(h.Magic, HeadMarkerMagic, sizeof h.Magic);
  h.CommandSize = std::uint32_t(name.size());
  h.ClientNameSize = std::uint32_t(client.size());
  h.FilesSize = std::uint32_t(files.size());
  h.CompanySize = std::uint32_t(company.RecSize());
  h.RecordSize = std::uint32_t(employees.RecSize());
  h.HeadSize = std::uint32_t(PayRecordHead);
  h.Count = std::uint32_t(employees.LastRecord());
  QByteArray bytes(qsizetype(sizeof h + h.CommandSize + h.ClientNameSize + h.FilesSize + h.CompanySize +
                             std::size_t(h.Count) * PayRecordHead),
                   Qt::Uninitialized);
  char* at = bytes.data();
  std::memcpy(at, &h, sizeof h);
  at += sizeof h;
  for (const QByteArray& text : {name, client, files}) {
    std::memcpy(at, text.constData(), std::size_t(text.size()));
    at += text.size();
  }
  company.PeekRec(company.FirstRecord(), at, h.CompanySize);
  at += h.CompanySize;
  for (int n = employees.FirstRecord(); n <= employees.LastRecord(); ++n, at += PayRecordHead)
    employees.PeekField(n, 0, at, PayRecordHead);
  return bytes;
}

// Writes the saved employee heads and company record of the head marker, held open as held,
// back over the client's files, as the both-file put-back writes its copies: into the files the
// marker records, each opened once, and only as far as the users who may have written the
// marker could themselves (WriteFilesInPlace).
PutBackResult PutBackHeads(const QString& clientFile, const HeadMarker& marker, const HeldMarker& held,
                           QString& reason) {
  MarkerWriters writers;
  if (!held.ReadWriters(writers, reason)) return PutBackResult::Failed;
  const HeadMarkerHeader& h = marker.Header;
  const int fd = held.Descriptor();
  const std::vector<InPlaceCopy> writes = {
      {writers.Path, clientFile, marker.EmployeeWas, std::nullopt, h.RecordSize, h.Count,
       SavedRecords{fd, marker.Heads, h.Count, h.HeadSize}},
      {writers.Path, SiblingFileName(clientFile, ".C21"), marker.CompanyWas, std::nullopt, h.CompanySize, 1,
       SavedRecords{fd, marker.Company, 1, h.CompanySize}}};
  return PutBackResultOf(WriteFilesInPlace(writes, writers, reason, [&](const std::vector<int>& files) {
    if (!HeadsAreTheClients(marker, files[0], files[1])) return false;
    StopForTestAfterPutBackCheck();
    return true;
  }));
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

// Holds the client, writes the marker (markerData at markerPath; the caller has written what
// it names), runs change, waits until change has reached the disk and removes the marker.
// When change raises, puts the client back with putBack and reopens it before the error goes
// on; when that fails, the client stays closed, the marker stays for the next open and the
// error says so.
void RunUnderMarker(const QString& command, const QString& markerPath, const QByteArray& markerData,
                    const std::function<bool(const HeldMarker&, QString&)>& putBack,
                    const std::function<void()>& change) {
  const FileHold client = HoldOrRaise(ClientFileName); // also while it is closed to be put back
  HeldMarker marker;
  CreateMarker(marker, markerPath, markerData);
  QString reason;
  try {
    change();
    FrmDataModule->RSEmployee->SyncToDisk();
    FrmDataModule->RSCompany->SyncToDisk();
  } catch (const std::exception& error) {
    CloseClientFiles();
    if (!putBack(marker, reason) || !marker.Remove(reason))
      throw ECustomException(MessageOf(error) + TildeToLineBreak("~~") + command +
                             " could not be undone, and the client stays closed: " + reason +
                             TildeToLineBreak("~The client will be put back as it was before ") + command +
                             " when it is opened again.");
    FrmDataModule->ReopenClientQuietly();
    throw;
  }
  if (!marker.Remove(reason))
    throw EInOutError("Unable to delete the file " + marker.Path() + TildeToLineBreak("~") + reason);
}

// Settles the marker path that a command which died left beside clientFile (one of
// commands): putBack takes the marker apart, answering the command it names, and puts the
// client back. Then the marker goes and the user is told that the command did not finish
// and what was done about it (done, for the command).
bool RestoreFromMarker(
    const QString& clientFile, const QString& path, std::int64_t longest, const QString& commands, const QString& what,
    const std::function<QString(const QString& command)>& done,
    const std::function<PutBackResult(const QByteArray&, const HeldMarker&, const MarkerWriters&, QString& command,
                                      QString& reason)>& putBack) {
  HeldMarker held;
  if (const MarkerFound found = TakeMarker(held, path, clientFile); found != MarkerFound::Held)
    return found == MarkerFound::None;
  QByteArray bytes;
  QString command = commands, reason;
  switch (held.Read(bytes, longest, reason)) {
  case HeldMarker::ReadResult::Done:
    break;
  case HeldMarker::ReadResult::TooLong: // longer than the client can need: not its own
    return RefuseUnusableMarker(path, clientFile);
  case HeldMarker::ReadResult::Failed:
    return RefuseInterruptedClient(command, what, path, clientFile, reason);
  }
  // A marker this user could not remove once the command is finished would be finished again
  // at every open: its maker finishes it.
  MarkerWriters writers;
  if (!held.ReadWriters(writers, reason)) return RefuseInterruptedClient(command, what, path, clientFile, reason);
  if (!held.MayRemove(clientFile, reason)) return RefuseWith(reason);
  switch (putBack(bytes, held, writers, command, reason)) {
  case PutBackResult::Done:
    break;
  case PutBackResult::NotOwn:
    return RefuseUnusableMarker(path, clientFile);
  case PutBackResult::Failed:
    return RefuseInterruptedClient(command, what, path, clientFile, reason);
  case PutBackResult::Taken:
    return RefuseInterruptedClient(command, what, path, clientFile, reason, true);
  case PutBackResult::Denied:
    return RefuseDeniedFile(reason);
  case PutBackResult::Refused:
    return RefuseWith(reason);
  }
  // Told before the marker goes: a put-back killed in between is done and told again.
  ShowAppMessage(command + TildeToLineBreak(" of this client did not finish.~") + done(command), AppTitle,
                 MB_ICONWARNING);
  if (!held.Remove(reason)) return RefuseInterruptedClient(command, what, path, clientFile, reason);
  return true;
}

// Puts the client back from the head marker that a run which died left beside it.
bool RestoreHeads(const QString& clientFile) {
  return RestoreFromMarker(clientFile, HeadRestoreMarkerName(clientFile), LongestHeadMarker(clientFile),
                           "The last automatic payroll processing",
                           "employees",
                           [](const QString&) {
                             return TildeToLineBreak(QStringLiteral(
                                 "The employees have been put back as they were before it began.~Run it again."));
                           },
                           [&](const QByteArray& bytes, const HeldMarker& held, const MarkerWriters&,
                               QString& command, QString& reason) {
                             HeadMarker marker;
                             if (!ParseHeadMarker(bytes, clientFile, marker)) return PutBackResult::NotOwn;
                             command = marker.Command;
                             return PutBackHeads(clientFile, marker, held, reason);
                           });
}

// Removes the lock file of the files named name in folder that a command killed while it held
// them left, where it is the program's own for the client's files: taken and let go, it goes,
// unless a running copy holds it.
void RemoveLeftHold(const OpenFolder& folder, const QString& name, const QStringList& files) {
  if (const QString lock = folder.Through(HoldFileName(name)); IsAbsent(lock) || !LeftoverFor(lock, files)) return;
  FileHold hold;
  static_cast<void>(hold.Take(folder, name));
}

// Removes the copies beside the client that a restore point kept, once no marker names them:
// where the marker that named them recorded which files its command made (made), those very
// files alone, else what was made for the client and shuts out nobody who may use it, as
// the program's copies do (another file renamed there, such as a private client, stays). A
// copy onto them that did not finish is ended first, and where it cannot be, they stay for
// the next restore point, which finishes it. A copy that stays (it could not be removed) is
// replaced by the next restore point. The lock files that a command killed while it made
// them, or its copies in the client's Backup and Quarterly_Data folders, left go too.
void RemoveBesideCopies(const QString& clientFile, const MarkerContents* made = nullptr) {
  const QStringList copies{BesideCopyName(SiblingFileName(clientFile, ".C21")), BesideCopyName(clientFile)};
  InterruptedCopy found;
  if (QString ignored; !FinishInterruptedCopy(copies, found, ignored, ClientFiles(clientFile))) return;
  const bool recorded = made && made->CompanyCopy == copies[0] && made->EmployeeCopy == copies[1] &&
                        made->CompanyCopyWas && made->EmployeeCopyWas;
  const QStringList files = ClientFiles(clientFile);
  OpenFolder clientFolder;
  const bool folderHeld = clientFolder.Open(QFileInfo(clientFile).absolutePath());
  for (const auto& [copy, was, file] :
       {std::tuple{copies[0], recorded ? made->CompanyCopyWas : std::nullopt, files[1]},
        std::tuple{copies[1], recorded ? made->EmployeeCopyWas : std::nullopt, files[0]}}) {
    if (recorded) static_cast<void>(RemoveIfStill(copy, was));
    else if (LeftoverFor(copy, QStringList{file} << files)) DeleteFileIfExists(copy);
    if (folderHeld) RemoveLeftHold(clientFolder, QFileInfo(copy).fileName(), files);
  }
  // So too the lock files of the copies a posting or a quarter closing holds in its folders,
  // reached as those commands reach them: below the client's folder, no link followed.
  const QString name = EmployeeNameOf(clientFile);
  const auto below = [&](const QString& folder) {
    OpenFolder opened;
    if (folderHeld) static_cast<void>(opened.OpenBelow(clientFolder, QFileInfo(QDir::cleanPath(folder)).fileName()));
    return opened;
  };
  if (const OpenFolder backup = below(BackupFolderOf(clientFile)); backup.IsOpen())
    RemoveLeftHold(backup, name, files);
  if (const OpenFolder quarterly = below(QuarterlyFolderOf(clientFile)); quarterly.IsOpen())
    for (int quarter = 1; quarter <= 4; ++quarter) RemoveLeftHold(quarterly, QuarterMarkedName(name, quarter), files);
}

// The marker's record of the files of the open client (through its record sets, where they
// are open) and of the copies: which they are now, or, for copies just made, made. Raises when
// one cannot be seen.
void RecordFiles(MarkerContents& contents, const std::vector<FileIdentity>& made = {}) {
  if (made.size() == 2) {
    contents.CompanyCopyWas = made[0];
    contents.EmployeeCopyWas = made[1];
  }
  const QString marker = RestoreMarkerName(ClientFileName);
  contents.CompanyWas = IdentityOfClientFile(*FrmDataModule->RSCompany, CompanyFileName, marker);
  contents.EmployeeWas = IdentityOfClientFile(*FrmDataModule->RSEmployee, ClientFileName, marker);
  for (auto [file, was] : {std::pair{contents.CompanyCopy, &contents.CompanyCopyWas},
                           std::pair{contents.EmployeeCopy, &contents.EmployeeCopyWas}})
    if (!*was && !(*was = FileIdentityAt(file)))
      throw EInOutError("Unable to write the file " + RestoreMarkerName(ClientFileName) + TildeToLineBreak("~") +
                        FileRefusalText(file, FileNeed::Read, errno));
}

// The marker's text for contents, its copies named bare, once the copies are on the disk;
// false with the reason when they cannot be synced.
bool MarkerOnDisk(const MarkerContents& contents, QByteArray& text, QString& reason) {
  // The copies must be on the disk before the marker that names them.
  if (!SyncFolder(QFileInfo(contents.CompanyCopy).absolutePath(), reason) ||
      !SyncFolder(QFileInfo(contents.EmployeeCopy).absolutePath(), reason))
    return false;
  MarkerContents named = contents;
  named.CompanyCopy = QFileInfo(contents.CompanyCopy).fileName();
  named.EmployeeCopy = QFileInfo(contents.EmployeeCopy).fileName();
  text = MarkerText(named);
  return true;
}

// Runs change under a restore point whose copies contents names, as RunWithRestorePoint does,
// and records with the files of the client and the copies (RecordFiles).
void RunUnderCopies(const MarkerContents& contents, const std::function<void()>& change) {
  const QString clientFile = ClientFileName;
  QByteArray text;
  if (QString reason; !MarkerOnDisk(contents, text, reason)) throw EInOutError(reason);
  RunUnderMarker(contents.Command, RestoreMarkerName(clientFile), text,
                 [&](const HeldMarker& marker, QString& why) {
                   MarkerWriters writers;
                   if (!marker.ReadWriters(writers, why)) return false;
                   const PutBackResult result = PutBack(clientFile, contents, writers, why);
                   why = PutBackReason(result, why);
                   return result == PutBackResult::Done;
                 },
                 change);
}

// Puts both files of the client back from the copies named by the marker that a posting or
// quarter closing which died left beside it.
bool RestoreBothFiles(const QString& clientFile) {
  MarkerContents contents;
  const bool settled = RestoreFromMarker(clientFile, RestoreMarkerName(clientFile), LongestCopyMarker,
                           "The last posting or quarter closing", "files",
                           [](const QString& command) {
                             return command == QLatin1String(RestoreCommand)
                                        ? QStringLiteral("It has now been completed: both client files hold the "
                                                         "backup it was restoring.")
                                        : QStringLiteral(
                                              "Both client files have been put back as they were before it began.");
                           },
                           [&](const QByteArray& bytes, const HeldMarker&, const MarkerWriters& writers,
                               QString& command, QString& reason) {
                             if (!ParseMarker(bytes, clientFile, contents)) return PutBackResult::NotOwn;
                             command = contents.Command;
                             return PutBack(clientFile, contents, writers, reason);
                           });
  // Copies beside the client serve only the marker that names them.
  if (settled) RemoveBesideCopies(clientFile, &contents);
  return settled;
}

// Finishes a copy onto the client's files that this user began and that died part-way (a
// new client's, or a put-back or restore of an earlier version of the program), telling the
// user what the files were left as.
bool FinishClientCopy(const QString& clientFile) {
  const QStringList pair = ClientFiles(clientFile);
  InterruptedCopy found;
  QString reason;
  if (FinishInterruptedCopy(pair, found, reason, {}, JournalMakers::ThisUser)) {
    if (found != InterruptedCopy::None) ShowAppMessage(InterruptedCopyText(pair, found), AppTitle, MB_ICONWARNING);
    return true;
  }
  if (found == InterruptedCopy::InUse) return RefuseClientInUse(clientFile);
  if (found == InterruptedCopy::Refused) return RefuseUnusableMarker(reason, clientFile);
  if (found == InterruptedCopy::Denied) return RefuseDeniedFile(reason);
  if (found == InterruptedCopy::Untrusted) return RefuseWith(reason);
  const auto journal = std::find_if(pair.begin(), pair.end(), [](const QString& file) {
    return MarkerLeft(CopyJournalName(file));
  });
  ShowAppMessage(TildeToLineBreak("Copying onto the files of this client did not finish, and it could not be finished "
                                  "now:~") +
                     reason + TildeToLineBreak("~~The client cannot be opened until it is. ") +
                     ClosedClientWayOut(CopyJournalName(journal == pair.end() ? clientFile : *journal), clientFile),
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

QString BesideCopyName(const QString& clientFile) { return clientFile + ".qxsaved"; }

void RefuseForeignWorkingFilesOrRaise() {
  const QStringList files = ClientFiles(ClientFileName);
  std::vector<FileCopy> beside;
  QStringList foreign = NotLeftoversFor({UnfinishedMarkerName(RestoreMarkerName(ClientFileName))}, files);
  for (const QString& file : files) {
    beside.push_back({file, BesideCopyName(file)});
    foreign << NotLeftoversFor({BesideCopyName(file)}, QStringList{file} << files);
  }
  for (const QString& left : ForeignLeftovers(beside))
    if (!foreign.contains(left)) foreign << left;
  CopyOrRaise([&](QString& reason) {
    if (!foreign.isEmpty()) reason = ForeignWorkingFilesText(foreign);
    return foreign.isEmpty();
  });
}

void RefuseFilesPutAtClientNamesOrRaise() {
  const TFrmDataModule& dm = *FrmDataModule;
  CopyOrRaise([&](QString& reason) {
    for (const auto& [set, file] : {std::pair{dm.RSCompany, CompanyFileName}, std::pair{dm.RSEmployee, ClientFileName}})
      if (set->Active() && !(reason = NotTheOpenFileText(file, set->Descriptor())).isEmpty()) return false;
    return true;
  });
}

void RunWithRestorePoint(const QString& command, const QString& companyCopy, const QString& employeeCopy,
                         const std::function<void()>& change) {
  RefuseForeignWorkingFilesOrRaise();
  const QString clientFile = ClientFileName;
  // Copies that some user who may change the client may not read could not be put back for
  // a marker that user may write: copies beside the client carry its access.
  const bool beside = OthersMayRenameIn(QFileInfo(companyCopy).absolutePath(), clientFile) ||
                      !CopyServesClient(companyCopy, CompanyFileName) || !CopyServesClient(employeeCopy, clientFile);
  std::vector<FileIdentity> made;
  if (beside) {
    // The copies just taken are what the client's files hold now: so are these.
    FrmDataModule->RSEmployee->SyncToDisk();
    FrmDataModule->RSCompany->SyncToDisk();
    CopyFilesOrRaise({{CompanyFileName, BesideCopyName(CompanyFileName)}, {clientFile, BesideCopyName(clientFile)}},
                     CopyKind::Copy, &made);
  }
  MarkerContents contents = beside ? MarkerContents{command, BesideCopyName(CompanyFileName), BesideCopyName(clientFile)}
                                   : MarkerContents{command, companyCopy, employeeCopy};
  RecordFiles(contents, made);
  RunUnderCopies(contents, change);
  if (beside) RemoveBesideCopies(clientFile, &contents);
}

void RestoreClientFrom(const QString& folder) {
  RefuseForeignWorkingFilesOrRaise();
  const QString clientFile = ClientFileName;
  MarkerContents contents{RestoreCommand, BesideCopyName(CompanyFileName), BesideCopyName(clientFile)};
  // The copies beside the client are its own working files: they get its access, whatever
  // the backup's.
  ClientAccess company, employees;
  CopyOrRaise([&](QString& reason) {
    for (auto [file, access] : {std::pair{CompanyFileName, &company}, std::pair{clientFile, &employees}})
      if (!ReadClientAccess(file, true, *access)) {
        reason = FileRefusalText(file, FileNeed::Read, errno);
        return false;
      }
    return true;
  });
  const QString companyBackup = folder + CompanyNameOf(clientFile), employeeBackup = folder + EmployeeNameOf(clientFile);
  CopyOrRaise([&](QString& reason) {
    reason = "The source and the destination are the same file.";
    return !IsSameFile(companyBackup, CompanyFileName) && !IsSameFile(employeeBackup, clientFile);
  });
  std::vector<FileIdentity> made;
  CopyFilesOrRaise({{employeeBackup, contents.EmployeeCopy, employees}, {companyBackup, contents.CompanyCopy, company}},
                   CopyKind::Copy, &made);
  // What the put-back reads is the very copies made here, whatever another user renames.
  RecordFiles(contents, {made[1], made[0]});
  HeldMarker marker;
  CopyOrRaise([&](QString& reason) {
    QByteArray text;
    if (!MarkerOnDisk(contents, text, reason) ||
        !marker.Create(RestoreMarkerName(clientFile), text, {employees}, ClientFiles(clientFile), reason))
      return false;
    MarkerWriters writers;
    PutBackResult result = PutBackResult::Refused;
    if (marker.ReadWriters(writers, reason)) result = PutBack(clientFile, contents, writers, reason);
    reason = PutBackReason(result, reason);
    // Where nothing of the client was written, nothing is left to finish: the client is as
    // it was. Where the copy failed part-way, the marker stays and the next open ends it.
    if (result != PutBackResult::Done && result != PutBackResult::Failed && result != PutBackResult::Taken) {
      QString ignored; // the refusal is the one reported
      if (marker.Remove(ignored)) RemoveBesideCopies(clientFile, &contents);
    }
    return result == PutBackResult::Done && marker.Remove(reason);
  });
  RemoveBesideCopies(clientFile, &contents);
}

void RunWithHeadRestorePoint(const QString& command, const std::function<void()>& change) {
  const QString clientFile = ClientFileName;
  const QByteArray saved = HeadMarkerOfOpenClient(command);
  RunUnderMarker(command, HeadRestoreMarkerName(clientFile), saved, [&](const HeldMarker& held, QString& why) {
    HeadMarker parsed;
    return ParseHeadMarker(saved, clientFile, parsed) &&
           PutBackHeads(clientFile, parsed, held, why) == PutBackResult::Done;
  }, change);
}

bool RestoreInterruptedClient(const QString& clientFile) {
  // What a command left is taken only where no other user's link or other entry stands at a
  // name that the put-back or the command uses: that is named first, and nothing is changed.
  if (!LeftBesideClient(clientFile).isEmpty())
    if (const QString taken = OthersEntryAtCommandNames(clientFile); !taken.isEmpty()) return RefuseWith(taken);
  return RestoreHeads(clientFile) && RestoreBothFiles(clientFile) && FinishClientCopy(clientFile);
}

namespace {

// Whether the client's copies in its Backup folder are there and each gives nobody a right
// over the client's file of its kind (or, where that is missing, over the other one). A copy
// by hand follows a link at either end: a Backup folder that is a link, or a client's name
// that holds anything but a plain file, vouches for nothing.
bool BackupCopiesVouched(const QString& clientFile) {
  const QString backup = BackupFolderOf(clientFile);
  const QStringList files = ClientFiles(clientFile);
  const QFileInfo folder(QDir::cleanPath(backup));
  return folder.isDir() && !folder.isSymLink() && std::all_of(files.begin(), files.end(), [&](const QString& file) {
    const QString copy = backup + QFileInfo(file).fileName();
    const QString other = files[file == files[0] ? 1 : 0];
    const QString like = IsAbsent(file) ? other : file;
    return IsPlainFile(copy) && IsPlainFile(like) && GivesNobodyARight(copy, like);
  });
}

} // namespace

QString CopyClientBackText(const QString& clientFile) {
  const QString folder = QFileInfo(clientFile).absolutePath();
  const QString company = CompanyNameOf(clientFile), employees = EmployeeNameOf(clientFile);
  const QString backup = BackupFolderOf(clientFile);
  if (BackupCopiesVouched(clientFile))
    return "Copy " + backup + company + " and " + backup + employees +
           ", the client as it was before its last posting, into " + folder;
  return "Copy the client's files " + company + " and " + employees + " from a backup of it into " + folder;
}

QString ClosedClientWayOut(const QString& marker, const QString& clientFile) {
  if (!BackupCopiesVouched(clientFile)) return MoveMarkerWayOut(marker);
  return CopyClientBackText(clientFile) + ", then move " + marker + " to another folder; or move " + marker +
         " alone to another folder to use the client's files as they are.";
}

QStringList LeftBesideClient(const QString& clientFile) {
  QStringList names;
  for (const QString& marker : {HeadRestoreMarkerName(clientFile), RestoreMarkerName(clientFile)})
    names << marker << UnfinishedMarkerName(marker);
  for (const QString& file : ClientFiles(clientFile)) names << BesideCopyName(file) << CopyLeftoverNames(file);
  QStringList found;
  for (const QString& name : names)
    if (!IsAbsent(name)) found << name;
  return found;
}

bool ClientLeftBeside(const QString& clientFile) {
  // A marker's or journal's working name alone is left by a command that died before it
  // changed anything.
  QStringList working;
  for (const QString& marker : MarkersOf(clientFile)) working << UnfinishedMarkerName(marker);
  const QStringList left = LeftBesideClient(clientFile);
  return std::any_of(left.begin(), left.end(), [&](const QString& name) { return !working.contains(name); });
}

QString UnsettledClientText(const QString& clientFile) {
  const QStringList markers = MarkersOf(clientFile);
  if (std::none_of(markers.begin(), markers.end(), MarkerLeft)) return {};
  QStringList owners;
  const QStringList left = LeftBesideClient(clientFile);
  const QString named = NamedWithOwners(left, owners); // before owners is used below
  const bool one = left.size() == 1;
  owners.removeAll(UserName(FileSystemUser()));
  return named + (one ? " lies" : " lie") + " beside " + clientFile + ", left by a command on the client there "
         "that did not finish. A client written at that name would be taken for the one that command left, so "
         "nothing has been written. " +
         (owners.isEmpty() ? QStringLiteral("Open ") : "Ask " + JoinedWith(owners, "or") + " to open ") + clientFile +
         " in the program, which finishes that command, or choose another name, then try again.";
}

bool ChangedByAnotherCopy(const QString& clientFile, bool held) {
  const QStringList markers = MarkersOf(clientFile);
  if (std::none_of(markers.begin(), markers.end(), MarkerLeft)) return false;
  if (const QStringList untrusted = NotMadeForClient(markers, clientFile); !untrusted.isEmpty())
    return !RefuseWith(UntrustedText(untrusted, clientFile));
  // Where no running copy is known to hold the client, a marker this user may not open may
  // be a command's that died: the user who made it can finish it.
  if (!held)
    for (const QString& marker : markers)
      if (const QString denied = DeniedMarker(marker); !denied.isEmpty()) return !RefuseDeniedFile(denied);
  return !RefuseClientInUse(clientFile);
}

} // namespace qx
