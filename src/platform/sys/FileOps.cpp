#include "platform/sys/FileOps.h"

#include "platform/sys/SharedFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int f) : fd(f) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// Holds an existing target, denying writes, until it has been replaced. A process that
// holds it for writing with writes denied (a running copy working on that client) refuses
// the hold, as it refuses every writer; while held, no such process can take the file
// before it is replaced. A missing target needs no hold.
bool HoldTarget(SharedFile& hold, const QString& target, QString& error) {
  const FileStatus status = hold.Open(target, FileAccess::Read, FileSharing::DenyWrite);
  if (status || status.Result == FileResult::Missing) return true;
  error = status.Reason;
  return false;
}

} // namespace

QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool IsSameFile(const QString& a, const QString& b) {
  struct stat sa {}, sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
  if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool FileExists(const QString& path) { return QFileInfo(path).isFile(); }

void DeleteFileIfExists(const QString& path) {
  if (QFileInfo::exists(path)) QFile::remove(path);
}

bool CopyFileTo(const QString& source, const QString& target, bool failIfExists, QString& error) {
  if (IsSameFile(source, target)) {
    error = "The source and the destination are the same file.";
    return false;
  }
  const QByteArray src = QFile::encodeName(source);
  const QByteArray dst = QFile::encodeName(target);
  FileDescriptor in(::open(src.constData(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) {
    error = SystemErrorText(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) {
    error = SystemErrorText(errno);
    return false;
  }
  if (failIfExists && QFileInfo::exists(target)) {
    error = SystemErrorText(EEXIST);
    return false;
  }
  SharedFile hold;
  if (!HoldTarget(hold, target, error)) return false;
  const QByteArray temp = dst + ".qxcopy";
  FileDescriptor out(::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777));
  if (out.fd < 0) {
    error = SystemErrorText(errno);
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = SystemErrorText(errno);
      ::unlink(temp.constData());
      return false;
    }
    if (!WriteAll(out.fd, buffer, std::size_t(n))) {
      error = SystemErrorText(errno);
      ::unlink(temp.constData());
      return false;
    }
  }
  // The copy is closed whether or not it reached the disk; the first failure is reported.
  int failure = ::fsync(out.fd) == 0 ? 0 : errno;
  if (::close(out.fd) != 0 && failure == 0) failure = errno;
  out.fd = -1;
  if (failure != 0) {
    error = SystemErrorText(failure);
    ::unlink(temp.constData());
    return false;
  }
  if (::rename(temp.constData(), dst.constData()) != 0) {
    error = SystemErrorText(errno);
    ::unlink(temp.constData());
    return false;
  }
  return true;
}

bool SyncFolder(const QString& folder, QString& error) {
  FileDescriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0 || ::fsync(dir.fd) != 0) {
    error = SystemErrorText(errno);
    return false;
  }
  return true;
}

bool WriteFileDurably(const QString& path, const QByteArray& data, QString& error) {
  FileDescriptor out(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.fd < 0 || !WriteAll(out.fd, data.constData(), std::size_t(data.size())) || ::fsync(out.fd) != 0) {
    error = SystemErrorText(errno);
    return false;
  }
  return SyncFolder(QFileInfo(path).absolutePath(), error);
}

bool CopyFilesAllOrNone(const std::vector<FileCopy>& copies, QString& error) {
  const auto staged = [](const FileCopy& c) { return c.Target + ".qxnew"; };
  const auto kept = [](const FileCopy& c) { return c.Target + ".qxold"; };
  const auto discard = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) DeleteFileIfExists(staged(copies[i]));
  };
  std::vector<SharedFile> holds(copies.size());
  for (std::size_t i = 0; i < copies.size(); ++i) {
    if (IsSameFile(copies[i].Source, copies[i].Target)) {
      error = "The source and the destination are the same file.";
      discard(i);
      return false;
    }
    if (!HoldTarget(holds[i], copies[i].Target, error)) {
      discard(i);
      return false;
    }
    if (!CopyFileTo(copies[i].Source, staged(copies[i]), false, error)) {
      discard(i + 1);
      return false;
    }
  }
  // Every copy is complete: swap them in, keeping the old targets until all are in place.
  std::vector<bool> hadTarget(copies.size(), false);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const FileCopy& c = copies[i];
    hadTarget[i] = QFileInfo::exists(c.Target);
    // A kept copy left by an earlier run that died midway would block the move aside.
    DeleteFileIfExists(kept(c));
    const bool moved = (!hadTarget[i] || QFile::rename(c.Target, kept(c))) && QFile::rename(staged(c), c.Target);
    if (moved) continue;
    error = "Unable to replace " + c.Target + ".";
    for (std::size_t j = 0; j <= i; ++j) { // put back what was there before
      const FileCopy& done = copies[j];
      if (j < i) QFile::remove(done.Target);
      if (hadTarget[j] && QFileInfo::exists(kept(done))) QFile::rename(kept(done), done.Target);
    }
    discard(copies.size());
    return false;
  }
  for (std::size_t i = 0; i < copies.size(); ++i)
    if (hadTarget[i]) QFile::remove(kept(copies[i]));
  return true;
}

} // namespace qx
