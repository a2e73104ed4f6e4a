#pragma once
// Files reached through descriptors alone: a path root gives is resolved once, and what lies
// below it is opened by one name at a time from the descriptor of its folder, never following
// a link, so that nothing a clerk renames or links meanwhile leads a step elsewhere. Every
// check a step makes is of the file open at the descriptor it then acts on.

#include "platform/sys/FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qx::office {

// The folder at path, as root names it (links on the way followed, as root gives them); -1
// with errno where it is no folder.
int OpenGivenFolder(const std::string& path);
// The folder name in folder, a link not followed; -1 with errno (ELOOP or ENOTDIR where a
// link or something else is at the name).
int OpenFolderIn(int folder, const std::string& name);
// The plain file name in folder for reading, a link not followed and without blocking on a
// pipe or taking a terminal; -1 with errno.
int OpenFileIn(int folder, const std::string& name);
// Whatever is at name in folder, the link itself where it is one, opened only to be looked
// at and to change its owner (nothing is read from it, no device is opened); -1 with errno.
int OpenEntryIn(int folder, const std::string& name);

// The mount that the open file fd lies in; none where it cannot be read.
std::optional<std::uint64_t> MountOf(int fd);
// What is at name in folder, a link itself where it is one; none where nothing is there.
std::optional<struct stat> EntryIn(int folder, const std::string& name);
// What the open file fd is; none where it cannot be read.
std::optional<struct stat> StatOf(int fd);
// An entry of a folder as the folder lists it: its name, and the inode and type (DT_REG, ...,
// DT_UNKNOWN where the file system does not say) of what was there when it was listed.
struct Listed {
  std::string Name;
  ino_t Inode;
  unsigned char Type;
};
// The entries of the open folder ("." and ".." left out), read through a descriptor of its
// own; none with errno where it cannot be read.
std::optional<std::vector<Listed>> EntriesIn(int folder);

// What stands at name in folder once an open of it as a file of the type wanted (S_IFDIR or
// S_IFREG) failed: Gone where nothing is there; Changed where a file of that type is there by
// now (a second look that disagrees with the open: no step for root is built on it); else
// Other, with seen telling what it is.
enum class AtName { Gone, Changed, Other };
AtName LookAgainAt(int folder, const std::string& name, mode_t wanted, struct stat& seen);
// Whether the folder st describes is root's and no other user may write in it: its group's
// bits show the widest right its access list gives anyone but its owner.
bool OnlyRootWritesIn(const struct stat& st);
// Whether a and b describe the same file.
bool SameFile(const struct stat& a, const struct stat& b);

// "a link", "a folder", "a plain file", ... for what st describes.
std::string KindOf(const struct stat& st);
// text quoted for a shell: 'it''s' as 'it'\''s'.
std::string ShellQuoted(const std::string& text);
// text as a shell reads it as one word: quoted (ShellQuoted) only where it holds more than
// letters, digits and "_./-".
std::string ShellWord(const std::string& text);
// The folder part and the last name of path ("/srv/a" gives "/srv" and "a").
std::pair<std::string, std::string> SplitPath(const std::string& path);

} // namespace qx::office
