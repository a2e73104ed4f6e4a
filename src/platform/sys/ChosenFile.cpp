#include "platform/sys/ChosenFile.h"

#include "platform/sys/FileDescriptor.h"
#include "platform/sys/FilePermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstddef>
#include <fcntl.h>
#include <unistd.h>

namespace qx {
namespace {

// Whether a link of status st is the user's own choice: another user's link is no choice of
// theirs, even where it stands at the name they gave.
bool IsUsersLink(const struct stat& st) { return st.st_uid == FileSystemUser() || st.st_uid == 0; }

} // namespace

QString LinkTargetOf(int fd, const QString& path) {
  char target[PATH_MAX];
  const ssize_t length = ::readlinkat(fd, "", target, sizeof target);
  if (length <= 0 || std::size_t(length) >= sizeof target) return {};
  return QDir::cleanPath(QFileInfo(path).absoluteDir().filePath(QFile::decodeName(QByteArray(target, length))));
}

ChosenFile JudgeChosenFile(const QString& path, ChosenLink link) {
  const FileDescriptor at(::open(QFile::encodeName(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (at.Fd < 0 || ::fstat(at.Fd, &st) != 0) return {path, std::nullopt};
  if (link == ChosenLink::Followed && S_ISLNK(st.st_mode) && IsUsersLink(st))
    if (const QString target = LinkTargetOf(at.Fd, path); !target.isEmpty())
      return JudgeChosenFile(target, ChosenLink::Refused); // the file it leads to, judged as the name is
  return {path, PinnedFile::Of(st)};
}

} // namespace qx
