#include "platform/sys/ClientAccess.h"

#include <QFile>
#include <QFileInfo>

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

bool ReadsAndWrites(Rights rights) { return (rights & ReadAndWrite) == ReadAndWrite; }

struct ListDeleter {
  void operator()(void* list) const { ::acl_free(list); }
};
using AccessList = std::unique_ptr<std::remove_pointer_t<acl_t>, ListDeleter>;

// The access control list's name for the open file fd, which also serves a descriptor that
// only locates a file (O_PATH), through which no list can be read directly.
QByteArray ListPath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

Rights RightsOf(acl_entry_t entry) {
  acl_permset_t set = nullptr;
  if (::acl_get_permset(entry, &set) != 0) return 0;
  return (::acl_get_perm(set, ACL_READ) == 1 ? ReadRight : 0) | (::acl_get_perm(set, ACL_WRITE) == 1 ? WriteRight : 0) |
         (::acl_get_perm(set, ACL_EXECUTE) == 1 ? 1u : 0);
}

// Takes the entries of list into access; false when the list cannot be read.
bool TakeList(acl_t list, ClientAccess& access) {
  Rights mask = 7, group = 0;
  acl_entry_t entry = nullptr;
  for (int at = ACL_FIRST_ENTRY; ::acl_get_entry(list, at, &entry) == 1; at = ACL_NEXT_ENTRY) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    if (::acl_get_tag_type(entry, &tag) != 0) return false;
    const Rights rights = RightsOf(entry);
    if (tag == ACL_USER_OBJ) access.OwnerRights = rights;
    else if (tag == ACL_GROUP_OBJ) group = rights;
    else if (tag == ACL_OTHER) access.OtherRights = rights;
    else if (tag == ACL_MASK) mask = rights;
    else if (tag == ACL_USER || tag == ACL_GROUP) {
      const auto* id = static_cast<const unsigned*>(::acl_get_qualifier(entry));
      if (!id) return false;
      access.Named.push_back({tag == ACL_GROUP, *id, rights});
      ::acl_free(const_cast<unsigned*>(id));
    }
  }
  access.GroupRights = group & mask;
  for (NamedAccess& named : access.Named) named.Granted &= mask;
  return true;
}

// The groups the system gives the user uid; false when it does not know the user.
bool GroupsOf(uid_t uid, std::vector<gid_t>& groups) {
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
  int count = 64;
  groups.resize(std::size_t(count));
  if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
    groups.resize(std::size_t(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) return false;
  }
  groups.resize(std::size_t(count));
  return true;
}

// Adds an entry of tag (for the user or group id, where named) granting rights to list.
bool AddEntry(acl_t& list, acl_tag_t tag, const unsigned* id, Rights rights) {
  acl_entry_t entry = nullptr;
  acl_permset_t set = nullptr;
  if (::acl_create_entry(&list, &entry) != 0 || ::acl_set_tag_type(entry, tag) != 0 ||
      (id && ::acl_set_qualifier(entry, id) != 0) || ::acl_get_permset(entry, &set) != 0 || ::acl_clear_perms(set) != 0)
    return false;
  const std::pair<acl_perm_t, Rights> perms[] = {{ACL_READ, ReadRight}, {ACL_WRITE, WriteRight}, {ACL_EXECUTE, 1}};
  for (const auto& [perm, right] : perms)
    if ((rights & right) && ::acl_add_perm(set, perm) != 0) return false;
  return ::acl_set_permset(entry, set) == 0;
}

// The list of a file written from a client: the owner's, group's and everyone's rights, and
// the named entries, with a mask that cuts none of them; without named entries, the list
// the bits alone make.
AccessList WrittenList(Rights owner, Rights group, Rights other, const std::vector<NamedAccess>& named) {
  if (named.empty()) return AccessList(::acl_from_mode(mode_t(owner << 6 | group << 3 | other)));
  acl_t list = ::acl_init(int(named.size()) + 4);
  if (!list) return nullptr;
  Rights mask = group;
  bool made = AddEntry(list, ACL_USER_OBJ, nullptr, owner) && AddEntry(list, ACL_GROUP_OBJ, nullptr, group) &&
              AddEntry(list, ACL_OTHER, nullptr, other);
  for (const NamedAccess& entry : named) {
    made = made && AddEntry(list, entry.IsGroup ? ACL_GROUP : ACL_USER, &entry.Id, entry.Granted);
    mask |= entry.Granted;
  }
  // Owned only once whole: adding an entry may move the list.
  if (made && AddEntry(list, ACL_MASK, nullptr, mask)) return AccessList(list);
  ::acl_free(list);
  return nullptr;
}

// The rights of a class of the mode bits: 6 for the owner, 3 for the group, 0 for everyone.
Rights ClassOf(mode_t mode, int shift) { return (mode >> shift) & 7; }

// Gives the file fd, made by this user without anything but its maker's access, the bits
// and group of a file of this user's that it replaces, or else what the umask gives.
bool GiveOwnFileAccess(int fd, const std::optional<FilePermissions>& replaced) {
  FilePermissions permissions{NewFileMode(), FileSystemUser(), gid_t(-1)};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  permissions.Group = st.st_gid;
  if (replaced && replaced->Owner == FileSystemUser()) {
    permissions.Mode = replaced->Mode & 0777;
    permissions.Group = replaced->Group;
  }
  return GivePermissions(fd, permissions);
}

// Gives fd the access of a file written from the client (MakeFileWithAccess); folderGroup is
// the group of a folder with the setgid bit it was made in, where it takes that group.
bool GiveClientAccess(int fd, const ClientAccess& client, const WrittenAccess& access,
                      std::optional<gid_t> folderGroup) {
  const uid_t user = FileSystemUser();
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const gid_t group = access.NewClient && folderGroup && !access.Replaced ? *folderGroup : client.Group;
  const uid_t owner = user == 0 ? client.Owner : st.st_uid;
  if (st.st_uid != owner || st.st_gid != group) {
    // Only root gives a file away; any member of a group may give it that group.
    if (::fchown(fd, owner, group) != 0 && errno != EPERM) return false;
    if (::fstat(fd, &st) != 0) return false;
  }
  const bool ownGroup = st.st_gid == group;
  Rights ownerRights = client.OwnerRights;
  Rights groupRights = ownGroup ? client.GroupRights : client.LeastRights(false);
  Rights otherRights = client.OtherRights;
  std::vector<NamedAccess> named = client.Named;
  // A replaced file that this user or the client's owner keeps narrower stays so.
  if (access.Replaced && (access.Replaced->Owner == user || access.Replaced->Owner == client.Owner)) {
    const mode_t kept = access.Replaced->Mode;
    ownerRights &= ClassOf(kept, 6);
    groupRights &= ClassOf(kept, 3);
    otherRights &= ClassOf(kept, 0);
    for (NamedAccess& entry : named) entry.Granted &= ClassOf(kept, 3);
  }
  if (access.MakerReadsAndWrites) ownerRights |= ReadAndWrite;
  // A list is given wherever the file holds one, a default list of its folder included, so
  // that nothing the folder would add stays.
  const int listed = ::acl_extended_fd(fd);
  const bool lists = !(listed < 0 && errno == EOPNOTSUPP);
  if (listed < 0 && lists) return false;
  if (lists && (listed == 1 || !named.empty())) {
    const AccessList list = WrittenList(ownerRights, groupRights, otherRights, named);
    if (!list) return false;
    if (::acl_set_fd(fd, list.get()) == 0) return true;
    if (errno != EOPNOTSUPP) return false;
  }
  if (!named.empty()) {
    // Without a list, the users and groups it named fall under the group's or everyone's
    // bits, which then grant none of them more than the list did.
    Rights namedUsers = 7;
    for (const NamedAccess& entry : named)
      if (!entry.IsGroup) namedUsers &= entry.Granted;
    groupRights = (ownGroup ? groupRights : client.LeastRights(true)) & namedUsers;
    otherRights = client.LeastRights(true) & otherRights;
  }
  return GivePermissions(fd, {mode_t(ownerRights << 6 | groupRights << 3 | otherRights), st.st_uid, st.st_gid});
}

} // namespace

bool ClientAccess::MayReadAndWrite(uid_t uid, const std::vector<gid_t>& groups) const {
  if (uid == 0) return true;
  if (uid == Owner) return ReadsAndWrites(OwnerRights);
  for (const NamedAccess& named : Named)
    if (!named.IsGroup && named.Id == uid) return ReadsAndWrites(named.Granted);
  // A member of groups the list names gets what one of their entries grants, and never
  // falls back to everyone's rights.
  const auto member = [&](gid_t gid) { return std::find(groups.begin(), groups.end(), gid) != groups.end(); };
  bool matched = false;
  if (member(Group)) {
    matched = true;
    if (ReadsAndWrites(GroupRights)) return true;
  }
  for (const NamedAccess& named : Named)
    if (named.IsGroup && member(gid_t(named.Id))) {
      matched = true;
      if (ReadsAndWrites(named.Granted)) return true;
    }
  return !matched && ReadsAndWrites(OtherRights);
}

bool ClientAccess::MayReadAndWrite(uid_t uid) const {
  std::vector<gid_t> groups;
  if (uid == 0 || uid == Owner || GroupsOf(uid, groups)) return MayReadAndWrite(uid, groups);
  for (const NamedAccess& named : Named)
    if (!named.IsGroup && named.Id == uid) return ReadsAndWrites(named.Granted);
  return ReadsAndWrites(LeastRights(false)) && ReadsAndWrites(GroupRights);
}

bool ClientAccess::EveryMemberMayReadAndWrite(gid_t group) const {
  for (const NamedAccess& named : Named) {
    if (named.IsGroup || ReadsAndWrites(named.Granted)) continue;
    std::vector<gid_t> groups;
    if (!GroupsOf(uid_t(named.Id), groups) || std::find(groups.begin(), groups.end(), group) != groups.end())
      return false;
  }
  if (group == Group && ReadsAndWrites(GroupRights)) return true;
  for (const NamedAccess& named : Named)
    if (named.IsGroup && named.Id == group && ReadsAndWrites(named.Granted)) return true;
  // Members whose group the list does not name get everyone's rights, unless another group
  // of theirs is named with less.
  return EveryoneMayReadAndWrite();
}

bool ClientAccess::EveryoneMayReadAndWrite() const {
  return ReadsAndWrites(LeastRights(true)) && ReadsAndWrites(GroupRights);
}

Rights ClientAccess::LeastRights(bool namedUsersToo) const {
  Rights least = OtherRights;
  for (const NamedAccess& named : Named)
    if (named.IsGroup || namedUsersToo) least &= named.Granted;
  return least;
}

bool ReadClientAccess(int fd, ClientAccess& access) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  access = {};
  access.Owner = st.st_uid;
  access.Group = st.st_gid;
  access.OwnerRights = (st.st_mode >> 6) & 7;
  access.GroupRights = (st.st_mode >> 3) & 7;
  access.OtherRights = st.st_mode & 7;
  const QByteArray path = ListPath(fd);
  const int extended = ::acl_extended_file(path.constData());
  if (extended == 0 || (extended < 0 && errno == EOPNOTSUPP)) return true;
  if (extended < 0) return false;
  const AccessList list(::acl_get_file(path.constData(), ACL_TYPE_ACCESS));
  return list && TakeList(list.get(), access);
}

std::optional<FilePermissions> ReplacedPermissions(const QString& target) {
  struct stat st {};
  if (::lstat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
    return std::nullopt;
  return FilePermissions{st.st_mode & 07777, st.st_uid, st.st_gid};
}

int MakeFileWithAccess(const QString& path, const WrittenAccess& access) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  std::optional<gid_t> folderGroup;
  if (struct stat folder {}; ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0 &&
                             (folder.st_mode & S_ISGID))
    folderGroup = folder.st_gid;
  if (access.Client ? GiveClientAccess(fd, *access.Client, access, folderGroup) : GiveOwnFileAccess(fd, access.Replaced))
    return fd;
  const int error = errno;
  ::close(fd);
  ::unlink(name.constData());
  errno = error;
  return -1;
}

bool ReadClientAccess(const QString& path, bool followLink, ClientAccess& access) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return false;
  const bool read = ReadClientAccess(fd, access);
  const int error = errno;
  ::close(fd);
  errno = error;
  return read;
}

} // namespace qx
