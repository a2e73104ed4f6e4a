#pragma once
// The permissions of files and folders: reading them, giving them whatever the umask, those
// of the folders and tables the program keeps for every user of a folder (what a file
// written from a client gets is ClientAccess's), and who the user is, as the files see it,
// for the messages that tell who can open a file.

#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace qx {

// Who may do what with a file: its permission bits, its owner and its group.
struct FilePermissions {
  mode_t Mode = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
};

// The permissions of the file (or folder) at path, a link followed; false when it cannot
// be reached.
bool PermissionsOf(const QString& path, FilePermissions& permissions);

// Makes the folder path (one level) where nothing is at its name, for this user alone, through
// the descriptor of the folder it is made in, so that no link is followed: the new folder,
// open for giving it its permissions, or -1 with errno set (EEXIST: something is there).
int MakeFolder(const QString& path);

// Creates one folder level when missing, for a folder the program keeps beside the clients
// (their backup and quarterly copies) before any client is open: it is made with the
// permissions of the folder it is made in, its setgid and sticky bits included, whatever the
// umask, so that whoever may work on the clients there may work in it too. True when it
// exists afterwards. (Made for a client, such a folder takes the client's access instead:
// UseClientFolder.)
bool CreateClientFolderIfMissing(const QString& dir);

// The permissions for a file to be made at path that serves every user of its folder (a
// table the program makes beside others in a shared folder): the read and write bits, the
// owner and the group of the folder, to be given (GivePermissions) whatever the umask.
// False, with errno set, when the folder cannot be reached.
bool PermissionsLikeItsFolder(const QString& path, FilePermissions& permissions);

// Gives the open file fd the permissions' bits, whatever the umask (a folder keeps the
// setgid and sticky bits they carry), and their owner and group as far as this user may
// give them: root gives both, a member of the group the group, anyone else neither (the
// file stays the maker's). A file left in the maker's group grants that group no more than
// it grants everyone. A file system that keeps permissions of its own refuses the bits of a
// file this user owns; that is no failure. False, with errno set, when they could not be
// given otherwise.
bool GivePermissions(int fd, const FilePermissions& permissions);

// Whether the file system of the open file fd, a file of this user's that nobody else has
// opened yet, keeps the permission bits given to it: a FAT stick or a share keeps bits of its
// own, the same for every file, which only the one who mounted it chose. It is tried by
// taking away everyone's read bit, which the file gets back.
bool KeepsPermissionBits(int fd);

// The permission bits a new file gets from the umask: 0666 less the umask.
mode_t NewFileMode();
// The permission bits a new folder gets from the umask: 0777 less the umask.
mode_t NewFolderMode();

// The user this process opens and makes files as.
uid_t FileSystemUser();
// The groups this process opens and makes files as: its file-system group, then its
// supplementary groups.
std::vector<gid_t> FileSystemGroups();

// Every user in the group gid, as the account database lists them: those the group lists, and
// those whose own (primary) group it is. None when the system does not know the group or one
// of the users it lists.
std::optional<std::vector<uid_t>> GroupMembers(gid_t gid);

// The name of the user uid, or "the user with id <uid>" when the system does not know it.
QString UserName(uid_t uid);
// "the group <name>" of the group gid, or "the group with id <gid>" when the system does not
// know it.
QString GroupName(gid_t gid);

} // namespace qx
