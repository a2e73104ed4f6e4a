#include "platform/sys/ClientFolder.h"

#include "platform/sys/ClientAccess.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"
#include "platform/sys/FilePin.h"
#include "platform/sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

// Whether owner, who owns a folder beside client, may already change the client: what that
// user made there gives them nothing they lack.
bool TrustedOwner(uid_t owner, const QString& client) {
  return owner == 0 || owner == FileSystemUser() || MayChangeClient(owner, client, true);
}

// Makes the folder path (one level) for copies of a client of the access given, whoever
// makes it, with the access CopiesFolderAccess gives it: it lets in whom a folder made there
// lets in and every user that access lets read and write, whatever the umask, and no user the
// folder above shuts out; it keeps the setgid and sticky bits of the folder above. True when
// a folder is there afterwards; a folder that could not be given its access does not stay.
bool MakeFolderLettingIn(const QString& path, const ClientAccess& access) {
  const QString above = QFileInfo(path).absolutePath();
  ClientAccess parent;
  FilePermissions parentBits;
  if (!ReadFolderAccess(above, parent) || !PermissionsOf(above, parentBits)) return false;
  const mode_t base = NewFolderMode();
  const int fd = MakeFolder(path);
  if (fd < 0) return errno == EEXIST; // made meanwhile by another copy
  struct stat st {};
  const mode_t special = parentBits.Mode & (S_ISGID | S_ISVTX);
  const bool given =
      ::fstat(fd, &st) == 0 && GiveFileAccess(fd, above, {CopiesFolderAccess(access, parent, st, base)}) &&
      ::fstat(fd, &st) == 0 &&
      ((st.st_mode & (S_ISGID | S_ISVTX)) == special || ::fchmod(fd, (st.st_mode & 0777) | special) == 0);
  const int error = errno; // of the step that failed
  ::close(fd);
  if (!given) ::rmdir(QFile::encodeName(path).constData()); // empty: nothing was made in it
  errno = error;
  return given;
}

// Makes the folder path for the copies of client where nothing is at its name, letting in
// whom the client lets in (MakeFolderLettingIn).
bool MakeClientFolderIfMissing(const QString& path, const QString& client) {
  if (QFileInfo(path).isDir()) return true;
  ClientAccess access;
  return ReadClientFileAccess(client, true, access) && MakeFolderLettingIn(path, access);
}

// What to do about the folder path, held open below above and seen as st through what holds
// it, of its owner, a user who may not change the client, where a command keeps its copies of
// it: the folder may serve the other clients of the folder above (a clerk who left the office
// made it), so it is no more removed than the client is moved. An administrator gives it, and
// what its owner made in it, to root with the office program, which changes the links
// themselves, never what they lead to, nothing on a disk mounted below it, the top of that
// disk included, and each file only while the owner still owns it, so that nothing a clerk
// renames or links meanwhile leads it elsewhere. The command names the folder by the path the
// user gave and by the device and inode of the folder judged, so that the step refuses
// whatever else stands at that path by then. Where this user may rename the folder in the
// folder above, doing so lets the command make a new one.
QString StrangersFolderWayOut(const OpenFolder& above, const QString& path, const struct stat& st) {
  struct stat aboveSt {};
  const uid_t user = FileSystemUser();
  const bool mayRename = FolderWriteError(above.Through()) == 0 && ::fstat(above.Descriptor(), &aboveSt) == 0 &&
                         (!(aboveSt.st_mode & S_ISVTX) || aboveSt.st_uid == user || user == 0);
  const struct passwd* account = ::getpwuid(st.st_uid);
  const QString who = account ? QString::fromLocal8Bit(account->pw_name) : QString::number(st.st_uid);
  const QString administrator =
      "ask an administrator to give it and what " + UserName(st.st_uid) + " owns in it to root (" +
      OfficeCommandText("give-to-root", {path, who, QString::fromStdString(FilePin(st))}) + "), then try again.";
  return mayRename ? "Give it another name, so that this command makes a new one, or " + administrator
                   : "A" + administrator.mid(1);
}

} // namespace

bool MakeCopiesFolderIfMissing(const QString& dir) {
  const QString path = QDir::cleanPath(QDir(dir).absolutePath());
  if (QFileInfo(path).isDir()) return true;
  // Users and groups that the list of the folder above names are let in as it lets them in.
  ClientAccess parent;
  if (ReadFolderAccess(QFileInfo(path).absolutePath(), parent) && !parent.Named.empty())
    return MakeFolderLettingIn(path, parent);
  return CreateClientFolderIfMissing(path);
}

bool UseClientFolder(const QString& folder, const QString& client, QString& error) {
  OpenFolder opened;
  return UseClientFolder(folder, client, opened, error);
}

bool UseClientFolder(const QString& folder, const QString& client, OpenFolder& opened, QString& error) {
  const QString path = QDir::cleanPath(QDir(folder).absolutePath());
  // A link on the way that is not followed is named as the folder above is reached below.
  if (!MakeClientFolderIfMissing(path, client) && errno != ELOOP) {
    error = FileRefusalText(path, FileNeed::Make, errno);
    return false;
  }
  // Looked at through the descriptor it is held by, opened without following a link (which
  // needs no permission to read the folder), so that what is checked is the folder itself.
  OpenFolder above;
  const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
  if (!above.Open(QFileInfo(path).absolutePath())) {
    error = above.RefusalText(path, FileNeed::Read, errno);
    return false;
  }
  struct stat st {};
  const bool folderThere =
      opened.OpenBelow(above, QFileInfo(path).fileName()) && ::fstat(opened.Descriptor(), &st) == 0;
  if (folderThere && TrustedOwner(st.st_uid, client)) return true;
  opened = OpenFolder(); // nothing is written there
  if (!folderThere && ::fstatat(above.Descriptor(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    error = FileRefusalText(path, FileNeed::Read, errno);
    return false;
  }
  const QString owner = UserName(st.st_uid);
  const QString where = " where this command keeps its copies of the client";
  // A folder that the open did not find, but a second look does, was put there meanwhile: the
  // refusal says only what the open found, and names no step of an administrator's.
  if (!folderThere && S_ISDIR(st.st_mode)) {
    error = "What stands at " + path + "," + where + ", changed while this command looked at it: nothing has been "
            "written there. Try again.";
    return false;
  }
  if (folderThere) {
    ClientAccess access;
    const bool undecided = ReadClientFileAccess(client, true, access) && access.UndecidedFor(st.st_uid);
    error = "The folder " + path + " of " + owner + "," + where + ", was made by " +
            (undecided ? QStringLiteral("a user the system cannot look up to tell whether they may change the client")
                       : QStringLiteral("a user who may not change the client")) +
            ": nothing has been written there. " + StrangersFolderWayOut(above, path, st);
    return false;
  }
  error = (S_ISLNK(st.st_mode) ? "The link " : "The file ") + path + " of " + owner + " stands" + where +
          ", in place of a folder: nothing has been written there. " +
          (st.st_uid == FileSystemUser() ? QStringLiteral("Move it to another folder, then try again.")
                                         : "Ask " + owner + " or an administrator to remove it, then try again.");
  return false;
}

bool OthersMayRenameIn(const QString& folder, const QString& client) {
  ClientAccess access;
  return OthersMayRenameIn(folder, ReadClientFileAccess(client, true, access) ? &access : nullptr);
}

} // namespace qx
