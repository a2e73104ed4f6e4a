#pragma once
// Writing a client's own files in place from copies of them (a put-back, File > Restore), and
// the rule of what the marker of such a command may make the program read and write.
//
// The marker lies beside the client, where other users may make or rename files, and may be
// writable by all who may change the client. Whatever it says, a put-back does nothing that
// each user who may have written it could not do themselves: it reads only copies every one
// of them may read and writes only files every one of them may write. And as every copy the
// program makes, it gives nobody a right by the bytes it moves (MayMoveBytes). Everything is
// judged through the opened files, never by their names twice. The program's own copies
// carry the client's access, so that a marker of its own never meets a refusal.

#include "platform/sys/AccessRule.h"
#include "platform/sys/FileIdentity.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qx {

// A client file to be made equal to a copy of it, in place.
struct InPlaceCopy {
  QString Source;
  QString Target;
  // The file Target named when the command that took the copy began; none where an earlier
  // version of the program recorded nothing, or nothing that tells it from a file made later
  // at its inode number (FileIdentity::Tells): then only a file of this user's own is written.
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
// the rule above for the users who may write marker; and MayMoveBytes from each source into
// its target, for which the copy recorded (SourceWas) of the file recorded (Was) under marker
// is a RecordedCopy. Each target is then written, cut to
// its source's length and synced in turn, and each name must still lead to the file written.
// Every step can be taken again: one killed part-way is ended by the next call. Unless Done,
// error says why, naming the file with its owner and, where the rule forbids it, the marker
// with its maker.
InPlaceResult WriteFilesInPlace(const std::vector<InPlaceCopy>& copies, const MarkerWriters& marker, QString& error);

} // namespace qx
