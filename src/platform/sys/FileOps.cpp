#include "platform/sys/FileOps.h"

#include "platform/sys/ClientAccess.h"
#include "platform/sys/FileDescriptor.h"
#include "platform/sys/FilePermissions.h"
#include "platform/sys/FilePin.h"
#include "platform/sys/SharedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

bool RenameFile(const QString& from, const QString& to) {
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) return false;
  FileStepTaken();
  return true;
}

bool RemoveFile(const QString& path) {
  if (::unlink(QFile::encodeName(path).constData()) != 0) return false;
  FileStepTaken();
  return true;
}

// What a copy made: the new file's status and identity.
struct MadeCopy {
  struct stat Status {};
  std::optional<FileIdentity> Identity;
};

// What lies at a path, links not followed. Plain is a regular file of one link; a file
// that another name also leads to (a hard link from another folder) is Other, as are a
// link, a folder, a device and a pipe: nothing the program reads, renames or removes may
// reach beyond the name it was given.
enum class PathKind { Absent, Plain, Other };

PathKind KindOf(const struct stat& st) { return IsPlain(st) ? PathKind::Plain : PathKind::Other; }

// What stands at path, with st what this look found there (zeroed where nothing could be
// looked at), so that a refusal tells of that very file.
PathKind KindOf(const QString& path, struct stat& st) {
  if (::lstat(QFile::encodeName(path).constData(), &st) == 0) return KindOf(st);
  const bool absent = errno == ENOENT;
  st = {};
  return absent ? PathKind::Absent : PathKind::Other;
}

PathKind KindOf(const QString& path) {
  struct stat st {};
  return KindOf(path, st);
}

// What stood at a path when a copy looked: nothing, or which file, and whose. The copy
// replaces, and puts in place, only what it saw.
struct Seen {
  bool There = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  uid_t Owner = 0;
};

Seen SeenIn(const struct stat& st) { return {true, st.st_dev, st.st_ino, st.st_uid}; }

Seen SeenAt(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? SeenIn(st) : Seen{};
}

// Whether path still holds what seen saw there (nothing, or the same file).
bool StillAsSeen(const Seen& seen, const QString& path) {
  const Seen now = SeenAt(path);
  return now.There == seen.There && now.Device == seen.Device && now.Inode == seen.Inode;
}

// OpenPlain with a new file made for this user alone; on failure returns -1 with the reason,
// which names the file.
int OpenPlainFile(const QString& path, int flags, struct stat& st, QString& error) {
  st = {}; // what a refused open found there, if anything
  const PlainFileOpen opened = OpenPlain(path, flags, 0600, st);
  if (opened.Fd >= 0) return opened.Fd;
  const FileNeed need = flags & O_CREAT                     ? FileNeed::Make
                        : (flags & O_ACCMODE) == O_RDONLY ? FileNeed::Read
                                                          : FileNeed::Write;
  error = opened.NotPlain ? NotPlainFileText(path, st) : FileRefusalText(path, need, opened.Error);
  return -1;
}

QString OthersFileText(const QString& path, const QString& why);
QString OthersFilesInTheWay(const QStringList& paths);
// Why a command cannot go on when the file at path, which (which) it was about to put in place
// or replace, was removed, moved or replaced by another user or program meanwhile.
QString TakenMeanwhileText(const QString& path, const QString& which);

// Holds an existing target, denying writes, until it has been replaced. A process that
// holds it for writing with writes denied (a running copy working on that client) refuses
// the hold, as it refuses every writer; while held, no such process can take the file
// before it is replaced. A missing target needs no hold; one that is not a plain file is
// refused. The target is opened as a plain file (no link followed), and judged by that open.
bool HoldTarget(SharedFile& hold, const QString& target, QString& error) {
  const FileStatus status =
      hold.Open(target, FileAccess::Read, FileSharing::DenyWrite, FileCreation::OpenExisting, FileKind::Plain);
  if (status || status.Result == FileResult::Missing) return true;
  error = status.Reason;
  if (status.Result != FileResult::Failed || FoundNotPlain(status)) return false;
  // Another user's file that this user may not open can only be asked away: whether a
  // running copy works on it cannot be told.
  if (IsPermissionError(status.Error))
    error = OthersFileText(target, "this user may not open it (" + SystemErrorText(status.Error) + ")");
  if (error.isEmpty() || !IsPermissionError(status.Error)) error = FileRefusalText(target, FileNeed::Read, status.Error);
  return false;
}

QString UnfinishedName(const QString& marker) { return marker + ".part"; }

// The names a replacement gives the files beside a target: its new copy, the new copy
// while it is being written, and the target kept aside until the new one is in place.
QString Staged(const QString& target) { return target + ".qxnew"; }
QString Partial(const QString& target) { return target + ".qxcopy"; }
QString Kept(const QString& target) { return target + ".qxold"; }
QString JournalOf(const QString& target) { return target + ".qxreplace"; }

// One line of a replacement's journal: a target, and whether it existed before.
struct JournalEntry {
  QString Target; // the whole path: the journal's folder and the name it records
  bool HadTarget = false;
  // The new copy that the running copy made, not recorded in the journal: a finish in another
  // run cannot tell it.
  std::optional<FileIdentity> Made = std::nullopt;
};

// Which way a replacement goes: decided once, and recorded before a target is touched.
enum class Direction : char { Undecided = '?', Complete = 'C', Undo = 'U' };

struct Journal {
  Direction Way = Direction::Undecided;
  std::vector<JournalEntry> Entries;
  bool Running = false; // settled by the copy that wrote it, which knows what it made
};

// The journal's text: its direction, a line for each target ("1 " when it existed, then its
// bare name) and a closing line, so that one cut short is known.
//   direction ?
//   1 ACME.P21
//   1 ACME.C21
//   end
constexpr char DirectionLine[] = "direction ";
constexpr std::int64_t DirectionAt = sizeof DirectionLine - 1; // the direction's byte
constexpr char JournalEnd[] = "end";
constexpr std::int64_t LongestJournal = 64 * 1024;

QByteArray JournalText(const Journal& journal) {
  QByteArray text = DirectionLine + QByteArray(1, char(journal.Way)) + '\n';
  for (const JournalEntry& e : journal.Entries)
    text += (e.HadTarget ? "1 " : "0 ") + QFileInfo(e.Target).fileName().toUtf8() + '\n';
  return text + JournalEnd + '\n';
}

// The path of name in folder when it is one of files; empty when name has a folder part or
// is none of them.
QString AllowedPath(const QString& folder, const QString& name, const QStringList& files) {
  if (name.isEmpty() || name.contains('/') || name.contains(QChar(0)) || name == "." || name == "..") return {};
  const QString path = QDir::cleanPath(folder + '/' + name);
  for (const QString& file : files)
    if (QDir::cleanPath(QFileInfo(file).absoluteFilePath()) == path) return path;
  return {};
}

// Takes a journal apart; false when it is not one whole journal whose targets are all among
// files, each once, in the journal's own folder.
bool ParseJournal(const QByteArray& text, const QString& folder, const QStringList& files, Journal& journal) {
  QList<QByteArray> lines = text.split('\n');
  if (lines.size() < 4 || !lines.back().isEmpty() || lines[lines.size() - 2] != JournalEnd) return false;
  const QByteArray& first = lines.front();
  if (first.size() != DirectionAt + 1 || !first.startsWith(DirectionLine)) return false;
  journal.Way = Direction(first.back());
  if (journal.Way != Direction::Undecided && journal.Way != Direction::Complete && journal.Way != Direction::Undo)
    return false;
  for (const QByteArray& line : lines.mid(1, lines.size() - 3)) {
    if (line.size() < 3 || (line[0] != '0' && line[0] != '1') || line[1] != ' ') return false;
    const QString target = AllowedPath(folder, QString::fromUtf8(line.mid(2)), files);
    if (target.isEmpty() || std::any_of(journal.Entries.begin(), journal.Entries.end(),
                                        [&](const JournalEntry& e) { return e.Target == target; }))
      return false;
    journal.Entries.push_back({target, line[0] == '1'});
  }
  return true;
}

bool Present(const QString& path) { return KindOf(path) == PathKind::Plain; }

// What a copy onto file leaves beside it for a finish to act on: its journal, the new copy and
// its working name, and the old file kept aside. (A journal's working name is only ever
// removed, unread.)
QStringList LeftBeside(const QString& file) { return {JournalOf(file), Staged(file), Partial(Staged(file)), Kept(file)}; }

// Where a journal lies beside any of files, whatever lies beside them that was not made for
// them (or, where they are missing, for the related files), or, for JournalMakers::ThisUser,
// that another user made: finishing the copy would move or remove it.
QStringList UntrustedLeftovers(const QStringList& files, const QStringList& related, JournalMakers makers) {
  QStringList untrusted;
  if (std::none_of(files.begin(), files.end(), [](const QString& file) {
        return !IsAbsent(JournalOf(file)) || !IsAbsent(UnfinishedName(JournalOf(file)));
      }))
    return untrusted;
  for (const QString& file : files) {
    if (makers == JournalMakers::Trusted) {
      untrusted << NotMadeFor(LeftBeside(file), file, files + related);
      continue;
    }
    const QStringList left = LeftBeside(file) << UnfinishedName(JournalOf(file));
    for (const QString& path : left) {
      struct stat st {};
      if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid != FileSystemUser()) untrusted << path;
    }
  }
  return untrusted;
}

// True when the files beside the target are plain files (no link is followed) in a state
// that a copy going the journal's way can have left them in, so that settling renames and
// removes only what the copy itself made. A copy swaps a target in two renames (the target
// aside, then the new copy into its name), so each state below has one meaning; it keeps
// no file aside for a target that did not exist.
bool Settleable(const JournalEntry& e, Direction way) {
  const QString& t = e.Target;
  for (const QString& path : {t, Kept(t), Staged(t), Partial(Staged(t))})
    if (KindOf(path) == PathKind::Other) return false;
  const bool target = Present(t), kept = Present(Kept(t)), staged = Present(Staged(t));
  switch (way) {
  case Direction::Undecided:
  case Direction::Undo: // no target has been touched: each is as it was
    return target == e.HadTarget && !kept;
  case Direction::Complete: // every new copy is whole, waiting or in place
    if (!e.HadTarget) return !kept && staged != target;
    return staged ? target != kept : target;
  }
  return false;
}

// Takes each target the journal's way, one repeatable step at a time: completing puts
// each new copy in its target's place, setting the old target aside first, and then the
// kept old targets go; undoing leaves every target as it is and removes the new copies.
bool SettleTargets(const Journal& journal, QString& error) {
  const bool complete = journal.Way == Direction::Complete;
  for (const JournalEntry& e : journal.Entries) {
    const QString& t = e.Target;
    if (!complete || !Present(Staged(t))) continue;
    const bool setAside = !e.HadTarget || !Present(t) || RenameFile(t, Kept(t));
    if (!setAside || !RenameFile(Staged(t), t)) {
      const int cause = errno;
      const QString& blocked = setAside ? t : Kept(t);
      error = "Unable to replace " + t + ". " +
              (cause == EISDIR ? NotPlainFileText(blocked) : InTheWayText(blocked, FileNeed::Write, cause));
      return false;
    }
  }
  for (const JournalEntry& e : journal.Entries) {
    // The running copy removes only the new copies it made (its working files it removed
    // itself): a file another user put at their names stays.
    if (journal.Running && !complete) {
      static_cast<void>(RemoveIfStill(Staged(e.Target), e.Made));
      continue;
    }
    const QStringList leftovers{Partial(Staged(e.Target)), complete ? Kept(e.Target) : Staged(e.Target)};
    for (const QString& leftover : leftovers)
      if (Present(leftover) && !RemoveLeftover(leftover, error)) return false;
  }
  return true;
}

// Settles the targets of the journal held by marker, and once they and their folder are on
// the disk, removes the journal.
bool Settle(Journal& journal, HeldMarker& marker, QString& error) {
  if (journal.Way == Direction::Undecided) {
    // Nothing was swapped in: undoing removes only the copies.
    if (!marker.WriteByte(DirectionAt, char(Direction::Undo), error)) return false;
    journal.Way = Direction::Undo;
  }
  return SettleTargets(journal, error) && SyncFolder(QFileInfo(marker.Path()).absolutePath(), error) &&
         marker.Remove(error);
}

// What a journal (or its working name) at path that could not be taken (status) is: what the
// open found no plain file, which no copy left there (the reason names it as the open found
// it), one that a running copy holds, one this user may not open, or not a plain file; None
// for any other failure. Error names it where found is Refused, InUse or Denied; otherwise it
// is the reason.
InterruptedCopy Untaken(const FileStatus& status, const QString& path, QString& error) {
  InterruptedCopy found = InterruptedCopy::None;
  if (FoundNotPlain(status)) found = InterruptedCopy::Untrusted;
  else if (!IsPlainFile(path)) found = InterruptedCopy::Refused;
  else if (status.Result == FileResult::InUse) found = InterruptedCopy::InUse;
  else if (IsPermissionError(status.Error)) found = InterruptedCopy::Denied;
  error = found == InterruptedCopy::None || found == InterruptedCopy::Untrusted ? status.Reason : path;
  return found;
}

// Finishes the copy whose journal lies at path, found beside one of files.
bool FinishJournal(const QString& path, const QStringList& files, InterruptedCopy& found, QString& error) {
  if (IsAbsent(path)) return true;
  HeldMarker marker;
  if (const FileStatus status = marker.Take(path); !status) {
    if (status.Result == FileResult::Missing) return true; // finished meanwhile
    found = Untaken(status, path, error);
    return false;
  }
  QByteArray text;
  const HeldMarker::ReadResult read = marker.Read(text, LongestJournal, error);
  if (read == HeldMarker::ReadResult::Failed) return false;
  Journal journal;
  if (read == HeldMarker::ReadResult::TooLong || !ParseJournal(text, QFileInfo(path).absolutePath(), files, journal) ||
      !std::all_of(journal.Entries.begin(), journal.Entries.end(),
                   [&](const JournalEntry& e) { return Settleable(e, journal.Way); })) {
    found = InterruptedCopy::Refused;
    error = path;
    return false;
  }
  if (!Settle(journal, marker, error)) return false;
  found = journal.Way == Direction::Complete ? InterruptedCopy::Completed : InterruptedCopy::Undone;
  return true;
}

// Before a copy writes its journal: adds to strays what a copy onto target made without one
// (an earlier version's leftovers, or a copy made by hand), for removal: new copies, and a
// kept old target once the target is in place. False, with the reason, when one must stay:
// a kept file whose target is missing may be the only copy of it (unless another user made
// it: then it is no copy of the copy's files, files), and one that is not a plain file was
// not made by a copy.
bool FindStrayCopies(const QString& target, const QStringList& files, QStringList& strays, QString& error) {
  if (!Present(target) && Present(Kept(target)) && NotMadeFor({Kept(target)}, target, files).isEmpty()) {
    error = "The file " + Kept(target) + " was kept by an earlier copy onto " + target +
            " that did not finish, and that file is missing. Rename " + Kept(target) + " to " +
            QFileInfo(target).fileName() + ", or move it to another folder, to go on.";
    return false;
  }
  for (const QString& stray : {Staged(target), Partial(Staged(target)), Kept(target)}) {
    struct stat st {};
    switch (KindOf(stray, st)) {
    case PathKind::Absent:
      break;
    case PathKind::Other:
      error = NotPlainFileText(stray, st);
      return false;
    case PathKind::Plain:
      strays << stray;
      break;
    }
  }
  return true;
}

} // namespace

void FileStepTaken() {
  static const int killAfter = qEnvironmentVariableIntValue("QX_TEST_KILL_AFTER_FILE_STEP");
  static const int stopAfter = qEnvironmentVariableIntValue("QX_TEST_STOP_AFTER_FILE_STEP");
  static int taken = 0;
  if (killAfter <= 0 && stopAfter <= 0) return;
  ++taken;
  if (taken == killAfter) ::raise(SIGKILL);
  if (taken == stopAfter) ::raise(SIGSTOP);
}

namespace {

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// What the user calls what is at path (a link not followed): a folder, or else a file.
QString KindName(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) ? QStringLiteral("folder")
                                                                                       : QStringLiteral("file");
}


// The paths, each a file or a folder, as "the file a", "the files a and b", "the file a and
// the folder b".
QString NamedWithKinds(const QStringList& paths) {
  QStringList kinds, named;
  for (const QString& path : paths) {
    kinds << KindName(path);
    named << "the " + kinds.back() + " " + path;
  }
  if (paths.size() == 1 || kinds.count(kinds.front()) != kinds.size()) return JoinedWith(named, "and");
  return "the " + kinds.front() + "s " + JoinedWith(paths, "and");
}


// Why the file at path of another user, which stands where a command writes and cannot be
// removed for the reason why, keeps the command from going on, and what to do; empty when
// nobody else owns it (the reason is then this user's own).
QString OthersFileText(const QString& path, const QString& why) {
  uid_t owner = 0;
  if (!OwnerOf(path, owner) || owner == FileSystemUser()) return {};
  const QString user = UserName(owner);
  return "The " + KindName(path) + " " + path + " of " + user + " stands where this command writes, and " + why +
         ": nothing has been written into it, and the command cannot go on. Ask " + user +
         " to remove it, then try again.";
}

// The error that removing or renaming the file at path would meet, as far as the
// permissions of its folder tell (write and search, and the sticky bit, which keeps an
// ordinary user to the files it owns in a folder it does not own); 0 when it may, or when
// nothing or a folder is there.
int RemoveError(const QString& path) {
  struct stat st {}, folder {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  const QByteArray dir = QFile::encodeName(FolderOf(path));
  if (::faccessat(AT_FDCWD, dir.constData(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  if (::stat(dir.constData(), &folder) != 0) return errno;
  const uid_t user = FileSystemUser();
  return folder.st_mode & S_ISVTX && user != 0 && st.st_uid != user && folder.st_uid != user ? EPERM : 0;
}

constexpr int WorkingFileAttempts = 4;

} // namespace

int MakeWorkingFile(const QString& path, const WrittenAccess& access, QString& error) {
  for (int attempt = 0; attempt < WorkingFileAttempts; ++attempt) {
    const int fd = MakeFileWithAccess(path, access);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      error = FileRefusalText(path, FileNeed::Make, errno);
      return -1;
    }
    if (!RemoveLeftover(path, error)) return -1;
  }
  error = OthersFileText(path, "it is made again each time it is removed");
  if (error.isEmpty()) error = FileRefusalText(path, FileNeed::Make, EEXIST);
  return -1;
}

bool RemoveLeftover(const QString& path, QString& error) {
  if (::unlink(QFile::encodeName(path).constData()) == 0) {
    FileStepTaken();
    return true;
  }
  if (errno == ENOENT) return true;
  error = errno == EISDIR ? NotPlainFileText(path) : InTheWayText(path, FileNeed::Make, errno);
  return false;
}

namespace {

// Where other users' files stand at paths, where a command writes, that this user may not
// remove: why the command cannot go on, naming each with its owner in one text; empty when
// there are none.
QString OthersFilesInTheWay(const QStringList& paths) {
  QStringList blocked, owners;
  int error = 0;
  for (const QString& path : paths) {
    uid_t owner = 0;
    const int refused = RemoveError(path);
    if (!IsPermissionError(refused) || !OwnerOf(path, owner) || owner == FileSystemUser()) continue;
    blocked << path;
    error = refused;
  }
  if (blocked.size() <= 1) return blocked.isEmpty() ? QString() : InTheWayText(blocked.front(), FileNeed::Write, error);
  const QString named = NamedWithOwners(blocked, owners);
  return named + " stand where this command writes, and this user may not remove them (" +
         SystemErrorText(error) + "): nothing has been written into them, and the command cannot go on. Ask " +
         JoinedWith(owners, "or") + " to remove them, then try again.";
}

} // namespace

QString InTheWayText(const QString& path, FileNeed need, int error) {
  const QString text = IsPermissionError(error)
                           ? OthersFileText(path, "this user may not remove it (" + SystemErrorText(error) + ")")
                           : QString();
  return text.isEmpty() ? FileRefusalText(path, need, error) : text;
}

namespace {

// Where the client file at path is now: there, or while a copy onto it that did not finish
// keeps it aside, in the file kept for it.
QString ClientFileNow(const QString& path) { return IsAbsent(path) && Present(Kept(path)) ? Kept(path) : path; }

} // namespace

bool ReadClientFileAccess(const QString& path, bool followLink, ClientAccess& access) {
  return ReadClientAccess(ClientFileNow(path), followLink, access);
}

bool MayChangeClient(uid_t uid, const QString& path, bool followLink) {
  ClientAccess access;
  return ReadClientFileAccess(path, followLink, access) && access.MayChange(uid);
}

bool MadeForTheFile(uid_t maker, const QString& file, const QStringList& files) {
  const uid_t user = FileSystemUser();
  if (maker == user && user != 0) return true;
  // What the maker leaves beside the file gives them no power over it that they lack. No link
  // is followed. A file that is missing is judged by the others, never by what lies beside
  // it: a file kept for it is among what is judged.
  if (!IsAbsent(file)) return MayChangeClient(maker, file, false);
  return std::any_of(files.begin(), files.end(),
                     [&](const QString& other) { return !IsAbsent(other) && MayChangeClient(maker, other, false); });
}

QStringList NotMadeFor(const QStringList& paths, const QString& file, const QStringList& files) {
  QStringList found;
  for (const QString& path : paths) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !MadeForTheFile(st.st_uid, file, files))
      found << path;
  }
  return found;
}

bool LeftoverFor(const QString& path, const QStringList& files) {
  const auto file = std::find_if(files.begin(), files.end(), [](const QString& f) { return !IsAbsent(f); });
  struct stat st {};
  // An empty file holds nothing to lose: a command killed right after it made a working file,
  // before giving it the client's access, leaves one that only its maker may read.
  return file != files.end() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 &&
         MadeForTheFile(st.st_uid, *file, files) && (st.st_size == 0 || CopyServesClient(path, *file));
}

QString ForeignWorkingFilesText(const QStringList& paths) {
  QStringList owners;
  const bool one = paths.size() == 1;
  const QString named = NamedWithOwners(paths, owners); // before owners is used below
  const QString them = one ? QStringLiteral("it") : QStringLiteral("them");
  // Root may move them wherever they lie; another user's are theirs to move.
  if (FileSystemUser() == 0) owners.clear();
  owners.removeAll(UserName(FileSystemUser()));
  return named + (one ? " lies" : " lie") + " where this command keeps its working files, but " +
         (one ? "it is no leftover" : "they are no leftovers") +
         " of the program's for this client (those are made by a user who may change the client, and everyone who "
         "may use the client may read them), so " + (one ? "it is" : "they are") + " left as " +
         (one ? "it is" : "they are") + ": nothing has been changed. " +
         (owners.isEmpty() ? "Move " + them + " to another folder"
                           : "Ask " + JoinedWith(owners, "or") + " to move " + them + " to another folder") +
         ", then try again.";
}

QStringList ForeignLeftovers(const std::vector<FileCopy>& copies) {
  // Beside a copy that did not finish, its journal tells what its files are.
  const bool journal = std::any_of(copies.begin(), copies.end(), [](const FileCopy& c) {
    return !IsAbsent(JournalOf(c.Target));
  });
  QStringList foreign;
  for (const FileCopy& c : copies) {
    const QStringList files{c.Source, c.Target};
    QStringList names{UnfinishedName(JournalOf(c.Source)), UnfinishedName(JournalOf(c.Target))};
    if (!journal) names << Staged(c.Target) << Partial(Staged(c.Target)) << Kept(c.Target);
    for (const QString& name : NotLeftoversFor(names, files))
      if (!foreign.contains(name)) foreign << name;
  }
  return foreign;
}

QStringList NotLeftoversFor(const QStringList& paths, const QStringList& files) {
  QStringList found;
  // What this user may not remove anyway is named as such where a command would remove it
  // (OthersFilesInTheWay); what is not a plain file, as such where it would be used.
  for (const QString& path : paths)
    if (IsPlainFile(path) && RemoveError(path) == 0 && !LeftoverFor(path, files)) found << path;
  return found;
}

QString UntrustedFilesText(const QStringList& paths, const QStringList& files) {
  QStringList owners;
  const bool one = paths.size() == 1;
  const QString named = NamedWithOwners(paths, owners);
  const QString them = one ? QStringLiteral("it") : QStringLiteral("them");
  const auto link = std::find_if(files.begin(), files.end(), [](const QString& file) {
    return QFileInfo(file).isSymLink();
  });
  // The makers the system cannot look up, on whose groups the answer rests.
  QStringList undecided;
  const auto client = std::find_if(files.begin(), files.end(), [](const QString& file) { return !IsAbsent(file); });
  ClientAccess access;
  if (client != files.end() && ReadClientFileAccess(*client, false, access))
    for (const QString& path : paths)
      if (uid_t owner = 0; OwnerOf(path, owner) && access.UndecidedFor(owner) && !undecided.contains(UserName(owner)))
        undecided << UserName(owner);
  const QString why =
      link != files.end()
          ? "the client's file " + *link + " is a link to " + QFileInfo(*link).symLinkTarget() +
                ", through which the program does not judge whether whoever made " + them + " may change it"
      : undecided.isEmpty() ? "whoever made " + them + " may not change the client's files"
                            : "the system cannot look up " + JoinedWith(undecided, "and") +
                                  " to tell whether whoever made " + them + " may change the client's files";
  // What this user made is theirs to move away; only another user's needs asking.
  const QString self = UserName(FileSystemUser());
  const bool own = owners.removeAll(self) > 0;
  QString wayOut = owners.isEmpty() ? "Move " + them + " to another folder"
                                    : "Ask " + JoinedWith(owners << "an administrator", "or") + " to remove " +
                                          (own ? "those of other users, move those of " + self + " to another folder"
                                               : them);
  if (link == files.end()) wayOut += ", or keep the clients in a folder other users cannot write";
  return named + (one ? " lies" : " lie") + " where a command of this program keeps what it needs to finish, but " +
         why + ", so " + (one ? "it is" : "they are") + " not used: nothing has been changed. " + wayOut +
         ", then try again.";
}

bool IsSameFile(const QString& a, const QString& b) {
  struct stat sa {}, sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
  if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool FileExists(const QString& path) { return QFileInfo(path).isFile(); }

bool IsPlainFile(const QString& path, struct stat& st) { return KindOf(path, st) == PathKind::Plain; }

bool IsPlainFile(const QString& path) { return KindOf(path) == PathKind::Plain; }

bool IsAbsent(const QString& path) { return KindOf(path) == PathKind::Absent; }

QString JoinedWith(QStringList items, const QString& word) {
  const QString last = items.takeLast();
  return items.isEmpty() ? last : items.join(", ") + " " + word + " " + last;
}

QString NamedWithOwners(const QStringList& paths, QStringList& owners) {
  std::vector<QStringList> owned;
  for (const QString& path : paths) {
    uid_t owner = 0;
    const QString user = OwnerOf(path, owner) ? UserName(owner) : QStringLiteral("another user");
    if (!owners.contains(user)) {
      owners << user;
      owned.emplace_back();
    }
    owned[std::size_t(owners.indexOf(user))] << path;
  }
  QStringList named;
  for (std::size_t i = 0; i < owned.size(); ++i) named << NamedWithKinds(owned[i]) + " of " + owners[qsizetype(i)];
  QString text = JoinedWith(named, "and");
  text[0] = text[0].toUpper();
  return text;
}

bool RemoveIfStill(const QString& path, const std::optional<FileIdentity>& made) {
  const std::optional<FileIdentity> there = FileIdentityAt(path);
  if (!there) return true;
  return made && made->Matches(*there) && RemoveFile(path);
}

void DeleteFileIfExists(const QString& path) {
  if (QFileInfo::exists(path)) QFile::remove(path);
}

namespace {

// Copies source onto target as CopyFileTo does. The copy takes the access of written's
// client, else of its source, the client file it comes from, as far as written (the file it
// replaces, whether it makes a new client) lets it (MakeFileWithAccess).
// made, where given, gets the status of the file it made. The copy is named as the file it is
// to become (becomes, where that is not target) where the bytes would give somebody a right.
// into is the folder of target, held open; target is spelled through it.
bool CopyOnto(const QString& source, const QString& target, bool failIfExists, WrittenAccess written,
              const OpenFolder& into, QString& error, MadeCopy* made = nullptr, const QString& becomes = {}) {
  if (IsSameFile(source, target)) {
    error = "The source and the destination are the same file.";
    return false;
  }
  if (error = OthersFilesInTheWay({target, Partial(target)}); !error.isEmpty()) return false;
  struct stat st {};
  FileDescriptor in(OpenPlainFile(source, O_RDONLY, st, error));
  if (in.Fd < 0) return false;
  if (failIfExists && QFileInfo::exists(target)) {
    error = SystemErrorText(EEXIST);
    return false;
  }
  SharedFile hold;
  if (!HoldTarget(hold, target, error)) return false;
  if (!written.Client && !ReadClientAccess(in.Fd, written.Client.emplace())) {
    error = FileRefusalText(source, FileNeed::Read, errno);
    return false;
  }
  // The copy is written under a working name, into a file made new that nobody else may
  // open before it has the copy's access.
  const QString partial = Partial(target);
  FileDescriptor out(MakeWorkingFile(partial, written, error));
  if (out.Fd < 0) return false;
  // Only the file made here is removed on failure: another user may rename in the folder.
  const std::optional<FileIdentity> working = FileIdentityOf(out.Fd);
  const auto fail = [&](int cause) {
    error = FileRefusalText(target, FileNeed::Write, cause);
    static_cast<void>(RemoveIfStill(partial, working));
    return false;
  };
  // The copy, with the access it now has, gives nobody a right that the source does not. On a
  // disk that keeps no permission bits of its files, its access is the disk's own, which the
  // user chose by naming the folder, where the program reached it by no way another user may
  // change. A new client (Save As) is given to the group of the folder its maker chose, as its
  // maker, who reads it, may give it by hand: the office's way to take a client in.
  if (QString refused; written.What != Made::NewClient &&
      !MayMoveBytes(in.Fd, source, out.Fd, becomes.isEmpty() ? target : becomes, refused, std::nullopt,
                    &*written.Client)) {
    if (ClientAccess client; !KeepsPermissionBits(out.Fd))
      refused = into.UnsafeReach(ReadClientFileAccess(source, true, client) ? &client : nullptr);
    if (!refused.isEmpty()) {
      error = refused;
      static_cast<void>(RemoveIfStill(partial, working));
      return false;
    }
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in.Fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = FileRefusalText(source, FileNeed::Read, errno);
      static_cast<void>(RemoveIfStill(partial, working));
      return false;
    }
    if (!WriteAll(out.Fd, buffer, std::size_t(n))) return fail(errno);
    FileStepTaken();
  }
  // The copy is closed whether or not it reached the disk; the first failure is reported.
  int failure = ::fsync(out.Fd) == 0 ? 0 : errno;
  if (failure == 0 && made && ::fstat(out.Fd, &made->Status) != 0) failure = errno;
  if (made) made->Identity = working;
  if (::close(out.Release()) != 0 && failure == 0) failure = errno;
  if (failure != 0) return fail(failure);
  if (!RenameFile(partial, target)) {
    const int cause = errno;
    error = cause == ENOENT && !FolderMissing(partial) ? WorkingFileTakenText(partial)
                                                       : InTheWayText(target, FileNeed::Write, cause);
    static_cast<void>(RemoveIfStill(partial, working));
    return false;
  }
  return true;
}

} // namespace

QString WorkingFileTakenText(const QString& path) {
  return TakenMeanwhileText(path, QStringLiteral("which this command had just written to put in place"));
}

namespace {

QString TakenMeanwhileText(const QString& path, const QString& which) {
  uid_t owner = 0;
  const bool replaced = OwnerOf(path, owner) && owner != FileSystemUser();
  return "The file " + path + ", " + which + ", " +
         (replaced ? "was replaced by a file of " + UserName(owner) : QStringLiteral("was removed or moved")) +
         " meanwhile by another user or program: nothing has been changed, and the command cannot go on. Other "
         "users may remove and rename files in the folder " + FolderOf(path) +
         ": keep the clients in a folder only those who work on them may change, then try again.";
}

// Why the marker at path, which this command holds, is not removed: another file stands at
// its name, or none does.
QString MarkerTakenText(const QString& path) {
  uid_t owner = 0;
  const bool there = OwnerOf(path, owner);
  return "The file " + path + ", which this command left to finish its work, " +
         (there ? "was replaced meanwhile by a file of " + UserName(owner) + ", which is left as it is"
                : QStringLiteral("was removed or moved meanwhile")) +
         " by another user or program. Other users may remove and rename files in the folder " + FolderOf(path) +
         ": keep the clients in a folder only those who work on them may change.";
}

} // namespace

namespace {

// Why what another user's copy onto the client's own files left beside them (paths) is not
// finished by this user, and what to do.
QString OthersCopyText(const QStringList& paths) {
  QStringList owners;
  const bool one = paths.size() == 1;
  const QString named = NamedWithOwners(paths, owners); // before owners is used below
  const QString them = one ? QStringLiteral("it") : QStringLiteral("them");
  return named + (one ? " lies" : " lie") + " beside the client's files, left by a copy onto them that another user "
         "began and that did not finish. Only the user who began it finishes such a copy, since finishing it moves "
         "the client's files aside for the copy's own, so " + (one ? "it is" : "they are") +
         " not used: nothing has been changed. Ask " + JoinedWith(owners, "or") +
         " to open the client in the program, which finishes the copy, or an administrator to remove " + them +
         ", then try again.";
}

} // namespace

QString UntrustedLeftoversText(const QStringList& files, const QStringList& copiedWith, JournalMakers makers) {
  // What was not made for the files at all is named as such first.
  if (const QStringList untrusted = UntrustedLeftovers(files, copiedWith, JournalMakers::Trusted); !untrusted.isEmpty())
    return UntrustedFilesText(untrusted, files + copiedWith);
  const QStringList others = makers == JournalMakers::ThisUser ? UntrustedLeftovers(files, copiedWith, makers)
                                                               : QStringList();
  return others.isEmpty() ? QString() : OthersCopyText(others);
}

namespace {

// The folders of a copy's sources and of its targets, each opened once, through which every
// step of the copy goes (OpenFolder).
struct CopyFolders {
  OpenFolder From, Opened;
  const OpenFolder* Into = nullptr;

  // Opens the folder of source, and that of target unless given (held by the caller, who
  // checked it); false with the reason.
  bool Open(const QString& source, const QString& target, const OpenFolder* given, QString& error) {
    if (!From.Open(FolderOf(source))) {
      error = From.RefusalText(source, FileNeed::Read, errno);
      return false;
    }
    if (given && QDir::cleanPath(FolderOf(target)) != given->Path()) {
      error = QStringLiteral("The files to replace together are not in one folder.");
      return false;
    }
    if (!given && !Opened.Open(FolderOf(target))) {
      error = Opened.RefusalText(target, FileNeed::Make, errno);
      return false;
    }
    Into = given ? given : &Opened;
    return true;
  }
  // text with the paths through the folders named as the user gave them.
  QString Shown(const QString& text) const { return From.Shown(text, *Into); }
};

} // namespace

bool CopyFileTo(const QString& source, const QString& target, bool failIfExists, QString& error) {
  CopyFolders folders;
  if (!folders.Open(source, target, nullptr, error)) return false;
  const QString onto = folders.Into->Reached(target);
  const bool copied = CopyOnto(folders.From.Reached(source), onto, failIfExists,
                               {std::nullopt, ReplacedPermissions(onto)}, *folders.Into, error);
  if (!copied) error = folders.Shown(error);
  return copied;
}

bool SyncFolder(const QString& folder, QString& error) {
  FileDescriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Fd < 0 || ::fsync(dir.Fd) != 0) {
    error = SystemErrorText(errno);
    return false;
  }
  return true;
}

// ---- Markers ----

bool HeldMarker::Create(const QString& path, const QByteArray& data, WrittenAccess access, const QStringList& files,
                        QString& error) {
  const QString unfinished = UnfinishedName(path);
  access.What = Made::Marker;
  const auto make = [&] { return File.Create(unfinished, FileSharing::Exclusive, access); };
  FileStatus status = make();
  // A working name left by a command that died before its marker was whole goes first;
  // one that another user keeps there is never written into.
  if (status.Error == EEXIST) {
    if (const FileStatus removed = RemoveUnfinishedMarker(path, files); !removed) {
      error = removed.Reason;
      return false;
    }
    status = make();
  }
  if (!status) {
    error = status.Result == FileResult::InUse ? status.Reason : FileRefusalText(path, FileNeed::Make, status.Error);
    return false;
  }
  status = File.WriteAt(0, data.constData(), data.size());
  if (status) status = File.Sync();
  if (status) FileStepTaken();
  bool named = false;
  if (status && !(named = RenameFile(unfinished, path))) {
    const int error = errno;
    status = {FileResult::Failed, InTheWayText(path, FileNeed::Make, error), error};
  }
  if (status && !SyncFolder(QFileInfo(path).absolutePath(), error)) status = {FileResult::Failed, error};
  if (status) {
    MarkerPath = path;
    return true;
  }
  error = status.Reason;
  ::unlink(QFile::encodeName(named ? path : unfinished).constData());
  static_cast<void>(File.Close()); // the failure above is the one reported
  return false;
}

FileStatus HeldMarker::Take(const QString& path) {
  // Opened once, no link followed, and judged through what was opened: a name checked first
  // could lead elsewhere by the time it is opened.
  FileStatus status = File.Open(path, FileAccess::ReadWrite, FileSharing::Exclusive, FileCreation::OpenExisting,
                                FileKind::Plain);
  struct stat st {};
  if (status) status = File.Stat(st);
  if (status && KindOf(st) != PathKind::Plain) status = {FileResult::Failed, NotPlainFileText(path, st)};
  if (!status) {
    static_cast<void>(File.Close()); // nothing was read or written through it
    return status;
  }
  MarkerPath = path;
  return status;
}

HeldMarker::ReadResult HeldMarker::Read(QByteArray& data, std::int64_t limit, QString& error) const {
  std::int64_t size = 0;
  FileStatus status = File.Size(size);
  if (status && size > limit) {
    error = "The file " + Path() + " is too long.";
    return ReadResult::TooLong;
  }
  if (status) {
    data.resize(qsizetype(size));
    status = File.ReadAt(0, data.data(), size);
  }
  if (status) return ReadResult::Done;
  error = status.Reason;
  return ReadResult::Failed;
}

bool HeldMarker::WriteByte(std::int64_t offset, char byte, QString& error) {
  FileStatus status = File.WriteAt(offset, &byte, 1);
  if (status) status = File.Sync();
  if (!status) {
    error = status.Reason;
    return false;
  }
  FileStepTaken();
  return true;
}

bool HeldMarker::ReadWriters(MarkerWriters& writers, QString& error) const {
  struct stat st {};
  FileStatus status = File.Stat(st);
  if (status && !ReadClientAccess(File.Descriptor(), writers.Access)) status = {FileResult::Failed, SystemErrorText(errno), errno};
  if (!status) {
    error = FileRefusalText(Path(), FileNeed::Read, status.Error);
    return false;
  }
  writers.Path = Path();
  writers.Maker = st.st_uid;
  return true;
}

bool HeldMarker::MayRemove(const QString& client, QString& error) const {
  struct stat marker {}, folder {};
  const QString dir = QFileInfo(Path()).absolutePath();
  const uid_t user = FileSystemUser();
  const QByteArray folderName = QFile::encodeName(dir);
  if (!File.Stat(marker) || ::stat(folderName.constData(), &folder) != 0) return true; // the removal tells
  const bool sticky = (folder.st_mode & S_ISVTX) != 0;
  if (user == 0 || (::faccessat(AT_FDCWD, folderName.constData(), W_OK | X_OK, AT_EACCESS) == 0 &&
                    (!sticky || marker.st_uid == user || folder.st_uid == user)))
    return true;
  error = "The file " + Path() + " of " + UserName(marker.st_uid) + " was left by a command on the client that did "
          "not finish, and this user may not remove it from the folder " + dir + " once that command is finished, "
          "so nothing has been changed. Ask " + UserName(marker.st_uid) + " to open " + client + " in the program, "
          "which finishes that command, then try again.";
  return false;
}

bool HeldMarker::Remove(QString& error) {
  // Only the marker held goes: another user who may rename files in its folder may have put
  // another file at its name, which stays.
  struct stat held {};
  if (!File.Stat(held) || !StillAsSeen(SeenIn(held), Path())) {
    error = MarkerTakenText(Path());
    return false;
  }
  if (!RemoveFile(Path())) {
    error = SystemErrorText(errno);
    return false;
  }
  const bool synced = SyncFolder(QFileInfo(Path()).absolutePath(), error);
  static_cast<void>(File.Close()); // nothing was left to write
  return synced;
}

bool FoundNotPlain(const FileStatus& status) {
  return status.Result == FileResult::Failed &&
         (status.Error == 0 || status.Error == ELOOP || status.Error == ENXIO || status.Error == EISDIR);
}

bool MarkerLeft(const QString& marker) { return !IsAbsent(marker) || !IsAbsent(UnfinishedName(marker)); }

QString DeniedMarker(const QString& marker) {
  for (const QString& path : {marker, UnfinishedName(marker)}) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd); // nothing is read through it
    else if (IsPermissionError(errno)) return path;
  }
  return {};
}

QString CopyJournalName(const QString& target) { return JournalOf(target); }

QStringList CopyLeftoverNames(const QString& target) {
  return LeftBeside(target) << UnfinishedName(JournalOf(target));
}

QString UnfinishedMarkerName(const QString& marker) { return UnfinishedName(marker); }

FileStatus RemoveUnfinishedMarker(const QString& marker, const QStringList& files) {
  const QString unfinished = UnfinishedName(marker);
  // A command still writing it holds it: taking it tells. One that this user may not open may
  // be another user's command at work, and stays; so does a file the program did not make
  // there. It is opened as a plain file: anything else there (a link, a pipe, a second name)
  // was never made by the program, and is removed itself, never followed.
  SharedFile writing;
  FileStatus status = writing.Open(unfinished, FileAccess::ReadWrite, FileSharing::Exclusive,
                                   FileCreation::OpenExisting, FileKind::Plain);
  if (status.Result == FileResult::Missing) return {};
  if (status && !NotLeftoversFor({unfinished}, files).isEmpty())
    return {FileResult::Failed, ForeignWorkingFilesText({unfinished}), EEXIST};
  if (!status && !FoundNotPlain(status)) {
    if (status.Result == FileResult::Failed) {
      const QString why = "this user may not open it (" + SystemErrorText(status.Error) +
                          ") to tell whether a command is still writing it";
      const QString others = IsPermissionError(status.Error) ? OthersFileText(unfinished, why) : QString();
      status.Reason = others.isEmpty() ? FileRefusalText(unfinished, FileNeed::Write, status.Error) : others;
    }
    return status;
  }
  if (::unlink(QFile::encodeName(unfinished).constData()) != 0 && errno != ENOENT) {
    const int error = errno;
    return {FileResult::Failed, InTheWayText(unfinished, FileNeed::Make, error), error};
  }
  return {};
}

// ---- Copying files as one ----

QString UnfinishedCopyReason(InterruptedCopy found, const QString& error) {
  switch (found) {
  case InterruptedCopy::InUse:
    return QString::fromLatin1(SharingViolationText);
  case InterruptedCopy::Refused:
    return "The file " + error + " of a copy that did not finish is damaged or names other files: nothing has "
           "been changed. Move it to another folder to go on.";
  case InterruptedCopy::Denied:
    return DeniedMarkerText(error);
  default:
    return error;
  }
}

QString DeniedMarkerText(const QString& marker) {
  struct stat st {};
  const bool known = ::lstat(QFile::encodeName(marker).constData(), &st) == 0;
  const QString text = "The file " + marker + " was left by a command that did not finish, and this user may not "
                       "open it (" + SystemErrorText(EACCES) + "), so that command can be neither finished nor "
                       "undone here: nothing has been changed. ";
  if (known && st.st_uid == FileSystemUser())
    return text + "It is this user's own file: give yourself permission to read and write it, then try again.";
  // A login name is never capitalised: the sentence does not begin with it.
  const QString owner = known ? UserName(st.st_uid) : QStringLiteral("the user who made it");
  return text + "The command is finished by " + owner + ", who can open it, by opening the client in the program "
                "or by running that command again; ask them to, or to let you read and write the file, then try "
                "again.";
}

bool FinishInterruptedCopy(const QStringList& files, InterruptedCopy& found, QString& error,
                           const QStringList& copiedWith, JournalMakers makers) {
  found = InterruptedCopy::None;
  if (error = UntrustedLeftoversText(files, copiedWith, makers); !error.isEmpty()) {
    found = InterruptedCopy::Untrusted;
    return false;
  }
  for (const QString& file : files) {
    const QString journal = JournalOf(file);
    if (const FileStatus status = RemoveUnfinishedMarker(journal, QStringList{file} << files << copiedWith); !status) {
      found = Untaken(status, UnfinishedName(journal), error);
      return false;
    }
    InterruptedCopy finished = InterruptedCopy::None;
    if (!FinishJournal(journal, files, finished, error)) {
      found = finished;
      return false;
    }
    if (finished != InterruptedCopy::None) found = finished;
  }
  return true;
}

namespace {

// Whether the user uid may make and remove files in the folder at path, as the system judges
// them; false too where the system does not know them (an account that is gone).
bool MayWriteIn(const QString& folder, uid_t uid) {
  constexpr Rights needed = WriteRight | ExecuteRight;
  ClientAccess access;
  const std::optional<std::vector<gid_t>> groups = KnownGroups(uid);
  return groups && ReadFolderAccess(folder, access) && (access.RightsOf(uid, *groups) & needed) == needed;
}

// Why copies of the client do not replace the files at paths, at their names: another user
// made them who may not change the client, so they are no copies of the program's. Each is
// named with its owner and left as it is. Their owner moves them away; one who may no longer
// write in their folder (a clerk who left) cannot, and an administrator gives them to root
// with the office program, as a folder such a user made is given, the folder named by its path
// and its device and inode, which the step checks: a file of root's there is replaced as the
// program's own copy. The step names the owner the copy judged (judged, one for each path);
// where a look now finds another owner there, a clerk swapped the file meanwhile, and no step
// is named for it.
QString ForeignCopiesText(const QStringList& paths, const std::vector<uid_t>& judged) {
  QStringList owners;
  const bool one = paths.size() == 1;
  const QString named = NamedWithOwners(paths, owners); // before owners is used below
  const QString folder = QFileInfo(paths.front()).absolutePath();
  struct stat folderSt {};
  const QString pin = ::stat(QFile::encodeName(folder).constData(), &folderSt) == 0
                          ? QString::fromStdString(FilePin(folderSt))
                          : QString();
  QStringList movers, steps;
  for (std::size_t i = 0; i < judged.size(); ++i) {
    const uid_t owner = judged[i];
    if (uid_t now = 0; !OwnerOf(paths[qsizetype(i)], now) || now != owner) continue;
    const struct passwd* account = ::getpwuid(owner);
    const QString user = account ? QString::fromLocal8Bit(account->pw_name) : QString::number(owner);
    const QString step = pin.isEmpty() ? QString() : OfficeCommandText("give-to-root", {folder, user, pin});
    if (MayWriteIn(folder, owner)) {
      if (!movers.contains(UserName(owner))) movers << UserName(owner);
    } else if (!step.isEmpty() && !steps.contains(step)) {
      steps << step;
    }
  }
  const QString them = one ? QStringLiteral("it") : QStringLiteral("them");
  const QString administrator = "an administrator to give " + them + " to root (" + steps.join("; ") + ")";
  return named + (one ? " stands" : " stand") + " where this command writes its copies of the client, but " +
         (one ? "it was" : "they were") + " made by a user who may not change the client, so " +
         (one ? "it is no copy of the program's and is left as it is" :
              "they are no copies of the program's and are left as they are") +
         ": nothing has been changed. Ask " +
         (steps.isEmpty()    ? JoinedWith(owners, "or") + " to move " + them + " to another folder"
          : movers.isEmpty() ? administrator
                             : JoinedWith(movers, "or") + " to move theirs to another folder, and " + administrator) +
         ", then try again.";
}

// CopyFilesAllOrNone with its sources and targets spelled through the folders held, into the
// targets'.
bool CopyWithin(const std::vector<FileCopy>& copies, const OpenFolder& into, QString& error, CopyKind kind,
                std::vector<FileIdentity>* madeCopies) {
  QStringList sources, targets;
  for (const FileCopy& c : copies) {
    sources << c.Source;
    targets << c.Target;
  }
  const QStringList files = sources + targets;
  // What is copied from is a client's own files, and so is a new client: a copy another user
  // began onto them is theirs to finish.
  InterruptedCopy earlier;
  if (!FinishInterruptedCopy(sources, earlier, error, targets, JournalMakers::ThisUser) ||
      !FinishInterruptedCopy(targets, earlier, error, sources,
                             kind == CopyKind::NewClient ? JournalMakers::ThisUser : JournalMakers::Trusted)) {
    error = UnfinishedCopyReason(earlier, error);
    return false;
  }
  // Every name the copy writes, renames or removes is free of other users' files that stay,
  // before anything is written: all that stand in the way are named at once.
  QStringList names{JournalOf(copies.front().Target), UnfinishedName(JournalOf(copies.front().Target))};
  for (const FileCopy& c : copies)
    names << c.Target << Staged(c.Target) << Partial(Staged(c.Target)) << Kept(c.Target);
  if (error = OthersFilesInTheWay(names); !error.isEmpty()) return false;
  // A backup replaces only what the program made for the client.
  QStringList foreignCopies;
  std::vector<uid_t> foreignOwners;
  for (const FileCopy& c : copies) {
    struct stat st {};
    if (kind == CopyKind::Backup && ::lstat(QFile::encodeName(c.Target).constData(), &st) == 0 &&
        S_ISREG(st.st_mode) && !MadeForTheFile(st.st_uid, c.Source, sources)) {
      foreignCopies << c.Target;
      foreignOwners.push_back(st.st_uid);
    }
  }
  if (!foreignCopies.isEmpty()) {
    error = ForeignCopiesText(foreignCopies, foreignOwners);
    return false;
  }
  // Nor is anything removed there that the program did not leave for these files.
  if (const QStringList foreign = ForeignLeftovers(copies); !foreign.isEmpty()) {
    error = ForeignWorkingFilesText(foreign);
    return false;
  }
  const QString folder = QFileInfo(copies.front().Target).absolutePath();
  std::vector<SharedFile> holds(copies.size());
  std::vector<std::optional<FilePermissions>> replaced;
  std::vector<Seen> seen;
  QStringList strays;
  Journal journal;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const QString& target = copies[i].Target;
    seen.push_back(SeenAt(target));
    if (IsSameFile(copies[i].Source, target)) {
      error = "The source and the destination are the same file.";
      return false;
    }
    if (QFileInfo(target).absolutePath() != folder) {
      error = "The files to replace together are not in one folder.";
      return false;
    }
    if (!HoldTarget(holds[i], target, error) || !FindStrayCopies(target, files, strays, error)) return false;
    replaced.push_back(ReplacedPermissions(target));
    journal.Entries.push_back({target, Present(target)});
  }
  // The journal may be read and written by whoever may change the files it stands for.
  ClientAccess source;
  if (copies.front().Access) {
    source = *copies.front().Access;
  } else if (!ReadClientAccess(copies.front().Source, true, source)) {
    const int cause = errno; // anything but a plain file at a source is refused as the copy would
    error = cause == EINVAL || cause == EISDIR ? NotPlainFileText(copies.front().Source)
                                               : FileRefusalText(copies.front().Source, FileNeed::Read, cause);
    return false;
  }
  for (const QString& stray : strays)
    if (!RemoveLeftover(stray, error)) return false;
  // The journal is held from before anything is written, so that no other process takes
  // this running copy for one that died.
  HeldMarker marker;
  if (!marker.Create(JournalOf(copies.front().Target), JournalText(journal), {source, replaced.front()}, files, error))
    return false;
  // Until the copy is recorded as to be completed no target is touched: a failure records
  // that it is undone and removes the copies made so far.
  const auto undo = [&] {
    QString ignored; // the first failure is the one reported; the next finish retries
    Settle(journal, marker, ignored);
    return false;
  };
  const Made made = kind == CopyKind::NewClient ? Made::NewClient : Made::Copy;
  std::vector<Seen> staged;
  journal.Running = true;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const WrittenAccess access(copies[i].Access, replaced[i], made);
    MadeCopy copy;
    if (!CopyOnto(copies[i].Source, Staged(copies[i].Target), false, access, into, error, &copy, copies[i].Target))
      return undo();
    staged.push_back(SeenIn(copy.Status));
    journal.Entries[i].Made = copy.Identity;
  }
  if (!SyncFolder(folder, error)) return undo();
  // Other users who may rename in the folder may have put files of their own at the names
  // meanwhile: the last look before the swap. (Between it and the renames the system offers
  // no way to rename only a given file.)
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const QString& target = copies[i].Target;
    if (!StillAsSeen(staged[i], Staged(target))) error = WorkingFileTakenText(Staged(target));
    else if (!StillAsSeen(seen[i], target))
      error = TakenMeanwhileText(target, QStringLiteral("which this command was to replace"));
    else continue;
    return undo();
  }
  // Every copy is whole on the disk: from here on the copy only goes forward. When it
  // cannot swap a file in, the journal stays for the next finish, which completes it.
  if (!marker.WriteByte(DirectionAt, char(Direction::Complete), error)) return undo();
  journal.Way = Direction::Complete;
  if (!Settle(journal, marker, error)) return false;
  if (madeCopies)
    for (const JournalEntry& e : journal.Entries) madeCopies->push_back(e.Made.value_or(FileIdentity{}));
  return true;
}

} // namespace

bool CopyFilesAllOrNone(const std::vector<FileCopy>& copies, QString& error, CopyKind kind,
                        std::vector<FileIdentity>* madeCopies, const OpenFolder* into) {
  if (copies.empty()) return true;
  CopyFolders folders;
  if (!folders.Open(copies.front().Source, copies.front().Target, into, error)) return false;
  std::vector<FileCopy> through;
  for (const FileCopy& c : copies)
    through.push_back({folders.From.Reached(c.Source), folders.Into->Reached(c.Target), c.Access});
  const bool copied = CopyWithin(through, *folders.Into, error, kind, madeCopies);
  if (!copied) error = folders.Shown(error);
  return copied;
}

} // namespace qx
