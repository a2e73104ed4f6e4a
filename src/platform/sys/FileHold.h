#pragma once
// FileHold: holds the files of one name (a client's employee and company file, "ACME.P21"
// and "ACME.C21") against every other running copy of the program, for as long as a command
// works on them, across closes, renames and replacements of the files themselves. The hold is
// an exclusive lock on a lock file beside them, ".<name>.lock", so that a copy that dies lets
// go at once. Within one process holds of the same files nest: taking files this process
// holds already succeeds, and the lock goes with the last hold, which removes the lock file.

#include "platform/sys/SharedFile.h"

#include <QString>

namespace qx {

class FileHold {
public:
  FileHold() = default;
  FileHold(FileHold&& other) noexcept;
  FileHold& operator=(FileHold&& other) noexcept;
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;
  ~FileHold();

  // Takes the hold of the files named as file is (any extension), letting go of what this
  // object held before. InUse while another running copy holds them. In a folder where no
  // lock file can be made (read-only to this user) the files are held without one: this
  // user can change nothing there.
  FileStatus Take(const QString& file);
  void Release();
  bool Holds() const { return !LockPath.isEmpty(); }

private:
  QString LockPath; // the canonical path of the lock file while held
};

} // namespace qx
