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
#include <functional>
#include <optional>
#include <vector>

namespace qx {

// Records saved in an open marker, to be written over the start of the records of a client
// file: Count pieces of Size bytes one after the other, the nth over the start of its nth
// record.
struct SavedRecords {
  int Marker = -1; // the open marker they were read from; it stays the caller's to close
  const char* Data = nullptr;
  std::int64_t Count = 0;
  std::int64_t Size = 0;
};

// A client file to be made equal to a copy of it, in place, or to have records saved in the
// marker written back over it.
struct InPlaceCopy {
  QString Source; // the copy; where Saved, the marker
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
  // Where given, the source is these records of the marker instead of a whole copy: the
  // target, which keeps its length, must hold at least as many records.
  std::optional<SavedRecords> Saved = std::nullopt;
};

// How WriteFilesInPlace went.
enum class InPlaceResult {
  Done,
  Refused, // a file is not the one recorded, not whole, or the rule above forbids it: nothing written
  NotOwn,  // the targets are not the client the sources were taken of (InPlaceTargetsCheck): nothing written
  Failed,  // reading or writing failed part-way: a later call with the same copies ends it
  Taken,   // as Failed, where a target's name led to another file once it was written (another
           // user may have put a link or a file of their own there), which error names
};

// Whether the targets, opened (their descriptors, in the order of the copies), hold the client
// that the sources were taken of, as far as their records tell.
using InPlaceTargetsCheck = std::function<bool(const std::vector<int>& targets)>;

// Makes each target hold exactly its source's bytes (or its saved records) by writing into the
// file that is there: nothing is renamed, moved, made or removed, so each keeps its owner,
// group, permissions and access list. Every source and target is opened once, without
// following a link, and checked through that open file before any byte is written: plain
// files of one link in the file system of their folders; a source that is the copy recorded
// and a whole client file; a target this user may write that is the file Was names (or,
// without one that tells it, this user's own); the rule above for the users who may write
// marker; MayMoveBytes from each source into its target, for which the copy recorded
// (SourceWas) of the file recorded (Was) under marker is a RecordedCopy (a marker's saved
// records never are); and own, where given, through the opened targets. Each target is then
// written (a copy's cut to its length) and synced in turn, and each name must still lead to
// the file written. Every step can be taken again: one killed part-way is ended by the next
// call. Unless Done, error says why, naming the file with its owner and, where the rule
// forbids it, the marker with its maker.
InPlaceResult WriteFilesInPlace(const std::vector<InPlaceCopy>& copies, const MarkerWriters& marker, QString& error,
                                const InPlaceTargetsCheck& own = {});

} // namespace qx
