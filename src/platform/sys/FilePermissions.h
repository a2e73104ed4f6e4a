#pragma once
// The permissions of the files the program writes for a client: a file written in place of
// another, or as a copy of one, keeps the access the other users had to it, whatever the
// umask of the user whose command wrote it, but never grants more than the client grants.
// So two clerks who share a client folder can both go on working on what either of them
// wrote, and a file someone else left at a name the program writes opens nothing to them.
// Only the owner cannot be kept: an ordinary user's new file is that user's own.
//
// Also who the user is, as the files see it, for the messages that tell who can open a file.

#include <QString>

#include <optional>
#include <sys/types.h>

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

// The permissions of a file written at target from a client's data (client: those of the
// client file it comes from) in place of a file of the permissions replaced, if one is
// there: the replaced file's bits where the client's owner or this user owns that file,
// else the client's, never more than the client's bits, and the client's owner and group.
// A file that somebody else left at the name says nothing of who may read the client.
// Two groups are kept instead of the client's: a file of this user's that is replaced keeps
// its own, whose members then get only what the client grants everyone; a new file in a
// folder with the setgid bit takes the folder's, as the system gives it, with the client's bits.
FilePermissions PermissionsFromClient(const FilePermissions& client, const std::optional<FilePermissions>& replaced,
                                      const QString& target);

// Creates one folder level when missing, for a folder the program keeps beside the clients
// (their backup and quarterly copies): it is made with the permissions of the folder it is
// made in, its setgid and sticky bits included, whatever the umask, so that whoever may
// work on the clients there may work in it too. True when it exists afterwards.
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

// Gives the open file fd, a copy of the client file open as clientFd, the client's access
// control list where it has one beyond its permission bits, so that the users and groups it
// names keep their access to the copy and nobody gets more. A copy that did not end up in
// the client's group keeps its bits alone, since the list's group entry speaks of the
// client's group; so does a copy on a file system without lists. False, with errno set,
// when the list could not be read or given.
bool GiveAccessListOf(int clientFd, int fd);

// The permission bits a new file gets from the umask: 0666 less the umask.
mode_t NewFileMode();

// The user this process opens and makes files as.
uid_t FileSystemUser();

// The name of the user uid, or "the user with id <uid>" when the system does not know it.
QString UserName(uid_t uid);

} // namespace qx
