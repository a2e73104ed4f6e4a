#include "platform/sys/SharedFile.h"

#include "platform/sys/FileRefusal.h"
#include "platform/sys/PlainFile.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

constexpr int NoLock = -1;

// The whole-file lock of a share mode (table in the header).
int LockTypeFor(FileAccess access, FileSharing sharing) {
  const bool writes = access != FileAccess::Read;
  switch (sharing) {
  case FileSharing::DenyNone:
    return writes ? F_RDLCK : NoLock;
  case FileSharing::DenyWrite:
    return writes ? F_WRLCK : F_RDLCK;
  case FileSharing::DenyRead:
  case FileSharing::Exclusive:
    break;
  }
  return F_WRLCK;
}

// A lock needs a descriptor open for its kind (reading for a shared lock, writing for an
// exclusive one), on top of what the caller asked for.
int OpenFlagsFor(FileAccess access, int lockType, FileCreation creation) {
  const bool reads = access != FileAccess::Write || lockType == F_RDLCK;
  const bool writes = access != FileAccess::Read || lockType == F_WRLCK;
  // Never waits for the other end of a pipe: what opens is refused below unless it is a
  // regular file, whose reads and writes the flag does not change.
  int flags = O_CLOEXEC | O_NONBLOCK | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
  if (creation != FileCreation::OpenExisting) flags |= O_CREAT | O_EXCL;
  return flags;
}

FileStatus Failure(int error) { return {FileResult::Failed, SystemErrorText(error), error}; }

// Opens path with flags as an open of kind takes it (st is then its status); on failure
// returns -1 with failure telling why.
int OpenOfKind(const QString& path, int flags, mode_t made, FileKind kind, struct stat& st, FileStatus& failure) {
  if (kind == FileKind::Plain) {
    const PlainFileOpen opened = OpenPlain(path, flags, made, st, LeftWorkingName::Taken);
    if (opened.NotPlain) failure = {FileResult::Failed, NotPlainFileText(path, st), opened.Error};
    else if (opened.Fd < 0) failure = Failure(opened.Error);
    return opened.Fd;
  }
  const int fd = ::open(QFile::encodeName(path).constData(), flags, made);
  if (fd < 0) {
    failure = Failure(errno);
    return -1;
  }
  // Only a regular file holds records: a folder of the same name must not open (read-only
  // opens of folders succeed on this system).
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISREG(st.st_mode)) return fd;
  failure = Failure(!known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  ::close(fd);
  return -1;
}

// Whether path still names the file of status st, a link not followed.
bool StillNamed(const QString& path, const struct stat& st) {
  struct stat named {};
  return ::lstat(QFile::encodeName(path).constData(), &named) == 0 && named.st_dev == st.st_dev &&
         named.st_ino == st.st_ino;
}

FileStatus LockFailure(int error) {
  if (error == EAGAIN || error == EACCES)
    return {FileResult::InUse, QString::fromLatin1(SharingViolationText), error};
  return Failure(error);
}

// The write FailNthFileWrite picked, counted down by WriteAt; 0 when none is.
int WritesUntilFailure = 0;

// Test seam for the race of a new file with whoever takes it before it is held (the removal
// of working files a killed start left, for one): with QX_TEST_STOP_BEFORE_NEW_FILE_HELD in
// the environment, the process stops (SIGSTOP) once Create has made the file and before it
// takes its lock, until it is sent SIGCONT. Asked at each Create, so that a test process may
// set it just before the making it stages.
void StopForTestBeforeNewFileHeld() {
  if (qEnvironmentVariableIsSet("QX_TEST_STOP_BEFORE_NEW_FILE_HELD")) ::raise(SIGSTOP);
}

} // namespace

void FailNthFileWrite(int n) { WritesUntilFailure = std::max(n, 0); }

SharedFile::~SharedFile() {
  // A destructor cannot report; callers that care about the result call Close first.
  if (Fd >= 0) ::close(Fd);
}

FileStatus SharedFile::Open(const QString& path, FileAccess access, FileSharing sharing, FileCreation creation,
                            FileKind kind) {
  if (IsOpen()) return Failure(EBUSY);
  const int lockType = LockTypeFor(access, sharing);
  struct stat st {};
  FileStatus failure;
  const int fd = OpenOfKind(path, OpenFlagsFor(access, lockType, creation), 0666, kind, st, failure);
  if (fd < 0) {
    if (failure.Error == ENOENT) failure.Result = FileResult::Missing;
    return failure;
  }
  return Hold(fd, st, path, access, lockType);
}

FileStatus SharedFile::Stat(struct stat& st) const {
  if (::fstat(Fd, &st) != 0) return Failure(errno);
  return {};
}

FileStatus SharedFile::Create(const QString& path, FileSharing sharing, const WrittenAccess& made) {
  if (IsOpen()) return Failure(EBUSY);
  const int fd = MakeFileWithAccess(path, made);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return Failure(error);
  }
  // Until it is held, the new file is open to anyone who takes it for one left behind (the
  // removal of working files a killed start left, for one), who may lock and remove it: a file
  // that could not be held, or that path no longer names once it is, is not this opener's.
  StopForTestBeforeNewFileHeld();
  FileStatus status = Hold(fd, st, path, FileAccess::ReadWrite, LockTypeFor(FileAccess::ReadWrite, sharing));
  if (status && !StillNamed(path, st)) {
    static_cast<void>(Close()); // nothing was written through it
    status = LockFailure(EAGAIN);
  }
  if (!status && StillNamed(path, st)) static_cast<void>(::unlink(QFile::encodeName(path).constData()));
  return status;
}

FileStatus SharedFile::Hold(int fd, const struct stat& st, const QString& path, FileAccess access, int lockType) {
  if (lockType != NoLock) {
    struct flock lock {};
    lock.l_type = short(lockType);
    lock.l_whence = SEEK_SET; // start 0, length 0: the whole file, however long it grows
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
      const FileStatus status = LockFailure(errno);
      ::close(fd); // nothing was written through it
      return status;
    }
  }
  Fd = fd;
  Writable = access != FileAccess::Read;
  // An exclusive lock keeps every other writer out: from now on the length changes only
  // through this object.
  OwnsLength = Writable && lockType == F_WRLCK;
  Length = st.st_size;
  FilePath = path;
  return {};
}

FileStatus SharedFile::ContinueReadOnly() {
  if (Fd < 0) return Failure(EBADF);
  struct flock unlock {};
  unlock.l_type = F_UNLCK;
  unlock.l_whence = SEEK_SET; // the whole file
  if (::fcntl(Fd, F_OFD_SETLK, &unlock) != 0) return Failure(errno);
  Writable = OwnsLength = false;
  return {};
}

FileStatus SharedFile::Close() {
  if (Fd < 0) return {};
  const int rc = ::close(Fd);
  Fd = -1; // the descriptor is released even when close reports an error
  OwnsLength = false;
  return rc == 0 ? FileStatus{} : Failure(errno);
}

FileStatus SharedFile::Size(std::int64_t& size) const {
  if (!OwnsLength) return ActualSize(size);
  size = Length;
  return {};
}

FileStatus SharedFile::ActualSize(std::int64_t& size) const {
  struct stat st {};
  if (::fstat(Fd, &st) != 0) return Failure(errno);
  size = st.st_size;
  return {};
}

FileStatus SharedFile::ReadAt(std::int64_t offset, void* data, std::int64_t size) const {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::pread(Fd, p, std::size_t(size), off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure(errno);
    if (n == 0) return {FileResult::Failed, QStringLiteral("The file ends before the record.")};
    p += n;
    offset += n;
    size -= n;
  }
  return {};
}

FileStatus SharedFile::WriteAll(std::int64_t offset, const char* data, std::int64_t size) {
  while (size > 0) {
    const ssize_t n = ::pwrite(Fd, data, std::size_t(size), off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure(errno);
    if (n == 0) return Failure(EIO);
    data += n;
    offset += n;
    size -= n;
  }
  return {};
}

FileStatus SharedFile::WriteAt(std::int64_t offset, const void* data, std::int64_t size) {
  if (!Writable) return Failure(EBADF);
  if (WritesUntilFailure > 0 && --WritesUntilFailure == 0) return Failure(ENOSPC);
  std::int64_t before = 0;
  if (FileStatus status = Size(before); !status) return status;
  FileStatus status = WriteAll(offset, static_cast<const char*>(data), size);
  if (status) {
    Length = std::max(before, offset + size);
    return status;
  }
  std::int64_t after = 0;
  if (ActualSize(after) && after > before) {
    if (::ftruncate(Fd, off_t(before)) == 0)
      after = before;
    else
      status.Reason +=
          QStringLiteral(" The file could not be cut back to its former length: ") + SystemErrorText(errno);
  }
  Length = std::max(after, before);
  return status;
}

FileStatus SharedFile::Sync() {
  if (!Writable) return Failure(EBADF);
  return ::fdatasync(Fd) == 0 ? FileStatus{} : Failure(errno);
}

void SharedFile::StartSync() {
  if (Writable) static_cast<void>(::sync_file_range(Fd, 0, 0, SYNC_FILE_RANGE_WRITE));
}

FileStatus SharedFile::ShareLikeItsFolder() {
  FilePermissions shared;
  if (!PermissionsLikeItsFolder(FilePath, shared) || !GivePermissions(Fd, shared)) return Failure(errno);
  return {};
}

FileStatus SharedFile::Truncate(std::int64_t size) {
  if (!Writable) return Failure(EBADF);
  if (::ftruncate(Fd, off_t(size)) != 0) return Failure(errno);
  Length = size;
  return {};
}

} // namespace qx
