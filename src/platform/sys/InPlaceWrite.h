#pragma once
// Writing a client's own files in place from copies of them (a put-back, File > Restore), and
// the rule of what the marker of such a command may make the program read and write.
//
// The marker lies beside the client, where other users may make or rename files, and may be
// writable by all who may change the client. Whatever it says, a put-back does nothing that
// each user who may have written it could not do themselves: it reads only copies every one
// of them may read, writes only files every one of them may write, and writes a copy into a
// client only where every user who may read the client may read that copy (but for the very
// copy the marker recorded, where nobody but that copy's owner may write the marker: the
// owner may put their own copy back). Everything is
// judged through the opened files, never by their names twice. The program's own copies
// carry the client's access, so that a marker of its own never meets that refusal.

#include "platform/sys/ClientAccess.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace qx {

// Which file a name led to, as it stays when the disk it lies on is numbered anew (a second
// disk, a USB disk, a loop device, a subvolume): its inode within the file system of its
// folder and, where that file system keeps one, its birth time.
struct FileIdentity {
  ino_t Inode = 0;
  std::optional<std::pair<std::int64_t, std::uint32_t>> Birth = std::nullopt; // seconds, nanoseconds

  // Whether a file seen now is the one recorded: the same inode, born at the same moment
  // where both know when.
  bool Matches(const FileIdentity& now) const { return Inode == now.Inode && (!Birth || !now.Birth || *Birth == *now.Birth); }
};
// The identity of what is at path, a link not followed; none when nothing can be seen there.
std::optional<FileIdentity> FileIdentityAt(const QString& path);
// The identity of the open file fd; none when it cannot be read.
std::optional<FileIdentity> FileIdentityOf(int fd);

// The marker of the command whose copies are put back, as it was opened: the users who may
// write it may have written what it says.
struct MarkerWriters {
  QString Path;
  ClientAccess Access;
  uid_t Maker = 0; // its owner
};

// A client file to be made equal to a copy of it, in place.
struct InPlaceCopy {
  QString Source;
  QString Target;
  // The file Target named when the command that took the copy began; none where an earlier
  // version of the program recorded nothing: then only a file of this user's own is written.
  std::optional<FileIdentity> Was;
  // The copy the command made at Source; none where that was not recorded.
  std::optional<FileIdentity> SourceWas;
  // A whole client file of this kind is one to MaxRecords records of RecordSize bytes.
  std::int64_t RecordSize = 1;
  std::int64_t MaxRecords = 1;
};

// How WriteFilesInPlace went.
enum class InPlaceResult {
  Done,
  Refused, // a file is not the one recorded, not whole, or the rule above forbids it: nothing written
  Failed,  // reading or writing failed part-way: a later call with the same copies ends it
};

// Makes each target hold exactly its source's bytes by writing into the file that is there:
// nothing is renamed, moved, made or removed, so each keeps its owner, group, permissions and
// access list. Every source and target is opened once, without following a link, and checked
// through that open file before any byte is written: plain files of one link in the file
// system of their folders; a source that is the copy recorded and a whole client file; a
// target this user may write that is the file Was names (or, without one, this user's own);
// and the rule above for the users who may write marker. Each target is then written, cut to
// its source's length and synced in turn, and each name must still lead to the file written.
// Every step can be taken again: one killed part-way is ended by the next call. Unless Done,
// error says why, naming the file with its owner and, where the rule forbids it, the marker
// with its maker.
InPlaceResult WriteFilesInPlace(const std::vector<InPlaceCopy>& copies, const MarkerWriters& marker, QString& error);

// Whether every user who may read or write the client file at client may read the copy at
// copy: a marker written from the client may then name that copy. False too when either
// cannot be read.
bool CopyServesClient(const QString& copy, const QString& client);

} // namespace qx
