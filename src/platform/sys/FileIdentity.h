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
// file system keeps one, its birth time; where it keeps none, its owner and the inode's
// generation number (ext2/3/4, XFS and Btrfs give each new file at a freed inode number a
// new one), which a file made later at the freed inode number does not share.
struct FileIdentity {
  ino_t Inode = 0;
  std::optional<std::pair<std::int64_t, std::uint32_t>> Birth = std::nullopt; // seconds, nanoseconds
  std::optional<uid_t> Owner = std::nullopt;              // where no birth time is kept
  std::optional<std::uint32_t> Generation = std::nullopt; // where no birth time is kept and the inode has one

  // Whether a file seen now is the one recorded: the same inode, and the same birth time,
  // owner and generation where they were recorded.
  bool Matches(const FileIdentity& now) const {
    return Inode == now.Inode && (!Birth || Birth == now.Birth) && (!Owner || Owner == now.Owner) &&
           (!Generation || Generation == now.Generation);
  }
  // Whether the record tells the file from a new one made at its inode number once it is
  // removed: it holds a birth time or a generation. Inode and owner alone do not: the owner's
  // own next file may take the number.
  bool Tells() const { return Birth || Generation; }
};

// The identity of what is at path, a link not followed (a link's own); none when nothing can
// be seen there. The generation of a plain file is read through the file opened for reading
// without following a link, and is missing where this user may not read it.
std::optional<FileIdentity> FileIdentityAt(const QString& path);
// The identity of the open file fd; none when it cannot be read.
std::optional<FileIdentity> FileIdentityOf(int fd);

} // namespace qx
