#include "platform/sys/FileHold.h"

#include "platform/sys/ClientAccess.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SharedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace qx {
namespace {

// A lock this process holds, the folder it lies in, held open, its name there, its path as
// the system named it when it was taken, and how many holds share it.
struct HeldLock {
  int Fd = -1;
  int Folder = -1;
  QByteArray Name;
  QString Path;
  int Holds = 0;
};

// Every lock file this process holds, by its folder, as the system tells folders apart
// whatever their names (LockKey), and its name there: one lock may be taken by several
// commands at once (the open client's, and a copy of it), and goes with the last.
std::map<QString, HeldLock>& HeldLocks() {
  static std::map<QString, HeldLock> locks;
  return locks;
}

// Which lock the lock file lockName in the folder of status folder is: the same however the
// folder was reached, and whatever it is named by now (another clerk may rename it).
QString LockKey(const struct stat& folder, const QString& lockName) {
  return QString::number(folder.st_dev) + ':' + QString::number(folder.st_ino) + '/' + lockName;
}

// Whether this process holds a lock whose file was at path when it was taken.
bool HeldAt(const QString& path) {
  const auto& locks = HeldLocks();
  return std::any_of(locks.begin(), locks.end(), [&](const auto& held) { return held.second.Path == path; });
}

// Why a hold that this process took on files can no longer be told to keep other copies out
// where this user may no longer enter a folder on the way to its lock file at path (an
// administrator took their access away while the command ran): that folder, named with its
// owner, the system's reason and what to do; empty where they may enter every one.
QString ShutOutText(const QString& path) {
  int error = 0;
  const QString folder = FolderClosedOnTheWay(path, error);
  FilePermissions permissions;
  if (folder.isEmpty() || !PermissionsOf(folder, permissions)) return {};
  const QString owner = UserName(permissions.Owner);
  const QString wayOut =
      permissions.Owner == FileSystemUser()
          ? QStringLiteral("It is this user's own folder: give yourself permission to open it, then try again.")
          : "Ask " + (permissions.Owner == 0 ? QStringLiteral("an administrator") : owner + " or an administrator") +
                " for permission to open that folder, then try again.";
  return "The folder " + folder + " of " + owner + ", on the way to the lock file " + path +
         " that this command keeps while it works on these files, may no longer be opened by this user (" +
         SystemErrorText(error) + "): the command cannot go on, and nothing more has been changed. " + wayOut;
}

// Why a hold that this process took on files can no longer keep other copies out: its lock
// file at path, or the folder it lies in, was removed, moved or replaced by someone else, or
// this user may no longer reach it (ShutOutText).
QString HoldLostText(const QString& path) {
  if (const QString shutOut = ShutOutText(path); !shutOut.isEmpty()) return shutOut;
  const QString folder = QFileInfo(path).absolutePath();
  struct stat st {};
  const bool folderThere = ::lstat(QFile::encodeName(folder).constData(), &st) == 0;
  const QString what = folderThere ? "The lock file " + path : "The folder " + folder;
  const QString whoNow = folderThere && ::lstat(QFile::encodeName(path).constData(), &st) == 0 &&
                                 st.st_uid != FileSystemUser()
                             ? ", and a file of " + UserName(st.st_uid) + " stands in its place"
                             : QString();
  return what + ", which this command keeps while it works on these files, was moved or removed meanwhile by another "
                "user or program" + whoNow + ": the command cannot go on, and nothing more has been changed. Other "
                "users may remove and rename files in the folder " +
         (folderThere ? folder : QFileInfo(folder).absolutePath()) +
         ": keep the clients in a folder only those who work on them may change, then try again.";
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the held lock is still the file at its name in its folder.
bool StillIn(const HeldLock& lock) {
  struct stat held {}, named {};
  return ::fstat(lock.Fd, &held) == 0 && ::fstatat(lock.Folder, lock.Name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(held, named);
}

// No lock can be had where a lacking permission, or a file system mounted read-only, keeps
// this user from opening or making the lock file.
bool LacksAccess(int error) { return IsPermissionError(error) || error == EROFS; }

// Gives the lock file fd, just made in folder, the access of a file written from the files
// it holds, named as file is (a link followed): readable by whoever may read them
// (Made::Lock). While they are not there yet, readable by whoever may read the folder, in
// the folder's group.
bool GiveLockAccess(int fd, const QString& folder, const QString& file) {
  if (ClientAccess client; ReadClientAccess(file, true, client))
    return GiveFileAccess(fd, folder, {client, std::nullopt, Made::Lock});
  FilePermissions permissions;
  if (!PermissionsOf(folder, permissions)) return false;
  permissions.Mode = S_IRUSR | (permissions.Mode & (S_IRGRP | S_IROTH));
  return GivePermissions(fd, permissions);
}

// Makes the lock file path for file in folder, with its access whatever the umask, and
// answers it open; -1 with errno set when it cannot be made (EEXIST: one was made
// meanwhile). The file is made unnamed, locked and given its access before it is linked in
// under its name, so that no other copy ever finds it unlocked or unreadable. Where the file
// system makes no unnamed files it is made under its name and given its access at once
// (made tells so), and then locked.
int MakeLockFile(const QByteArray& path, const QString& folder, const QString& file, bool& locked, bool& made) {
  locked = made = false;
  if (const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); fd >= 0) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (GiveLockAccess(fd, folder, file) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0) {
      locked = true;
      return fd;
    }
    const int error = errno;
    ::close(fd);
    if (error == EEXIST) {
      errno = error;
      return -1;
    }
  }
  const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0400);
  made = fd >= 0;
  if (made) static_cast<void>(GiveLockAccess(fd, folder, file)); // a file system that refuses keeps its own
  return fd;
}

// Whether a process on this computer holds a lock on the file st, as the system lists the
// locks it knows of; true where that list cannot be read.
bool LockedOnThisComputer(const struct stat& st) {
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly)) return true;
  // Each lock names its file as " <major>:<minor>:<inode> " after the holder's process id.
  const QByteArray file = QString::asprintf(" %02x:%02x:%llu ", ::major(st.st_dev), ::minor(st.st_dev),
                                            static_cast<unsigned long long>(st.st_ino)).toLatin1();
  for (QByteArray line = locks.readLine(); !line.isEmpty(); line = locks.readLine())
    if (line.contains(file)) return true;
  return false;
}

// Why a file that is there cannot serve as a lock file.
HoldStatus NotUsable(const QString& path, int error) {
  if (error == ELOOP || error == EISDIR || error == ENXIO) return {HoldResult::Refused, NotPlainFileText(path)};
  return {HoldResult::Refused, "The file " + path + " cannot be opened: " + SystemErrorText(error) + "."};
}

// Why no lock can be had (what failed, with the system's reason), what that means, and what
// the user can do.
HoldStatus NoLock(const QString& what, int error, const QString& wayOut) {
  return {HoldResult::NoLock, what + " (" + SystemErrorText(error) +
                                  "), so other running copies of the program cannot be kept from changing these "
                                  "files meanwhile. " + wayOut};
}
HoldStatus Unreadable(const QString& path, int error) {
  return NoLock("The lock file " + path + " cannot be opened by this user", error,
                FileWayOut(path, FileNeed::Read, error));
}
// Whether the lock file st was made by a user who may not change the files named as file is:
// a lock of theirs is no hold of those files, whatever it keeps out. A maker whose groups
// the system cannot tell is taken to be one who may.
bool MadeByOutsider(const struct stat& st, const QString& file) {
  if (st.st_uid == FileSystemUser() || st.st_uid == 0) return false;
  ClientAccess access;
  return ReadClientFileAccess(file, true, access) && !access.MayChange(st.st_uid) && !access.UndecidedFor(st.st_uid);
}
// Why no lock can be had where the lock file at path, st, was made by a user who may not
// change the files it would hold (MadeByOutsider).
HoldStatus LaidByOutsider(const QString& path, const struct stat& st) {
  const QString owner = UserName(st.st_uid);
  return {HoldResult::NoLock,
          "The lock file " + path + " of " + owner +
              " lies where this program keeps its hold of these files, but whoever made it may not change the "
              "client's files, so it is no hold of them, and other running copies of the program cannot be kept "
              "from changing these files meanwhile. Ask " + owner +
              " or an administrator to remove it, or keep the clients in a folder other users cannot write, then "
              "open the client again."};
}
// Why no lock can be had where the lock file at path, which this user may not open (error)
// though they may change the files it holds, is held by no copy of the program that this
// computer shows. A copy on another computer of a shared disk, or in another process
// namespace (a sandbox or container), holds locks that this computer does not show: the
// file may be in use as well as left behind.
HoldStatus Unseen(const QString& path, const struct stat& st, int error) {
  const QString owner = UserName(st.st_uid);
  return NoLock("The lock file " + path + " of " + owner +
                    ", which this user may not open, is held by no copy of the program that this computer shows: it "
                    "is in use by a copy this computer cannot see (on another computer, or in a sandbox or "
                    "container), or was left behind by one that has stopped",
                error,
                "Close the client in every copy of the program of " + owner +
                    "; only once none has it open, remove the lock file where the folder lets you, or ask " + owner +
                    " or an administrator to remove it, then open the client again.");
}
// What a lock file that this user may not open (error) means for the files named as file
// is: where this user may change them, the files are in use while a copy of the program
// here holds it, unless its maker may not change them.
HoldStatus Unopened(const QString& path, const QString& file, int error) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !MayChangeClient(FileSystemUser(), file, true))
    return Unreadable(path, error);
  if (MadeByOutsider(st, file)) return LaidByOutsider(path, st);
  if (LockedOnThisComputer(st)) return {HoldResult::InUse, QString::fromLatin1(SharingViolationText)};
  return Unseen(path, st, error);
}
HoldStatus Unlockable(const QString& path, int error) {
  return NoLock("The lock file " + path + " cannot be locked", error,
                "Keep the client in a folder on a disk that can lock files, then try again.");
}
HoldStatus NotMade(const QString& path, int error) {
  if (error == ENOENT || error == ENOTDIR) return {HoldResult::Refused, FileRefusalText(path, FileNeed::Make, error)};
  if (!LacksAccess(error))
    return {HoldResult::Refused, "The file " + path + " cannot be made: " + SystemErrorText(error) + "."};
  return NoLock("No lock file can be made in the folder " + QFileInfo(path).absolutePath(), error,
                FileWayOut(path, FileNeed::Make, error));
}

// Opens and locks the lock file at path for the files named as file is. A lock file that is
// there is opened for reading only, which is all an exclusive flock needs, so that one
// another user made (two clerks on one shared folder) is taken as well. The holder that
// lets go removes its lock file while it still holds it; a lock taken on a file that was
// removed meanwhile is no hold, so it is taken again on the file that the path names now.
HoldStatus Lock(const QString& path, const QString& file, int& fd) {
  const QByteArray name = QFile::encodeName(path);
  const QString folder = QFileInfo(path).absolutePath();
  for (;;) {
    bool locked = false, made = false;
    fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      fd = MakeLockFile(name, folder, file, locked, made);
      if (fd < 0 && errno == EEXIST) continue; // another copy made it meanwhile: take that one
      if (fd < 0) return errno == ELOOP ? NotUsable(path, errno) : NotMade(path, errno);
    } else if (fd < 0) {
      return IsPermissionError(errno) ? Unopened(path, file, errno)
             : errno == EROFS         ? Unreadable(path, errno)
                                      : NotUsable(path, errno);
    }
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      return {HoldResult::Refused, NotPlainFileText(path, opened)}; // of what was opened, not of a second look
    }
    if (MadeByOutsider(opened, file)) {
      ::close(fd); // nothing was read or written through it
      return LaidByOutsider(path, opened);
    }
    if (!locked && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return {HoldResult::InUse, QString::fromLatin1(SharingViolationText)};
      // A lock file made here that cannot be locked serves nobody: it goes again.
      if (made) ::unlink(name.constData());
      return Unlockable(path, error);
    }
    if (::lstat(name.constData(), &named) == 0 && SameFile(opened, named)) return {};
    ::close(fd); // its holder removed it before we locked it
  }
}

} // namespace

FileHold::FileHold(FileHold&& other) noexcept : HeldKey(std::exchange(other.HeldKey, QString())) {}

FileHold& FileHold::operator=(FileHold&& other) noexcept {
  if (this != &other) {
    Release();
    HeldKey = std::exchange(other.HeldKey, QString());
  }
  return *this;
}

FileHold::~FileHold() { Release(); }

QString HoldFileName(const QString& file) { return "." + QFileInfo(file).completeBaseName() + ".lock"; }

HoldStatus FileHold::Take(const QString& file) {
  const QFileInfo info(file);
  OpenFolder folder;
  if (folder.Open(info.absolutePath())) return Take(folder, info.fileName());
  const int error = errno;
  // The folder named as the system names it, or, where it is gone, the name it had in its own
  // folder, so that a hold taken before it went is found (and found to be gone).
  const QFileInfo dir(info.absolutePath());
  QString named = dir.canonicalFilePath();
  if (const QString parent = QFileInfo(dir.absolutePath()).canonicalFilePath(); named.isEmpty() && !parent.isEmpty())
    named = parent + "/" + dir.fileName();
  const QString path = (named.isEmpty() ? info.absolutePath() : named) + "/" + HoldFileName(file);
  if (folder.Unreachable()) return {HoldResult::Refused, folder.RefusalText(path, FileNeed::Make, error)};
  if (HeldAt(path)) return {HoldResult::Refused, HoldLostText(path)};
  if (IsPermissionError(error) || error == EROFS) return Unreadable(path, error);
  return error == ENOENT || error == ENOTDIR ? NotMade(path, error) : NotUsable(path, error);
}

HoldStatus FileHold::Take(const OpenFolder& folder, const QString& name) {
  const QString lockName = HoldFileName(name), real = folder.RealPath();
  const QString path = QDir::cleanPath(real + "/" + lockName);
  struct stat st {};
  if (::fstat(folder.Descriptor(), &st) != 0) return NotMade(path, errno);
  const QString key = LockKey(st, lockName);
  auto& locks = HeldLocks();
  if (const auto held = locks.find(key); held != locks.end()) {
    if (!StillIn(held->second)) return {HoldResult::Refused, HoldLostText(held->second.Path)};
    ++held->second.Holds;
  } else if (HeldAt(path)) { // the folder held was moved aside, and another stands at its name
    return {HoldResult::Refused, HoldLostText(path)};
  } else {
    HeldLock lock{-1, ::fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0), QFile::encodeName(lockName), path, 1};
    if (lock.Folder < 0) return NotMade(path, errno);
    // Every step goes through the folder held, named in what it says as the system names it.
    if (HoldStatus status = Lock(folder.Through(lockName), folder.Through(name), lock.Fd); !status) {
      ::close(lock.Folder);
      status.Reason = folder.Shown(status.Reason, real);
      return status;
    }
    locks.emplace(key, lock);
  }
  Release();
  HeldKey = key;
  return {};
}

void FileHold::Release() {
  if (HeldKey.isEmpty()) return;
  auto& locks = HeldLocks();
  const auto held = locks.find(std::exchange(HeldKey, QString()));
  if (held == locks.end() || --held->second.Holds > 0) return;
  // Removed while still locked, so that nobody takes the lock of a file about to go. A lock
  // file this user may not remove stays for the next holder.
  ::unlinkat(held->second.Folder, held->second.Name.constData(), 0);
  ::close(held->second.Fd);
  ::close(held->second.Folder);
  locks.erase(held);
  FileStepTaken();
}

} // namespace qx
