#include "platform/sys/FilePermissions.h"

#include "platform/sys/OpenFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qx {

bool PermissionsOf(const QString& path, FilePermissions& permissions) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  permissions = {st.st_mode & 07777, st.st_uid, st.st_gid};
  return true;
}

bool GivePermissions(int fd, const FilePermissions& permissions) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  // The owner and group first: a change of owner may clear bits that the mode then sets.
  if (st.st_uid != permissions.Owner || st.st_gid != permissions.Group) {
    if (::fchown(fd, permissions.Owner, permissions.Group) != 0 && errno == EPERM)
      static_cast<void>(::fchown(fd, uid_t(-1), permissions.Group)); // not a member: the maker's group stays
    if (::fstat(fd, &st) != 0) return false;
  }
  mode_t mode = permissions.Mode & (S_ISDIR(st.st_mode) ? (S_ISGID | S_ISVTX | 0777) : 0777);
  // The maker's group stayed: its members are only given what everyone may do.
  if (st.st_gid != permissions.Group) mode = (mode & ~mode_t(S_IRWXG)) | ((mode & S_IRWXO) << 3);
  if ((st.st_mode & 07777) == mode || ::fchmod(fd, mode) == 0) return true;
  // A file system without permission bits (a FAT stick, a share) keeps its own; refused
  // anywhere else, the bits of a file this user does not own are a failure.
  return (errno == EPERM && st.st_uid == FileSystemUser()) || errno == EOPNOTSUPP;
}

bool KeepsPermissionBits(int fd) {
  struct stat before {}, tried {};
  if (::fstat(fd, &before) != 0) return true;
  const mode_t mode = before.st_mode & 07777;
  const bool kept = ::fchmod(fd, mode ^ S_IROTH) == 0 && ::fstat(fd, &tried) == 0 && (tried.st_mode & 07777) != mode;
  if (kept) static_cast<void>(::fchmod(fd, mode)); // the bits it had, which it took before
  return kept;
}

int MakeFolder(const QString& path) {
  // The parent is reached as a folder the user names is (OpenFolder::Open); the folder is made
  // and opened through its descriptor, never through a link somebody put at its name meanwhile.
  OpenFolder parent;
  if (!parent.Open(QFileInfo(path).absolutePath())) return -1;
  const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
  // errno stays as the step that failed left it: the parent lets go keeping it.
  return ::mkdirat(parent.Descriptor(), name.constData(), 0700) == 0
             ? ::openat(parent.Descriptor(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
             : -1;
}

bool CreateClientFolderIfMissing(const QString& dir) {
  const QString path = QDir(dir).absolutePath();
  FilePermissions parent;
  if (QFileInfo(path).isDir()) return true;
  if (!PermissionsOf(QFileInfo(path).absolutePath(), parent)) return false;
  const int fd = MakeFolder(path);
  const bool given = fd >= 0 && GivePermissions(fd, parent);
  const int error = errno; // of the step that failed
  if (fd >= 0) ::close(fd);
  errno = error;
  return given || error == EEXIST; // made meanwhile by another copy
}

bool PermissionsLikeItsFolder(const QString& path, FilePermissions& permissions) {
  if (!PermissionsOf(QFileInfo(path).absolutePath(), permissions)) return false;
  permissions.Mode &= 0666;
  return true;
}

namespace {

// The umask, as the system tells it without changing it; only where it cannot is it set and
// set back.
mode_t Umask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
      bool ok = false;
      const uint mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&ok, 8) : 0;
      if (ok) return mode_t(mask);
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

} // namespace

mode_t NewFileMode() { return 0666 & ~Umask(); }

mode_t NewFolderMode() { return 0777 & ~Umask(); }

uid_t FileSystemUser() {
  // An id that is no user's changes nothing and answers the current one.
  return uid_t(::setfsuid(uid_t(-1)));
}

std::vector<gid_t> FileSystemGroups() {
  std::vector<gid_t> groups{gid_t(::setfsgid(gid_t(-1)))};
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return groups;
  groups.resize(std::size_t(count) + 1);
  const int got = ::getgroups(count, groups.data() + 1);
  groups.resize(std::size_t(got > 0 ? got : 0) + 1);
  return groups;
}

std::optional<std::vector<uid_t>> GroupMembers(gid_t gid) {
  const struct group* entry = ::getgrgid(gid);
  if (!entry) return std::nullopt;
  std::vector<QByteArray> listed; // copied: the lookups below reuse the entry's storage
  for (char** name = entry->gr_mem; name && *name; ++name) listed.emplace_back(*name);
  std::vector<uid_t> members;
  for (const QByteArray& name : listed) {
    const struct passwd* user = ::getpwnam(name.constData());
    if (!user) return std::nullopt;
    members.push_back(user->pw_uid);
  }
  ::setpwent();
  while (const struct passwd* user = ::getpwent())
    if (user->pw_gid == gid) members.push_back(user->pw_uid);
  ::endpwent();
  return members;
}

QString UserName(uid_t uid) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return QString::fromLocal8Bit(found->pw_name);
  return "the user with id " + QString::number(uid);
}

QString GroupName(gid_t gid) {
  const long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
  std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
  struct group entry {};
  struct group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return "the group " + QString::fromLocal8Bit(found->gr_name);
  return "the group with id " + QString::number(gid);
}

} // namespace qx
