#include "platform/sys/FileIdentity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace qx {
namespace {

std::optional<FileIdentity> IdentityFrom(int dirfd, const char* path, int flags) {
  struct statx sx {};
  if (::statx(dirfd, path, flags, STATX_INO | STATX_UID | STATX_BTIME, &sx) != 0) return std::nullopt;
  FileIdentity identity{sx.stx_ino};
  if (sx.stx_mask & STATX_BTIME) identity.Birth = std::pair{std::int64_t(sx.stx_btime.tv_sec), sx.stx_btime.tv_nsec};
  else identity.Owner = sx.stx_uid;
  return identity;
}

} // namespace

std::optional<FileIdentity> FileIdentityAt(const QString& path) {
  return IdentityFrom(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW);
}

std::optional<FileIdentity> FileIdentityOf(int fd) { return IdentityFrom(fd, "", AT_EMPTY_PATH); }

} // namespace qx
