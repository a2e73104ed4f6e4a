#include "platform/sys/ClientFolder.h"

#include "platform/sys/ClientAccess.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"
#include "platform/sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qx {
namespace {

// Whether owner, who owns a folder beside client, may already change the client: what that
// user made there gives them nothing they lack.
bool TrustedOwner(uid_t owner, const QString& client) {
  return owner == 0 || owner == FileSystemUser() || MayChangeClient(owner, client, true);
}

// Besides its owner, who may write in a folder: the users and groups its list names with
// that right (cut by the list's mask), its group, and everyone.
struct FolderWriters {
  std::vector<uid_t> Users;
  std::vector<gid_t> Groups;
  bool Everyone = false;
};

// Reads who may write in the folder at path, whose status is st, from its list, or from its
// bits where the file system keeps no lists; false when the list cannot be read.
bool WritersOf(const QByteArray& path, const struct stat& st, FolderWriters& writers) {
  writers.Everyone = st.st_mode & S_IWOTH;
  const acl_t list = ::acl_get_file(path.constData(), ACL_TYPE_ACCESS);
  if (!list) {
    if (errno != EOPNOTSUPP) return false;
    if (st.st_mode & S_IWGRP) writers.Groups.push_back(st.st_gid);
    return true;
  }
  // The mask cuts every entry but the owner's and everyone's; a list without one has no
  // named entries, and its group entry is the group's bits.
  bool maskWrites = true;
  std::vector<std::pair<acl_tag_t, id_t>> writing;
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(list, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    acl_permset_t rights = nullptr;
    if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &rights) != 0) {
      ::acl_free(list);
      return false;
    }
    const bool writes = ::acl_get_perm(rights, ACL_WRITE) == 1;
    if (tag == ACL_MASK) maskWrites = writes;
    if (!writes || (tag != ACL_USER && tag != ACL_GROUP && tag != ACL_GROUP_OBJ)) continue;
    id_t id = st.st_gid;
    if (tag != ACL_GROUP_OBJ) {
      void* qualifier = ::acl_get_qualifier(entry);
      if (!qualifier) {
        ::acl_free(list);
        return false;
      }
      id = *static_cast<id_t*>(qualifier);
      ::acl_free(qualifier);
    }
    writing.emplace_back(tag, id);
  }
  ::acl_free(list);
  if (!maskWrites) return true;
  for (const auto& [tag, id] : writing) {
    if (tag == ACL_USER) writers.Users.push_back(uid_t(id));
    else writers.Groups.push_back(gid_t(id));
  }
  return true;
}

// Whether every member of group, those it lists and those whose own group it is, may already
// change the client: so they may where the client lets every member of the group read and
// write it, or where each of them is a user it lets. A user the client names whom the system
// does not know may be in any group: one it does not let change it makes the answer no.
bool EveryMemberMayChange(gid_t group, const ClientAccess& access) {
  if (access.EveryMemberMayReadAndWrite(group)) return true;
  for (const NamedAccess& named : access.Named)
    if (!named.IsGroup && !access.MayChange(uid_t(named.Id)) && !::getpwuid(uid_t(named.Id))) return false;
  const struct group* entry = ::getgrgid(group);
  if (!entry) return false;
  std::vector<QByteArray> listed;
  for (char** name = entry->gr_mem; name && *name; ++name) listed.emplace_back(*name);
  for (const QByteArray& name : listed) {
    const struct passwd* user = ::getpwnam(name.constData());
    if (!user || !access.MayChange(user->pw_uid)) return false;
  }
  std::vector<uid_t> own;
  ::setpwent();
  while (const struct passwd* user = ::getpwent())
    if (user->pw_gid == group) own.push_back(user->pw_uid);
  ::endpwent();
  return std::all_of(own.begin(), own.end(), [&](uid_t uid) { return access.MayChange(uid); });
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

// What to do about the folder path of owner, a user who may not change the client, where a
// command keeps its copies of it: the folder may serve the other clients of the folder above
// (a clerk who left the office made it), so it is no more removed than the client is moved.
// An administrator gives it, and what its owner made in it, to root with the office program,
// which changes the links themselves, never what they lead to, nothing on a disk mounted below
// it, the top of that disk included, and each file only while the owner still owns it, so that
// nothing a clerk renames or links meanwhile leads it elsewhere. The command names the folder by
// its real path. Where this user may rename the folder in the folder above, doing so lets the
// command make a new one.
QString StrangersFolderWayOut(const QString& path, uid_t owner) {
  const QString above = QFileInfo(path).absolutePath();
  struct stat st {};
  const uid_t user = FileSystemUser();
  const bool mayRename = FolderWriteError(above) == 0 && ::stat(QFile::encodeName(above).constData(), &st) == 0 &&
                         (!(st.st_mode & S_ISVTX) || st.st_uid == user || user == 0);
  const struct passwd* account = ::getpwuid(owner);
  const QString who = account ? QString::fromLocal8Bit(account->pw_name) : QString::number(owner);
  const QString real = QFileInfo(path).canonicalFilePath();
  const QString administrator = "ask an administrator to give it and what " + UserName(owner) +
                                " owns in it to root (" +
                                OfficeCommandText("give-to-root", {real.isEmpty() ? path : real, who}) +
                                "), then try again.";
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
    ClientAccess access;
    const bool undecided = ReadClientFileAccess(client, true, access) && access.UndecidedFor(st.st_uid);
    error = "The folder " + path + " of " + owner + "," + where + ", was made by " +
            (undecided ? QStringLiteral("a user the system cannot look up to tell whether they may change the client")
                       : QStringLiteral("a user who may not change the client")) +
            ": nothing has been written there. " + StrangersFolderWayOut(path, st.st_uid);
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
  // Besides the folder's owner and root, only those its bits or its list let write there may
  // rename what another user made, and nobody where the sticky bit is set.
  FolderWriters writers;
  if (!(st.st_mode & S_ISVTX) && !WritersOf(path, st, writers)) return true;
  // A folder of this user's or root's in which nobody else may rename needs nothing of the
  // client to be judged.
  const bool ownerTrusted = st.st_uid == 0 || st.st_uid == FileSystemUser();
  if (ownerTrusted && writers.Users.empty() && writers.Groups.empty() && !writers.Everyone) return false;
  // Those who may rename there and may already change the client gain nothing by swapping
  // its copies: a group folder whose clients are the group's needs no other place.
  ClientAccess access;
  if (!ReadClientFileAccess(client, true, access) || !(ownerTrusted || access.MayChange(st.st_uid))) return true;
  const auto mayChange = [&](uid_t uid) { return access.MayChange(uid); };
  const auto everyMember = [&](gid_t group) { return EveryMemberMayChange(group, access); };
  return !std::all_of(writers.Users.begin(), writers.Users.end(), mayChange) ||
         !std::all_of(writers.Groups.begin(), writers.Groups.end(), everyMember) ||
         (writers.Everyone && !access.EveryoneMayReadAndWrite());
}

} // namespace qx
