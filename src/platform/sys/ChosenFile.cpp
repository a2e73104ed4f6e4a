#include "platform/sys/ChosenFile.h"

#include "platform/sys/ClientAccess.h"
#include "platform/sys/FileDescriptor.h"
#include "platform/sys/FilePermissions.h"
#include "platform/sys/OpenFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <fcntl.h>
#include <unistd.h>

namespace qx {

bool FollowsLink(int folder, const struct stat& link) {
  if (link.st_uid == FileSystemUser() || link.st_uid == 0) return true;
  struct stat st {};
  if (::fstat(folder, &st) != 0 || st.st_uid != link.st_uid) return false;
  if (st.st_mode & S_ISVTX) return true;
  ClientAccess access;
  return ReadAccessOf(folder, access) && OtherWritersOf(access).None();
}

QString OthersLinkText(const QString& path, uid_t owner, const QString& target, const QString& place) {
  const QString user = UserName(owner);
  // A link that is the place named itself needs no "on the way to".
  const QString way = path == place ? QString() : ", on the way to " + place;
  return "The link " + path + " of " + user + way + ", leads to " +
         (target.isEmpty() ? QStringLiteral("a place it does not tell") : target) +
         ": it is another user's, in a folder where others may change it, so the program does not follow it, and "
         "nothing has been read or written there. Name the place by a path without it, or ask " + user +
         ", who owns it, or an administrator to remove it, then try again.";
}

QString LinkTextOf(int fd) {
  char target[PATH_MAX];
  const ssize_t length = ::readlinkat(fd, "", target, sizeof target);
  if (length < 0) return {};
  if (length == 0 || std::size_t(length) >= sizeof target) {
    errno = ENAMETOOLONG;
    return {};
  }
  return QFile::decodeName(QByteArray(target, length));
}

QString LinkTargetOf(int fd, const QString& path) {
  const QString text = LinkTextOf(fd);
  return text.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteDir().filePath(text));
}

ChosenFile JudgeChosenFile(const QString& path, ChosenLink link) {
  // The folder as every later step reaches it, by the rule for links on the user's way: the
  // name is looked at there, never by a path another user's link on the way could turn.
  OpenFolder folder;
  if (!folder.Open(QFileInfo(path).absolutePath())) return {path, std::nullopt};
  const FileDescriptor at(::openat(folder.Descriptor(), QFile::encodeName(QFileInfo(path).fileName()).constData(),
                                   O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (at.Fd < 0 || ::fstat(at.Fd, &st) != 0) return {path, std::nullopt};
  if (link == ChosenLink::Followed && S_ISLNK(st.st_mode) && FollowsLink(folder.Descriptor(), st))
    if (const QString target = LinkTargetOf(at.Fd, path); !target.isEmpty())
      return JudgeChosenFile(target, ChosenLink::Refused); // the file it leads to, judged as the name is
  return {path, PinnedFile::Of(st)};
}

} // namespace qx
