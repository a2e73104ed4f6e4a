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
         (::acl_get_perm(set, ACL_EXECUTE) == 1 ? ExecuteRight : 0);
}

// Takes the entries of list into access; false when the list cannot be read.
bool TakeList(acl_t list, ClientAccess& access) {
  Rights mask = AllRights, group = 0;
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
  // The system reads a list whose mask grants nothing as the bits alone: its named users and
  // groups fall under the owning group's rights (none) or everyone's.
  if (mask == 0) access.Named.clear();
  access.GroupRights = group & mask;
  for (NamedAccess& named : access.Named) named.Granted &= mask;
  return true;
}

// Reads the access of the open file fd, whose status is st, into access; false when its list
// cannot be read.
bool ReadAccess(int fd, const struct stat& st, ClientAccess& access) {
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

// The groups of the user uid: for this user those this process holds, which decide what the
// system lets it do whether or not its user database lists them; for any other user those the
// system gives them. False when it does not know the user.
bool GroupsOf(uid_t uid, std::vector<gid_t>& groups) {
  if (uid == FileSystemUser()) {
    groups = FileSystemGroups();
    return true;
  }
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

bool IsMember(const std::vector<gid_t>& groups, gid_t gid) {
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Which of the entries of the list of access decide for a user it does not name, other than
// its owner, who is a member of groups: those of the groups the list has that they are in,
// else everyone's.
std::vector<Rights> GroupClassEntries(const ClientAccess& access, const std::vector<gid_t>& groups) {
  std::vector<Rights> matched;
  if (IsMember(groups, access.Group)) matched.push_back(access.GroupRights);
  for (const NamedAccess& named : access.Named)
    if (named.IsGroup && IsMember(groups, gid_t(named.Id))) matched.push_back(named.Granted);
  if (matched.empty()) matched.push_back(access.OtherRights);
  return matched;
}

// Which of the entries of the list of access decide for the user uid, a member of groups:
// the owner's, their named entry, or those of the groups the list has that they are in,
// else everyone's.
std::vector<Rights> DecidingEntries(const ClientAccess& access, uid_t uid, const std::vector<gid_t>& groups) {
  if (uid == access.Owner) return {access.OwnerRights};
  for (const NamedAccess& named : access.Named)
    if (!named.IsGroup && named.Id == uid) return {named.Granted};
  return GroupClassEntries(access, groups);
}

// Adds an entry of tag (for the user or group id, where named) granting rights to list.
bool AddEntry(acl_t& list, acl_tag_t tag, const unsigned* id, Rights rights) {
  acl_entry_t entry = nullptr;
  acl_permset_t set = nullptr;
  if (::acl_create_entry(&list, &entry) != 0 || ::acl_set_tag_type(entry, tag) != 0 ||
      (id && ::acl_set_qualifier(entry, id) != 0) || ::acl_get_permset(entry, &set) != 0 || ::acl_clear_perms(set) != 0)
    return false;
  const std::pair<acl_perm_t, Rights> perms[] = {
      {ACL_READ, ReadRight}, {ACL_WRITE, WriteRight}, {ACL_EXECUTE, ExecuteRight}};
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
  // A mask that grants nothing would have the system read the list as the bits alone, and
  // let the named users and groups it denies have everyone's rights: the execute right keeps
  // the list in force, and grants nobody anything no entry has.
  if (mask == 0) mask = ExecuteRight;
  // Owned only once whole: adding an entry may move the list.
  if (made && AddEntry(list, ACL_MASK, nullptr, mask)) return AccessList(list);
  ::acl_free(list);
  return nullptr;
}

// The rights of a class of the mode bits: 6 for the owner, 3 for the group, 0 for everyone.
Rights ClassOf(mode_t mode, int shift) { return (mode >> shift) & AllRights; }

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

// The rights of one entry that stands for two a user matches both of: the larger where one
// holds the other; else what both grant, so that no one entry grants what neither did.
Rights Combined(Rights one, Rights other) {
  if ((one & other) == one || (one & other) == other) return one | other;
  return one & other;
}

// What the client grants each user on the file st, whose owner and group are what this user
// could give it; group is the one that takes the client's group's entry (a new client's
// folder's group). Where the file has another owner, the client's owner keeps their rights by
// a named entry; where it has another group, the client's group does, and the file's own group
// gets what the client grants every user it does not name. Nobody is named twice, nor the
// file's own owner or group: the list's entries for its owner and owning group decide for
// them.
ClientAccess EntriesFor(const ClientAccess& client, const struct stat& st, gid_t group) {
  ClientAccess file;
  file.Owner = st.st_uid;
  file.Group = st.st_gid;
  file.OtherRights = client.OtherRights;
  file.OwnerRights = st.st_uid == client.Owner ? client.OwnerRights : client.RightsOf(st.st_uid, FileSystemGroups());
  if (st.st_uid != client.Owner) file.Named.push_back({false, client.Owner, client.OwnerRights});
  // The system ignores an entry naming the client's owner; the file's owner has its own.
  for (const NamedAccess& named : client.Named)
    if (!named.IsGroup && named.Id != client.Owner && named.Id != st.st_uid) file.Named.push_back(named);
  std::vector<NamedAccess> groups{{true, group, client.GroupRights}};
  for (const NamedAccess& named : client.Named) {
    if (!named.IsGroup) continue;
    const auto same = std::find_if(groups.begin(), groups.end(), [&](const NamedAccess& g) { return g.Id == named.Id; });
    if (same == groups.end()) groups.push_back(named);
    else same->Granted = Combined(same->Granted, named.Granted);
  }
  file.GroupRights = client.UnnamedUsersLeast();
  for (const NamedAccess& entry : groups) {
    if (entry.Id == st.st_gid) file.GroupRights = entry.Granted;
    else file.Named.push_back(entry);
  }
  return file;
}

// Narrows the entries of a file written from a client by the bits of the plain file it
// replaces, replaced: each by the class of those bits that decided for whom it grants there.
// The owner's bits decide for its owner (or, where that was this user, for the file's owner
// now); the group's for its group's members and for the users and groups a file written from
// the client names (then its group bits are its list's mask): those the client names, and the
// client's owner where another user owns the file; everyone's for everyone else. Where the
// system does not know a user's groups, both the group's and everyone's.
void NarrowBy(ClientAccess& file, const ClientAccess& client, const FilePermissions& replaced) {
  const uid_t keptOwner = replaced.Owner == FileSystemUser() ? file.Owner : replaced.Owner;
  const Rights owner = ClassOf(replaced.Mode, 6), group = ClassOf(replaced.Mode, 3), other = ClassOf(replaced.Mode, 0);
  const auto namedByCopies = [&](uid_t uid) {
    return uid == client.Owner || std::any_of(client.Named.begin(), client.Named.end(), [&](const NamedAccess& named) {
             return !named.IsGroup && named.Id == uid;
           });
  };
  const auto classOf = [&](uid_t uid) {
    if (uid == keptOwner) return owner;
    if (namedByCopies(uid)) return group;
    const std::optional<std::vector<gid_t>> groups = KnownGroups(uid);
    if (!groups) return group & other;
    return IsMember(*groups, replaced.Group) ? group : other;
  };
  file.OwnerRights &= classOf(file.Owner);
  file.GroupRights &= group;
  file.OtherRights &= other;
  for (NamedAccess& named : file.Named) named.Granted &= named.IsGroup ? group : classOf(named.Id);
}

// Which requests, each a set of rights asked at once, some one of entries grants.
unsigned RequestsGranted(const std::vector<Rights>& entries) {
  unsigned requests = 0;
  for (Rights asked = 0; asked <= AllRights; ++asked)
    if (std::any_of(entries.begin(), entries.end(), [&](Rights entry) { return (asked & ~entry) == 0; }))
      requests |= 1u << asked;
  return requests;
}

// The groups the list of access has entries for: its owning group and the groups it names.
std::vector<gid_t> ListedGroups(const ClientAccess& access) {
  std::vector<gid_t> listed{access.Group};
  for (const NamedAccess& named : access.Named)
    if (named.IsGroup) listed.push_back(gid_t(named.Id));
  return listed;
}

// The groups of listed that the bits of set pick, the first group by the lowest bit.
std::vector<gid_t> GroupSet(const std::vector<gid_t>& listed, unsigned set) {
  std::vector<gid_t> groups;
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (set >> i & 1) groups.push_back(listed[i]);
  return groups;
}

// Past this many groups the sets of them are too many to try one by one.
constexpr std::size_t MostGroupsTried = 12;

// Whether the named entry at of the list of file gives some user other rights than they
// would have without it. A user's entry decides for them alone, a group's for its members:
// each is tried in every set of the list's groups that a process of theirs may hold, which for
// a user the system knows may be more or fewer groups than it gives them today (a session
// keeps the groups of its login). An entry that grants is needed where it grants more in the
// groups the system gives its user, or in any set where the system does not know them; one
// that shuts out is needed wherever its user would get more without it: a user shut out stays
// so, in whatever groups they are.
bool Decides(const ClientAccess& file, std::size_t at) {
  const NamedAccess entry = file.Named[at];
  ClientAccess without = file;
  without.Named.erase(without.Named.begin() + std::ptrdiff_t(at));
  const auto granted = [&](const ClientAccess& access, const std::vector<gid_t>& groups) {
    return RequestsGranted(entry.IsGroup ? GroupClassEntries(access, groups)
                                         : DecidingEntries(access, uid_t(entry.Id), groups));
  };
  const std::vector<gid_t> listed = ListedGroups(file);
  if (listed.size() > MostGroupsTried) return true; // it stays
  std::optional<std::vector<gid_t>> known;
  if (!entry.IsGroup) known = KnownGroups(uid_t(entry.Id));
  for (unsigned set = 0; set < 1u << listed.size(); ++set) {
    const std::vector<gid_t> groups = GroupSet(listed, set);
    const bool asKnown = known && std::all_of(listed.begin(), listed.end(), [&](gid_t gid) {
                           return IsMember(groups, gid) == IsMember(*known, gid);
                         });
    if (entry.IsGroup && !IsMember(groups, gid_t(entry.Id))) continue;
    const unsigned with = granted(file, groups), alone = granted(without, groups);
    if (known && !asKnown ? (alone & ~with) != 0 : alone != with) return true;
  }
  return false;
}

// Drops the named entries of file that give nobody other rights than the rest of it does.
// Each dropped entry leaves every user's rights as they were, so what remains grants each
// what the whole did.
void DropNeedless(ClientAccess& file) {
  for (std::size_t at = file.Named.size(); at-- > 0;)
    if (!Decides(file, at)) file.Named.erase(file.Named.begin() + std::ptrdiff_t(at));
}

// The bits that stand for the entries of file where the file system keeps no list: the
// users and groups it named fall under the group's or everyone's bits, which then grant none
// of them more than the list did. (A named group's members in the file's group lose nothing
// there.)
mode_t BitsFor(const ClientAccess& file) {
  Rights group = file.GroupRights, other = file.OtherRights;
  for (const NamedAccess& named : file.Named) {
    if (!named.IsGroup) group &= named.Granted;
    other &= named.Granted;
  }
  return mode_t(file.OwnerRights << 6 | group << 3 | other);
}

// Gives fd the access of a file written from the client (GiveFileAccess); folderGroup is the
// group of a folder with the setgid bit it was made in, where a new client takes that group.
bool GiveClientAccess(int fd, const ClientAccess& client, const WrittenAccess& access,
                      std::optional<gid_t> folderGroup) {
  const uid_t user = FileSystemUser();
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const gid_t group = access.What == Made::NewClient && folderGroup && !access.Replaced ? *folderGroup : client.Group;
  const uid_t owner = user == 0 ? client.Owner : st.st_uid;
  if (st.st_uid != owner || st.st_gid != group) {
    // Only root gives a file away; any member of a group may give it that group.
    if (::fchown(fd, owner, group) != 0 && errno != EPERM) return false;
    if (::fstat(fd, &st) != 0) return false;
  }
  ClientAccess file = EntriesFor(client, st, group);
  // A replaced file that this user or the client's owner keeps narrower stays so.
  if (access.Replaced && (access.Replaced->Owner == user || access.Replaced->Owner == client.Owner))
    NarrowBy(file, client, *access.Replaced);
  // A marker's owner reads and writes it: its maker, or the client's owner, to whom root gives
  // it and who may always give themselves the rights on the client.
  if (access.What == Made::Marker) file.OwnerRights |= ReadAndWrite;
  if (access.What == Made::Lock) {
    file.OwnerRights &= ReadRight;
    file.GroupRights &= ReadRight;
    file.OtherRights &= ReadRight;
    for (NamedAccess& named : file.Named) named.Granted &= ReadRight;
  }
  DropNeedless(file);
  // A list is given wherever the file holds one, a default list of its folder included, so
  // that nothing the folder would add stays.
  const int listed = ::acl_extended_fd(fd);
  const bool lists = !(listed < 0 && errno == EOPNOTSUPP);
  if (listed < 0 && lists) return false;
  if (lists && (listed == 1 || !file.Named.empty())) {
    const AccessList list = WrittenList(file.OwnerRights, file.GroupRights, file.OtherRights, file.Named);
    if (!list) return false;
    if (::acl_set_fd(fd, list.get()) == 0) return true;
    if (errno != EOPNOTSUPP) return false;
  }
  return GivePermissions(fd, {BitsFor(file), st.st_uid, st.st_gid});
}

// The rights on a folder made for the copies of a client of an entry of the client granting
// rights: reading and writing it lets make files there (the right to enter added); reading
// it lets list the folder and reach the copies, which grant no more than the client; anything
// else grants nothing.
Rights ForCopies(Rights rights) {
  return ReadsAndWrites(rights) ? AllRights : (rights & ReadRight) ? ReadRight | ExecuteRight : 0;
}

// Whether the folder of access folder lets a user it does not name, other than its owner, who
// is a member of groups, enter it.
bool MembersEnter(const ClientAccess& folder, const std::vector<gid_t>& groups) {
  const std::vector<Rights> entries = GroupClassEntries(folder, groups);
  return std::any_of(entries.begin(), entries.end(), [](Rights rights) { return (rights & ExecuteRight) != 0; });
}

// Whether the folder of access folder lets the user uid enter it: in the groups they hold
// (GroupsOf), or, where the system does not know them, in some set of the folder's groups.
bool LetsEnter(const ClientAccess& folder, uid_t uid) {
  std::vector<gid_t> groups;
  if (uid == 0) return true;
  if (uid == folder.Owner || GroupsOf(uid, groups)) return (folder.RightsOf(uid, groups) & ExecuteRight) != 0;
  const std::vector<gid_t> listed = ListedGroups(folder);
  if (listed.size() > MostGroupsTried) return true;
  for (unsigned set = 0; set < 1u << listed.size(); ++set)
    if (folder.RightsOf(uid, GroupSet(listed, set)) & ExecuteRight) return true;
  return false;
}

} // namespace

bool ClientAccess::MayReadAndWrite(uid_t uid, const std::vector<gid_t>& groups) const {
  // One entry must grant both: a member of groups the list names never falls back to
  // everyone's rights.
  const std::vector<Rights> entries = DecidingEntries(*this, uid, groups);
  return uid == 0 || std::any_of(entries.begin(), entries.end(), ReadsAndWrites);
}

bool ClientAccess::UndecidedFor(uid_t uid) const {
  std::vector<gid_t> groups;
  if (uid == 0 || uid == Owner || GroupsOf(uid, groups) || MayReadAndWrite(uid)) return false;
  for (const NamedAccess& named : Named)
    if (!named.IsGroup && named.Id == uid) return false;
  return std::any_of(Named.begin(), Named.end(),
                     [](const NamedAccess& named) { return named.IsGroup && ReadsAndWrites(named.Granted); }) ||
         ReadsAndWrites(GroupRights);
}

std::optional<std::vector<gid_t>> KnownGroups(uid_t uid) {
  std::vector<gid_t> groups;
  if (!GroupsOf(uid, groups)) return std::nullopt;
  return groups;
}

Rights ClientAccess::RightsOf(uid_t uid, const std::vector<gid_t>& groups) const {
  Rights rights = 0;
  for (const Rights entry : DecidingEntries(*this, uid, groups)) rights |= entry;
  return rights;
}

bool ClientAccess::MayReadAndWrite(uid_t uid) const {
  std::vector<gid_t> groups;
  if (uid == 0 || uid == Owner || GroupsOf(uid, groups)) return MayReadAndWrite(uid, groups);
  for (const NamedAccess& named : Named)
    if (!named.IsGroup && named.Id == uid) return ReadsAndWrites(named.Granted);
  return ReadsAndWrites(UnnamedUsersLeast());
}

bool ClientAccess::EveryMemberMayReadAndWrite(gid_t group) const {
  // Each named user decides by their own entry, wherever the system puts them; the owner may
  // always give themselves the rights, and so never counts as one who may not.
  const auto memberWhoMayNot = [&](uid_t uid, Rights rights) {
    std::vector<gid_t> groups;
    return !ReadsAndWrites(rights) &&
           (!GroupsOf(uid, groups) || std::find(groups.begin(), groups.end(), group) != groups.end());
  };
  for (const NamedAccess& named : Named)
    if (!named.IsGroup && memberWhoMayNot(uid_t(named.Id), named.Granted)) return false;
  if (group == Group && ReadsAndWrites(GroupRights)) return true;
  for (const NamedAccess& named : Named)
    if (named.IsGroup && named.Id == group && ReadsAndWrites(named.Granted)) return true;
  // Members whose group the list does not name get no less than any user it does not name.
  return ReadsAndWrites(UnnamedUsersLeast());
}

bool ClientAccess::EveryoneMayReadAndWrite() const { return ReadsAndWrites(EveryoneLeast()); }

Rights ClientAccess::UnnamedUsersLeast() const {
  Rights least = OtherRights & GroupRights;
  for (const NamedAccess& named : Named)
    if (named.IsGroup) least &= named.Granted;
  return least;
}

Rights ClientAccess::EveryoneLeast() const {
  Rights least = UnnamedUsersLeast();
  for (const NamedAccess& named : Named)
    if (!named.IsGroup) least &= named.Granted;
  return least;
}

OtherWriters OtherWritersOf(const ClientAccess& access) {
  OtherWriters writers;
  writers.Everyone = (access.OtherRights & WriteRight) != 0;
  if (access.GroupRights & WriteRight) writers.Groups.push_back(access.Group);
  for (const NamedAccess& named : access.Named) {
    if (!(named.Granted & WriteRight)) continue;
    if (named.IsGroup) writers.Groups.push_back(gid_t(named.Id));
    else writers.Users.push_back(uid_t(named.Id));
  }
  return writers;
}

bool ReadClientAccess(int fd, ClientAccess& access) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  return ReadAccess(fd, st, access);
}

bool ReadAccessOf(int fd, ClientAccess& access) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && ReadAccess(fd, st, access);
}

bool ReadFolderAccess(const QString& path, ClientAccess& access) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool read = ReadAccessOf(fd, access);
  const int error = errno;
  ::close(fd);
  errno = error;
  return read;
}

std::optional<FilePermissions> ReplacedPermissions(const QString& target) {
  struct stat st {};
  if (::lstat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
    return std::nullopt;
  return FilePermissions{st.st_mode & 07777, st.st_uid, st.st_gid};
}

bool GiveFileAccess(int fd, const QString& folder, const WrittenAccess& access) {
  if (!access.Client) return GiveOwnFileAccess(fd, access.Replaced);
  std::optional<gid_t> folderGroup;
  if (struct stat st {}; ::stat(QFile::encodeName(folder).constData(), &st) == 0 && (st.st_mode & S_ISGID))
    folderGroup = st.st_gid;
  return GiveClientAccess(fd, *access.Client, access, folderGroup);
}

int MakeFileWithAccess(const QString& path, const WrittenAccess& access) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (GiveFileAccess(fd, QFileInfo(path).absolutePath(), access)) return fd;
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

ClientAccess CopiesFolderAccess(const ClientAccess& client, const ClientAccess& parent, const struct stat& st,
                                mode_t base) {
  ClientAccess copies = client;
  for (Rights* rights : {&copies.OwnerRights, &copies.GroupRights, &copies.OtherRights}) *rights = ForCopies(*rights);
  for (NamedAccess& named : copies.Named) named.Granted = ForCopies(named.Granted);
  ClientAccess folder = EntriesFor(copies, st, st.st_gid);
  // What the folder would grant made like any other there: the umask's bits, its owner and
  // the group the system gave it. A named entry takes the place of those for its user or
  // group, and so keeps what they would have had.
  ClientAccess made;
  made.Owner = st.st_uid;
  made.Group = st.st_gid;
  made.OwnerRights = ClassOf(base, 6);
  made.GroupRights = ClassOf(base, 3);
  made.OtherRights = ClassOf(base, 0);
  folder.OwnerRights |= made.OwnerRights;
  folder.GroupRights |= made.GroupRights;
  folder.OtherRights |= made.OtherRights;
  for (NamedAccess& named : folder.Named) {
    std::vector<gid_t> groups;
    named.Granted |= named.IsGroup                         ? made.OtherRights
                     : GroupsOf(uid_t(named.Id), groups) ? made.RightsOf(uid_t(named.Id), groups)
                                                         : made.GroupRights | made.OtherRights;
  }
  // Nobody the folder above shuts out is let in: each entry grants nothing where those it
  // decides for may not enter that folder, and a user it shuts out by name is shut out here.
  if (!MembersEnter(parent, {})) folder.OtherRights = 0;
  if (!MembersEnter(parent, {folder.Group})) folder.GroupRights = 0;
  for (NamedAccess& named : folder.Named)
    if (named.IsGroup ? !MembersEnter(parent, {gid_t(named.Id)}) : !LetsEnter(parent, uid_t(named.Id)))
      named.Granted = 0;
  for (const NamedAccess& named : parent.Named) {
    const auto same = [&](const NamedAccess& other) { return !other.IsGroup && other.Id == named.Id; };
    if (!named.IsGroup && !(named.Granted & ExecuteRight) && named.Id != folder.Owner &&
        std::none_of(folder.Named.begin(), folder.Named.end(), same))
      folder.Named.push_back({false, named.Id, 0});
  }
  return folder;
}

} // namespace qx
