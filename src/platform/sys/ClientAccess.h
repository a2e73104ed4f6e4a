#pragma once
// Who may read and write a client file, as the system decides it, and the access of every
// file the program writes from a client: a copy, a marker, a journal, a list, an export.
// Such a file never lets anyone read or write it who may not read or write the client.
//
// A client's access is its owner's, group's and everyone's rights and, where the file has
// an access control list beyond those, the users and groups the list names. On a file with
// such a list the mode's group bits are the list's mask, not the group's rights: the rights
// kept here are the real ones, each named entry and the group entry already cut by the mask.

#include "platform/sys/FilePermissions.h"

#include <QString>

#include <optional>
#include <utility>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace qx {

// Read, write and execute rights as the mode spells them for "everyone": 4, 2, 1.
using Rights = unsigned;
inline constexpr Rights ReadRight = 4, WriteRight = 2, ExecuteRight = 1, ReadAndWrite = ReadRight | WriteRight,
                        AllRights = ReadAndWrite | ExecuteRight;

// A named user's or group's entry of an access control list, with its rights already cut
// by the list's mask.
struct NamedAccess {
  bool IsGroup = false;
  unsigned Id = 0;
  Rights Granted = 0;
};

struct ClientAccess {
  uid_t Owner = 0;
  gid_t Group = 0;
  Rights OwnerRights = 0;
  Rights GroupRights = 0; // the owning group's entry, cut by the mask
  Rights OtherRights = 0;
  std::vector<NamedAccess> Named;

  // Whether the user uid, a member of groups (its primary group among them), may read and
  // write the client, as the system evaluates the access control list: root may; the owner
  // by the owner's rights; a named user by that entry; a member of the owning group or of
  // named groups when any of those entries grants it, and by none of them otherwise; anyone
  // else by everyone's rights.
  bool MayReadAndWrite(uid_t uid, const std::vector<gid_t>& groups) const;
  // The same for the user uid with the groups the system gives it, or for this user those this
  // process holds. A user the system does not know counts as a member of every group: any
  // group's entry that does not grant, or everyone's rights, refuses them.
  bool MayReadAndWrite(uid_t uid) const;
  // Whether MayReadAndWrite(uid) refuses the user uid only because the system does not know
  // them: it cannot tell their groups, and the entry of one of the list's groups would let
  // them read and write the client.
  bool UndecidedFor(uid_t uid) const;
  // Whether the user uid may already change the client: its owner, who may always give
  // themselves the rights, or a user it lets read and write it (root among them).
  bool MayChange(uid_t uid) const { return uid == Owner || MayReadAndWrite(uid); }
  // What the client lets the user uid, a member of groups, do, as the system evaluates the
  // list for each right on its own: the rights of the entries that decide for them (the
  // owner's, their named entry, or those of all their groups that the list has, else
  // everyone's), together.
  Rights RightsOf(uid_t uid, const std::vector<gid_t>& groups) const;
  // Whether every member of group may change the client (MayChange), whatever else it is.
  // The users the list names decide by their own entries: one who may not counts where the
  // system places them in group, or does not know them. The owner may always.
  bool EveryMemberMayReadAndWrite(gid_t group) const;
  // Whether every user may change the client (MayChange): its owner always may.
  bool EveryoneMayReadAndWrite() const;
  // What the client grants every user its list does not name, whatever groups they are in:
  // everyone's rights, and no more than the owning group or any named group gets.
  Rights UnnamedUsersLeast() const;
  // What the client grants every user but its owner: no more than UnnamedUsersLeast, nor
  // than any named user gets.
  Rights EveryoneLeast() const;
};

// Who besides its owner may write a file or folder, as its access tells: every user its list
// names with that right (root and its owner among them, if named), every group whose entry
// grants it (its own group and those its list names), and everyone where everyone's rights
// do; each entry already cut by the list's mask. What each caller makes of them is its own:
// the rule where bytes are moved, the folders kept beside the clients and the program's own
// files all ask this one judge.
struct OtherWriters {
  std::vector<uid_t> Users;
  std::vector<gid_t> Groups;
  bool Everyone = false;
  // Whether no entry lets anyone but the owner write.
  bool None() const { return Users.empty() && Groups.empty() && !Everyone; }
};
OtherWriters OtherWritersOf(const ClientAccess& access);

// The groups of the user uid: for this user those this process holds, for any other user those
// the system gives them; none when the system does not know the user.
std::optional<std::vector<gid_t>> KnownGroups(uid_t uid);

// The access of the client file at path. A link is followed (a client may be opened
// through one) when followLink; otherwise a link, like anything but a plain file, is not
// read. Nothing needs the right to read the file. False, with errno set, when there is no
// plain file there or its access cannot be read.
bool ReadClientAccess(const QString& path, bool followLink, ClientAccess& access);
// The access of the open file fd.
bool ReadClientAccess(int fd, ClientAccess& access);
// The access of the open file or folder fd, whatever it is (a descriptor that only locates it,
// O_PATH, will do); false, with errno set, where it cannot be read.
bool ReadAccessOf(int fd, ClientAccess& access);
// The access of the folder at path, a link followed, in the same terms; false, with errno
// set, where it cannot be read.
bool ReadFolderAccess(const QString& path, ClientAccess& access);

// The access of the folder st, just made by this user for the copies of a client of access
// client, in a folder of access parent, where base is what the umask gives a new folder. It
// lets in everyone it would let in made like any other folder there (base, with the group the
// system gave it), and everyone the client lets read and write it, with the right to make
// files, or only read it, with the right to list it and reach the copies (which grant nobody
// more than their client). It lets in nobody the folder above shuts out.
ClientAccess CopiesFolderAccess(const ClientAccess& client, const ClientAccess& parent, const struct stat& st,
                                mode_t base);

// What a file written from a client is, as far as its access goes.
enum class Made {
  Copy,      // a copy, list or export of the client
  Marker,    // a marker or journal, which its maker must be able to read and write whatever
             // the client grants them
  Lock,      // the client's lock file, which needs no more than reading: it grants only that
  NewClient, // a new client (Save As): made in a folder with the setgid bit, it takes the
             // folder's group, as the system gives it, with the client's group rights: the
             // office's way to take a client in
};

// The access a file written from a client gets, before its first byte.
struct WrittenAccess {
  WrittenAccess() = default;
  WrittenAccess(std::optional<ClientAccess> client, std::optional<FilePermissions> replaced = std::nullopt,
                Made made = Made::Copy)
      : Client(std::move(client)), Replaced(replaced), What(made) {}

  // The client it is written from; none for a file of this user's own (a report with no
  // client open), which gets the bits and group of a file of this user's that it replaces,
  // or else what the umask gives a new file.
  std::optional<ClientAccess> Client;
  // The plain file it replaces, when there is one: where this user or the client's owner
  // owns it, its bits narrow what the client grants (a copy kept private stays so).
  std::optional<FilePermissions> Replaced;
  Made What = Made::Copy;
};

// The permissions of the plain file at target, which a file written there replaces; none
// when nothing or anything but a plain file of one link is there (a link lends nothing).
std::optional<FilePermissions> ReplacedPermissions(const QString& target);

// Makes the new file path, open for reading and writing, and gives it its access before its
// first byte (GiveFileAccess): until then only this user may open it. It is made only where
// nothing at all is at path, a link included, which is never followed. -1, with errno set,
// when the file could not be made or given its access (EEXIST: something is at path);
// nothing is left then.
int MakeFileWithAccess(const QString& path, const WrittenAccess& access);

// Gives the file fd, just made in folder by this user and open to nobody else yet, the
// access of a file written from the client: every user gets what the client grants them and
// no more. Its owner is this user (root gives it the client's owner); where that is not the
// client's owner, this user gets what the client lets them have. Its group is the client's
// wherever this user may give it that group; where it cannot be, the file's own group gets
// what the client grants every user it does not name. A list is given only where the bits
// alone would give some user other rights: it names the client's owner, group, users and
// groups only where their rights need it (a user the client shuts out by name, in whatever
// groups a process of theirs holds), nobody twice, and never the file's own owner or group;
// it replaces whatever a folder's default list gave the file. Where the file system
// keeps no lists, nobody is named: the bits grant nobody more than the list granted them, so
// that the users and groups it named may lose what they had. Without a client, the bits and
// group of a file of this user's that it replaces, or else what the umask gives.
// False, with errno set, when the access could not be given.
bool GiveFileAccess(int fd, const QString& folder, const WrittenAccess& access);

} // namespace qx
