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

// The access of a folder made for the copies of a client of access client: each entry that
// lets read and write the client lets make files in the folder (the right to enter added),
// and no other entry grants more than reading its names.
ClientAccess ForCopiesOf(ClientAccess client) {
  const auto folderRights = [](Rights& rights) {
    rights = (rights & ReadAndWrite) == ReadAndWrite ? AllRights : rights & ReadRight;
  };
  for (Rights* rights : {&client.OwnerRights, &client.GroupRights, &client.OtherRights}) folderRights(*rights);
  for (NamedAccess& named : client.Named) folderRights(named.Granted);
  return client;
}

// Makes the folder path (one level) for the copies of client where nothing is at its name:
// whoever makes it, every user the client lets read and write it may make files there (the
// access of a file written from the client, ForCopiesOf), whatever the umask, and it keeps the
// setgid and sticky bits of the folder it is made in. True when a folder is there afterwards;
// a folder that could not be given its access does not stay.
bool MakeClientFolderIfMissing(const QString& path, const QString& client) {
  if (QFileInfo(path).isDir()) return true;
  ClientAccess access;
  FilePermissions parent;
  if (!ReadClientFileAccess(client, true, access) || !PermissionsOf(QFileInfo(path).absolutePath(), parent))
    return false;
  const int fd = MakeFolder(path);
  if (fd < 0) return errno == EEXIST; // made meanwhile by another copy
  struct stat st {};
  const mode_t special = parent.Mode & (S_ISGID | S_ISVTX);
  const bool given =
      GiveFileAccess(fd, QFileInfo(path).absolutePath(), {ForCopiesOf(access)}) && ::fstat(fd, &st) == 0 &&
      ((st.st_mode & (S_ISGID | S_ISVTX)) == special || ::fchmod(fd, (st.st_mode & 0777) | special) == 0);
  const int error = errno; // of the step that failed
  ::close(fd);
  if (!given) ::rmdir(QFile::encodeName(path).constData()); // empty: nothing was made in it
  errno = error;
  return given;
}

} // namespace

bool UseClientFolder(const QString& folder, const QString& client, QString& error) {
  const QString path = QDir::cleanPath(QDir(folder).absolutePath());
  if (!MakeClientFolderIfMissing(path, client)) {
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
