#pragma once
// An open file descriptor that is closed when its holder goes.

#include <unistd.h>

namespace qx {

class FileDescriptor {
public:
  explicit FileDescriptor(int fd = -1) : Fd(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  // Closes what is held, if anything, and holds fd instead.
  void Reset(int fd = -1) {
    if (Fd >= 0) ::close(Fd);
    Fd = fd;
  }
  // Gives the descriptor up to the caller, who closes it.
  int Release() {
    const int fd = Fd;
    Fd = -1;
    return fd;
  }

  int Fd;
};

} // namespace qx
