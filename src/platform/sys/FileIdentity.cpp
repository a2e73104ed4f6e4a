#include "platform/sys/FileIdentity.h"

#include "platform/sys/FileDescriptor.h"

#include <QFile>

#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace qx {
namespace {

// What statx tells of a file: its inode, and its birth time or else its owner.
FileIdentity IdentityFrom(const struct statx& sx) {
  FileIdentity identity{sx.stx_ino};
  if (sx.stx_mask & STATX_BTIME) identity.Birth = std::pair{std::int64_t(sx.stx_btime.tv_sec), sx.stx_btime.tv_nsec};
  else identity.Owner = sx.stx_uid;
  return identity;
}

bool StatxOf(int dirfd, const char* path, int flags, struct statx& sx) {
  return ::statx(dirfd, path, flags, STATX_INO | STATX_UID | STATX_BTIME | STATX_TYPE, &sx) == 0;
}

// Adds the generation of the open file fd where no birth time tells it. The request names a
// long, and the kernel may copy out all of it: a file system in user space does, even when the
// call fails. ext2/3/4, XFS and Btrfs write the generation as an int at its start. So the
// kernel gets a zeroed buffer of the request's own size, and the int at its start is taken
// only where the call succeeded.
void AddGeneration(int fd, FileIdentity& identity) {
  if (identity.Birth) return;
  alignas(long) unsigned char reply[sizeof(long)] = {};
  static_assert(sizeof reply == _IOC_SIZE(FS_IOC_GETVERSION), "the reply buffer is as large as the request says");
  if (::ioctl(fd, FS_IOC_GETVERSION, reply) != 0) return;
  int generation = 0;
  std::memcpy(&generation, reply, sizeof generation);
  identity.Generation = std::uint32_t(generation);
}

} // namespace

std::optional<FileIdentity> FileIdentityAt(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct statx sx {};
  if (!StatxOf(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW, sx)) return std::nullopt;
  FileIdentity identity = IdentityFrom(sx);
  if (identity.Birth || !S_ISREG(sx.stx_mode)) return identity;
  // Opened without following a link nor waiting on a pipe that took its place meanwhile,
  // and taken only while it is the file seen.
  const FileDescriptor file(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct statx opened {};
  if (file.Fd >= 0 && StatxOf(file.Fd, "", AT_EMPTY_PATH, opened) && opened.stx_ino == sx.stx_ino &&
      opened.stx_dev_major == sx.stx_dev_major && opened.stx_dev_minor == sx.stx_dev_minor)
    AddGeneration(file.Fd, identity);
  return identity;
}

std::optional<FileIdentity> FileIdentityOf(int fd) {
  struct statx sx {};
  if (!StatxOf(fd, "", AT_EMPTY_PATH, sx)) return std::nullopt;
  FileIdentity identity = IdentityFrom(sx);
  AddGeneration(fd, identity);
  return identity;
}

} // namespace qx
