#include "platform/sys/ClientFolder.h"

#include "platform/sys/ClientAccess.h"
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

// Whether owner, who owns a folder beside client, may already change the client: what that
// user made there gives them nothing they lack.
bool TrustedOwner(uid_t owner, const QString& client) {
  return owner == 0 || owner == FileSystemUser() || MayChangeClient(owner, client, true);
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
  if (S_ISDIR(st.st_mode)) {
    // The folder may serve the other users of the client's folder: removing it is no way out.
    ClientAccess access;
    const bool undecided = ReadClientFileAccess(client, true, access) && access.UndecidedFor(st.st_uid);
    error = "The folder " + path + " of " + owner + "," + where + ", was made by " +
            (undecided ? QStringLiteral("a user the system cannot look up to tell whether they may change the client")
                       : QStringLiteral("a user who may not change the client")) +
            ": nothing has been written there. A client that not every user of its folder may change belongs in a "
            "folder of its owner's own, where its copies go below it: move it there, or let the users of its folder "
            "read and write it (through its group or its access list), then try again.";
    return false;
  }
  error = (S_ISLNK(st.st_mode) ? "The link " : "The file ") + path + " of " + owner + " stands" + where +
          ", in place of a folder: nothing has been written there. " +
          (st.st_uid == FileSystemUser() ? QStringLiteral("Move it to another folder, then try again.")
                                         : "Ask " + owner + " or an administrator to remove it, then try again.");
  return false;
}

bool OthersMayRenameIn(const QString& folder, const QString& client) {
  const QByteArray path = QFile::encodeName(folder);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) return true;
  // Besides the folder's owner and root, only its group and everyone may rename there what
  // another user made, and not where the sticky bit is set. A folder whose access list names
  // users or groups of its own is not read further.
  bool othersWrite = false;
  if (!(st.st_mode & S_ISVTX)) {
    const int listed = ::acl_extended_file(path.constData());
    if (listed != 0 && !(listed < 0 && errno == EOPNOTSUPP)) return true;
    othersWrite = st.st_mode & (S_IWGRP | S_IWOTH);
  }
  // A folder of this user's or root's in which nobody else may rename needs nothing of the
  // client to be judged.
  const bool ownerTrusted = st.st_uid == 0 || st.st_uid == FileSystemUser();
  if (ownerTrusted && !othersWrite) return false;
  ClientAccess access;
  if (!ReadClientFileAccess(client, true, access) || !(ownerTrusted || access.MayChange(st.st_uid))) return true;
  // Those who may rename there and may already read and write the client gain nothing by
  // swapping its copies: a group folder whose clients are the group's needs no other place.
  return othersWrite && (((st.st_mode & S_IWOTH) && !access.EveryoneMayReadAndWrite()) ||
                         ((st.st_mode & S_IWGRP) && !access.EveryMemberMayReadAndWrite(st.st_gid)));
}

} // namespace qx
