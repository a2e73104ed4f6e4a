#pragma once
// FileHold: holds the files of one name (a client's employee and company file, "ACME.P21"
// and "ACME.C21") against every other running copy of the program, for as long as a command
// works on them, across closes, renames and replacements of the files themselves. The hold is
// an exclusive lock on a lock file beside them, ".<name>.lock", so that a copy that dies lets
// go at once. The lock file is made, locked and removed in their folder as it is held open
// (OpenFolder), never through a path looked up again, so that a folder another user swaps
// for a link meanwhile gets no lock file of these files. Within one process holds of the same files nest: taking files this process
// holds already succeeds, and the lock goes with the last hold, which removes the lock file.
//
// A lock file is made with the access of a file written from the files it holds, cut to
// reading (Made::Lock), whatever the umask, so that every user who can open those files can
// take it (a lock needs no more than reading). Where no lock can be had (the lock file is
// there but this user cannot open it, none can be made in the folder, or its file system
// locks no files) nothing keeps the other copies out: the files are not held, and may only
// be looked at. So is a lock file made by a user who may not change the files it would hold:
// it is no hold of them, and is named with its owner. A lock file this user cannot open,
// though they may change the files it holds, counts as held while a copy of the program on
// this computer holds it; otherwise its holder may be one this computer cannot see (on
// another computer, or in a sandbox), and it is named as in use there or left behind.

#include "platform/sys/OpenFolder.h"

#include <QString>

namespace qx {

// What taking a hold found.
enum class HoldResult {
  Held,    // this process holds the files
  InUse,   // another running copy of the program holds them
  NoLock,  // no lock can be had here (see above); Reason says why and what the user can do
  Refused, // the lock file is not a plain file, or cannot be opened or made for another
           // reason; Reason says which
};

struct [[nodiscard]] HoldStatus {
  HoldResult Result = HoldResult::Held;
  QString Reason; // the system's reason for InUse; whole sentences for NoLock and Refused
  explicit operator bool() const { return Result == HoldResult::Held; }
};

// The name of the lock file of the files named as file is (any extension), in their folder:
// one per name in a folder.
QString HoldFileName(const QString& file);

class FileHold {
public:
  FileHold() = default;
  FileHold(FileHold&& other) noexcept;
  FileHold& operator=(FileHold&& other) noexcept;
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;
  ~FileHold();

  // Takes the hold of the files named as file is (any extension), letting go of what this
  // object held before. Their folder is held as the user named it (OpenFolder::Open).
  HoldStatus Take(const QString& file);
  // The same, of the files named name in folder, held as the caller checked it. Holds of one
  // folder share their lock however it was reached or renamed since.
  HoldStatus Take(const OpenFolder& folder, const QString& name);
  void Release();
  bool Holds() const { return !HeldKey.isEmpty(); }

private:
  QString HeldKey; // which lock is held: its folder, as the system tells folders apart, and its name
};

} // namespace qx
