#pragma once
// The rule where the program moves bytes from one file into another (a copy of a client, a
// backup, a restore, a put-back): nobody gains a right by it. Every user who may read the file
// written may read the file read, and every user who may write the file read may write the
// file written; otherwise the bytes would reach a reader the file read shuts out, or let
// whoever wrote it write into a file they may not. Users are judged from the files' access
// as the system judges them: a user the system knows in the groups it gives them, any other
// user in every set of the groups the files list. A file's owner may do anything with it (they
// may give themselves any right); root, who may do anything already, is left aside.

#include "platform/sys/ClientAccess.h"

#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace qx {

// A user as far as the accesses of some files tell users apart: one they name or that owns
// one of them, or any other user (Named false), in a set of the groups they list.
struct Someone {
  uid_t Uid = 0;
  bool Named = false;
  std::vector<gid_t> Groups;
};

// Someone, in a message: by name, or as the members of a group, or every user.
QString Described(const Someone& someone);

// The first user whom from grants asked and to does not grant needed, among everyone the two
// accesses tell apart; none when there is nobody such.
std::optional<Someone> FirstRefused(const ClientAccess& from, Rights asked, const ClientAccess& to, Rights needed);

// Whether nobody but user may write the file of access (root aside): it is theirs or root's,
// and nobody else is among its other writers (OtherWritersOf).
bool NoneButMayWrite(const ClientAccess& access, uid_t user);

// The marker of a command whose copies are put back, as it was opened: the users who may
// write it may have written what it says.
struct MarkerWriters {
  QString Path;
  ClientAccess Access;
  uid_t Maker = 0; // its owner
};

// What vouches that the file read is the file written as it was: the very copy a command made
// of it and recorded, with the very file it was made from, under marker, a marker of that
// command's. Nobody gains a read of it where nobody but its owner may write it or the marker
// and that owner may write the file written: its bytes are then either the file written's own
// as they stood, or bytes its owner put there, who could write them into the file written
// alike. (An earlier version of the program made such copies for their maker alone.)
struct RecordedCopy {
  const MarkerWriters* Marker = nullptr;
};

// Whether the bytes of the open file from (at fromPath) may be written into the open file to
// (at toPath), which will keep the access it has now: the rule above, judged through the open
// files. recorded, where given, vouches for from as above. Where to is a copy written from a
// client (client), its writers are judged as the client's: a copy that another user than the
// client's owner writes keeps what the client grants as far as that user may give it, and the
// users it may leave out may write the client the copy stands for. Otherwise error names both
// files with their owners and who would gain what, and what to do.
bool MayMoveBytes(int from, const QString& fromPath, int to, const QString& toPath, QString& error,
                  const std::optional<RecordedCopy>& recorded = std::nullopt, const ClientAccess* client = nullptr);

// Whether the bytes of the plain file at from, written into the plain file at to, would give
// nobody a right (MayMoveBytes, without a RecordedCopy), as their names lead now: a copy a
// message may name for the user to copy by hand. False too when either cannot be read.
bool GivesNobodyARight(const QString& from, const QString& to);

// Whether every user who may read or write the client file at client may read the copy at
// copy: a marker written from the client may then name that copy, and removing it shuts out
// nobody who may use the client. False too when either cannot be read.
bool CopyServesClient(const QString& copy, const QString& client);

} // namespace qx
