#pragma once
// Which file a name led to, told apart from any file made later, also one that a file system
// gives the same inode number once the first is removed.

#include <QString>

#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <utility>

namespace qx {

// A file as it stays when the disk it lies on is numbered anew (a second disk, a USB disk, a
// loop device, a subvolume): its inode within the file system of its folder and, where that
// file system keeps one, its birth time; where it keeps none, its owner instead, which a file
// another user makes later at the freed inode number does not share.
struct FileIdentity {
  ino_t Inode = 0;
  std::optional<std::pair<std::int64_t, std::uint32_t>> Birth = std::nullopt; // seconds, nanoseconds
  std::optional<uid_t> Owner = std::nullopt; // where no birth time is kept

  // Whether a file seen now is the one recorded: the same inode, and the same birth time and
  // owner where they were recorded.
  bool Matches(const FileIdentity& now) const {
    return Inode == now.Inode && (!Birth || Birth == now.Birth) && (!Owner || Owner == now.Owner);
  }
  // Whether the record tells the file from a new one made at its inode number once it is
  // removed: it holds a birth time or an owner. A record of the inode alone does not.
  bool Tells() const { return Birth || Owner; }
};

// The identity of what is at path, a link not followed; none when nothing can be seen there.
std::optional<FileIdentity> FileIdentityAt(const QString& path);
// The identity of the open file fd; none when it cannot be read.
std::optional<FileIdentity> FileIdentityOf(int fd);

} // namespace qx
