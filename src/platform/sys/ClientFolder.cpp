#include "platform/sys/ClientFolder.h"

#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
  struct stat st {};
  if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return true;
  return !TrustedOwner(st.st_uid, client) || ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX));
}

} // namespace qx
