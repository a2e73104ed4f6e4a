#include "platform/sys/ProgramFiles.h"

#include "platform/sys/ClientAccess.h"
#include "platform/sys/FileDescriptor.h"
#include "platform/sys/FilePermissions.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

// The owner of the program file itself; root where it cannot be seen.
uid_t ProgramOwner() {
  struct stat st {};
  return ::stat("/proc/self/exe", &st) == 0 ? st.st_uid : 0;
}

// Whether the group gid is the private group of owner alone: owner's own group, which lists
// nobody else and is nobody else's own group. A single user's files often let their group
// write (umask 002), and such a group gives no other user anything.
bool PrivateGroupOf(gid_t gid, uid_t owner) {
  const passwd* user = ::getpwuid(owner);
  if (!user || user->pw_gid != gid) return false;
  const std::optional<std::vector<uid_t>> members = GroupMembers(gid);
  return members && std::all_of(members->begin(), members->end(), [owner](uid_t uid) { return uid == owner; });
}

// Whether no user but its owner (and root) may write the open file or folder fd (st): nobody
// else is among its writers (OtherWritersOf) but, where it has no list naming anyone, its own
// group, where that is its owner's private group.
bool OnlyItsOwnerWrites(int fd, const struct stat& st) {
  ClientAccess access;
  if (!ReadAccessOf(fd, access)) return false;
  const OtherWriters writers = OtherWritersOf(access);
  if (writers.None()) return true;
  return !writers.Everyone && writers.Users.empty() && access.Named.empty() &&
         writers.Groups == std::vector<gid_t>{st.st_gid} && PrivateGroupOf(st.st_gid, st.st_uid);
}

QString Kind(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return QStringLiteral("The link ");
  return S_ISDIR(st.st_mode) ? QStringLiteral("The folder ") : QStringLiteral("The file ");
}

// Why what lies at path (st) is not taken as part of the program, naming it and its owner.
QString NotOwnText(const QString& path, const struct stat& st) {
  const uid_t owner = ProgramOwner();
  const QString makers = owner == 0 ? QStringLiteral("root") : UserName(owner) + " or root";
  return Kind(st) + path + " of " + UserName(st.st_uid) +
         " is not used as part of the program: from its folder the program takes only plain files and folders that " +
         makers + " made and no other user may change.";
}

ProgramFileStatus Foreign(const QString& path, const struct stat& st) {
  return {ProgramFileFound::Foreign, NotOwnText(path, st)};
}

// The status of what cannot be opened at name in the folder dirfd (errno as the open left it):
// a link or something else than was wanted is foreign; anything else counts as missing.
ProgramFileStatus Unopened(int dirfd, const QByteArray& name, const QString& path) {
  const int error = errno;
  struct stat st {};
  if ((error == ELOOP || error == ENOTDIR) && ::fstatat(dirfd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return Foreign(path, st);
  return {};
}

// Opens name below folder where it is the program's own: fd then holds it, open for reading.
ProgramFileStatus OpenProgramFile(const QString& folder, const QString& name, FileDescriptor& fd) {
  const QStringList steps = QDir::cleanPath(name).split(u'/', Qt::SkipEmptyParts);
  if (steps.isEmpty() || steps.contains(QStringLiteral(".."))) return {};
  fd.Reset(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Fd < 0) return {};
  const uid_t owner = ProgramOwner();
  QString path = QDir::cleanPath(folder);
  for (qsizetype i = 0; i < steps.size(); ++i) {
    const bool last = i + 1 == steps.size();
    const QByteArray step = QFile::encodeName(steps[i]);
    path += u'/' + steps[i];
    const int flags = last ? O_RDONLY | O_NONBLOCK | O_NOCTTY : O_RDONLY | O_DIRECTORY;
    FileDescriptor next(::openat(fd.Fd, step.constData(), flags | O_NOFOLLOW | O_CLOEXEC));
    if (next.Fd < 0) return Unopened(fd.Fd, step, path);
    struct stat st {};
    if (::fstat(next.Fd, &st) != 0) return {};
    if ((last && !S_ISREG(st.st_mode)) || (st.st_uid != 0 && st.st_uid != owner) || !OnlyItsOwnerWrites(next.Fd, st))
      return Foreign(path, st);
    fd.Reset(next.Release());
  }
  return {ProgramFileFound::Own, {}};
}

} // namespace

ProgramFileStatus CheckProgramFile(const QString& folder, const QString& name) {
  FileDescriptor fd;
  return OpenProgramFile(folder, name, fd);
}

ProgramFileStatus ReadProgramFile(const QString& folder, const QString& name, QByteArray& bytes) {
  bytes.clear();
  FileDescriptor fd;
  ProgramFileStatus status = OpenProgramFile(folder, name, fd);
  if (!status) return status;
  QFile file;
  if (!file.open(fd.Fd, QIODevice::ReadOnly)) return {};
  bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    bytes.clear();
    return {};
  }
  return status;
}

int MakeOwnFileInProgramFolder(const QString& folder, const QString& name, QString& refusal) {
  const QString path = QDir(folder).filePath(name);
  const QByteArray bare = QFile::encodeName(name);
  const FileDescriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  refusal.clear();
  auto failed = [](int error) {
    errno = error;
    return -1;
  };
  if (dir.Fd < 0) return failed(errno);
  // What this user left there (an earlier run's file) goes; another user's stays, and is named.
  struct stat st {};
  if (::fstatat(dir.Fd, bare.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid == FileSystemUser() &&
      !S_ISDIR(st.st_mode) && ::unlinkat(dir.Fd, bare.constData(), 0) != 0 && errno != ENOENT)
    return failed(errno);
  FileDescriptor made(::openat(dir.Fd, bare.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (made.Fd < 0) {
    const int error = errno;
    if (error != EEXIST || ::fstatat(dir.Fd, bare.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return failed(error);
    const bool own = st.st_uid == FileSystemUser();
    const QString owner = UserName(st.st_uid);
    refusal = Kind(st) + path + (own ? QString() : " of " + owner) +
              " stands where the program saves a file of its own, which it only makes anew for the user who runs it." +
              (own ? QStringLiteral(" Move it to another folder, then try again.")
                   : " Ask " + owner + " or an administrator to remove it, then try again.");
    return -1;
  }
  // Whatever the umask, the file is this user's alone.
  if (::fchmod(made.Fd, 0600) != 0) {
    const int error = errno;
    ::unlinkat(dir.Fd, bare.constData(), 0);
    return failed(error);
  }
  return made.Release();
}

} // namespace qx
