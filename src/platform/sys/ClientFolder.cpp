#include "platform/sys/ClientFolder.h"

#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <acl/libacl.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

// The owner of the client's employee file; this user when it cannot be told.
uid_t ClientOwner(const QString& client) {
  struct stat st {};
  return ::stat(QFile::encodeName(client).constData(), &st) == 0 ? st.st_uid : FileSystemUser();
}

bool TrustedOwner(uid_t owner, const QString& client) {
  return owner == 0 || owner == FileSystemUser() || owner == ClientOwner(client);
}

} // namespace

bool UseClientFolder(const QString& folder, const QString& client, QString& error) {
  const QString path = QDir::cleanPath(QDir(folder).absolutePath());
  if (!CreateClientFolderIfMissing(path)) {
    error = FileRefusalText(path, FileNeed::Make, errno);
    return false;
  }
  // Looked at through a descriptor opened without following a link (which needs no
  // permission to read the folder), so that what is checked is the folder itself.
  const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  const bool folderThere = fd >= 0 && ::fstat(fd, &st) == 0;
  if (fd >= 0) ::close(fd);
  if (folderThere && TrustedOwner(st.st_uid, client)) return true;
  if (!folderThere && ::lstat(QFile::encodeName(path).constData(), &st) != 0) {
    error = FileRefusalText(path, FileNeed::Read, errno);
    return false;
  }
  const QString owner = UserName(st.st_uid);
  const QString where = " where this command keeps its copies of the client";
  error = S_ISDIR(st.st_mode) ? "The folder " + path + " of " + owner + "," + where +
                                    ", was made by neither this user nor the client's owner"
                              : (S_ISLNK(st.st_mode) ? "The link " : "The file ") + path + " of " + owner +
                                    " stands" + where + ", in place of a folder";
  error += ": nothing has been written there. " +
           (st.st_uid == FileSystemUser() ? QStringLiteral("Move it to another folder, then try again.")
                                          : "Ask " + owner + " or an administrator to remove it, then try again.");
  return false;
}

bool OthersMayRenameIn(const QString& folder, const QString& client) {
  const QByteArray path = QFile::encodeName(folder);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0 || !TrustedOwner(st.st_uid, client)) return true;
  if (st.st_mode & S_ISVTX) return false;
  // A folder whose access list names users or groups of its own is not read further.
  const int listed = ::acl_extended_file(path.constData());
  if (listed != 0 && !(listed < 0 && errno == EOPNOTSUPP)) return true;
  // Those who may rename there and may already read and write the client gain nothing by
  // swapping its copies: a group folder whose clients are the group's needs no other place.
  struct stat c {};
  const bool clientSeen = ::stat(QFile::encodeName(client).constData(), &c) == 0;
  const auto changes = [&](mode_t read, mode_t write) {
    return clientSeen && (c.st_mode & (read | write)) == (read | write);
  };
  // A user of another group than the client's may still be in the client's group, whose
  // bits are then the ones that count.
  const bool groupChanges = changes(S_IRGRP, S_IWGRP);
  const bool everyoneChanges = groupChanges && changes(S_IROTH, S_IWOTH);
  const bool folderGroupChanges = groupChanges && (c.st_gid == st.st_gid || everyoneChanges);
  return ((st.st_mode & S_IWOTH) && !everyoneChanges) || ((st.st_mode & S_IWGRP) && !folderGroupChanges);
}

} // namespace qx
