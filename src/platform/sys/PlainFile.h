#pragma once
// Opening only a plain file of its own at a path, never through a link nor a pipe, and the
// working names beside a file under which it is made whole before it is put in place.

#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace qx {

// Whether st is the status of a plain file of its own: a regular file that no other name
// leads to (a hard link from another folder would let whoever made it reach the file).
bool IsPlain(const struct stat& st);

// What OpenPlain opened, or why it did not.
struct PlainFileOpen {
  int Fd = -1;           // the open file, or -1
  int Error = 0;         // the system's error of an open that failed, or 0
  bool NotPlain = false; // something other than a plain file is at the path
};
// What OpenPlain takes besides a plain file.
enum class LeftWorkingName {
  NotLookedFor, // none: a file with two names is refused whatever its other name
  Taken,        // a file whose one other name is a working name beside it (FreshWorkingName),
                // the leftover of a putting in place that died between its two steps or
                // could not take its working name away (WorkingFile::PutInPlace): that name
                // is removed where this user may
};
// Opens path with flags (a new file made with the bits made, less the umask), never
// following a link nor waiting for the other end of a pipe, and keeps it open only when it is
// a plain file (IsPlainFile), or one that left takes; st is then its status.
PlainFileOpen OpenPlain(const QString& path, int flags, mode_t made, struct stat& st,
                        LeftWorkingName left = LeftWorkingName::NotLookedFor);

// A working name beside target, fresh each time, under which a file is made whole before it
// is put in place (WorkingFile): "<target>.<8 hex digits>.part".
QString FreshWorkingName(const QString& target);
// Whether name is a working name of the file named target in the same folder (FreshWorkingName).
bool IsWorkingNameOf(const QString& name, const QString& target);

} // namespace qx
