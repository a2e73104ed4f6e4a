#include "platform/sys/FileHold.h"

#include "platform/sys/FileOps.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qx {
namespace {

// A lock this process holds, and how many holds share it. Without a descriptor the folder
// allowed no lock file (read-only).
struct HeldLock {
  int Fd = -1;
  int Holds = 0;
};

// Every lock file this process holds, by its canonical path: one lock may be taken by
// several commands at once (the open client's, and a copy of it), and goes with the last.
std::map<QString, HeldLock>& HeldLocks() {
  static std::map<QString, HeldLock> locks;
  return locks;
}

// The lock file of the files named as file is: one per name in a folder, whatever the
// extension. The folder is taken canonical, so that two spellings of one folder share it.
QString LockFileOf(const QString& file) {
  const QFileInfo info(file);
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  return (folder.isEmpty() ? info.absolutePath() : folder) + "/." + info.completeBaseName() + ".lock";
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens and locks the lock file at path. It is opened for reading only, which is all an
// exclusive flock needs, so that a lock file another user made (two clerks on one shared
// folder) is taken as well. The holder that lets go removes its lock file while it still
// holds it; a lock taken on a file that was removed meanwhile is no hold, so it is taken
// again on the file that the path names now.
FileStatus Lock(const QString& path, int& fd) {
  const QByteArray name = QFile::encodeName(path);
  for (;;) {
    fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EACCES || errno == EROFS || errno == EPERM) return {}; // a folder nobody here writes to
      return {FileResult::Failed, "The file " + path + " cannot be made: " + SystemErrorText(errno)};
    }
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      return {FileResult::Failed, NotPlainFileText(path)};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return {FileResult::InUse, QString::fromLatin1(SharingViolationText)};
      return {FileResult::Failed, SystemErrorText(error)};
    }
    if (::lstat(name.constData(), &named) == 0 && SameFile(opened, named)) return {};
    ::close(fd); // its holder removed it before we locked it
  }
}

} // namespace

FileHold::FileHold(FileHold&& other) noexcept : LockPath(std::exchange(other.LockPath, QString())) {}

FileHold& FileHold::operator=(FileHold&& other) noexcept {
  if (this != &other) {
    Release();
    LockPath = std::exchange(other.LockPath, QString());
  }
  return *this;
}

FileHold::~FileHold() { Release(); }

FileStatus FileHold::Take(const QString& file) {
  const QString path = LockFileOf(file);
  auto& locks = HeldLocks();
  if (const auto held = locks.find(path); held != locks.end()) {
    ++held->second.Holds;
  } else {
    int fd = -1;
    if (const FileStatus status = Lock(path, fd); !status) return status;
    locks.emplace(path, HeldLock{fd, 1});
  }
  Release();
  LockPath = path;
  return {};
}

void FileHold::Release() {
  if (LockPath.isEmpty()) return;
  auto& locks = HeldLocks();
  const auto held = locks.find(std::exchange(LockPath, QString()));
  if (held == locks.end() || --held->second.Holds > 0) return;
  if (held->second.Fd >= 0) {
    // Removed while still locked, so that nobody takes the lock of a file about to go.
    ::unlink(QFile::encodeName(held->first).constData());
    ::close(held->second.Fd);
  }
  locks.erase(held);
}

} // namespace qx
