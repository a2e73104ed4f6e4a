#include "platform/sys/ReplacingFile.h"

#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

constexpr qint64 BufferBlock = 1 << 18;
constexpr int NameAttempts = 16;

FileStatus Failure(int error) { return {FileResult::Failed, SystemErrorText(error), error}; }

// The access of the client file named, a link followed; none without one, or where it
// cannot be read.
std::optional<ClientAccess> AccessOfClientNamed(const QString& client) {
  if (ClientAccess from; !client.isEmpty() && ReadClientAccess(client, true, from)) return from;
  return std::nullopt;
}

// The access of the file that replaces target: that of a file written from the client, or
// without one of a file of this user's own (MakeFileWithAccess). Only a plain file at the
// target is replaced by it: a link there, which the rename replaces, lends nothing of what
// it leads to.
WrittenAccess ReplacementAccess(const QString& target, const std::optional<ClientAccess>& client) {
  return {client, ReplacedPermissions(target)};
}

// Test seam: with QX_TEST_WITHOUT_RENAME_NOREPLACE in the environment, renames that must not
// replace go the way of a file system without RENAME_NOREPLACE (NFS, for one).
bool RenameWithoutReplacing(const QByteArray& made, const QByteArray& target) {
  if (qEnvironmentVariableIsSet("QX_TEST_WITHOUT_RENAME_NOREPLACE")) {
    errno = EINVAL;
    return false;
  }
  return ::renameat2(AT_FDCWD, made.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0;
}

// Why the working file made, written to be put in place as target, could not be: it is gone.
QString WorkingFileGoneText(const QString& made, const QString& target) {
  const QString folder = QFileInfo(target).absolutePath();
  return "The file " + made + ", written to be put in place as " + target +
         ", was removed or moved meanwhile by another user or program, so " + target +
         " was left as it was. Other users may remove files in the folder " + folder +
         ": give it the sticky bit, so that nobody may remove what another made there, then try again.";
}

// Renames made to target; with keep, only where nothing is at target (EEXIST otherwise). A
// file system that cannot rename so gives the file target as a second name, then takes the
// made name away where it can: the file is in place either way. On failure the reason names
// the target.
FileStatus MoveIntoPlace(const QString& made, const QString& target, bool keep) {
  const QByteArray from = QFile::encodeName(made), to = QFile::encodeName(target);
  const auto failed = [&](const QString& path) {
    const int error = errno;
    if (error == EEXIST) return Failure(error);
    if (error == ENOENT && QFileInfo(QFileInfo(target).absolutePath()).isDir())
      return FileStatus{FileResult::Failed, WorkingFileGoneText(made, target), error};
    return FileStatus{FileResult::Failed, InTheWayText(path, FileNeed::Write, error), error};
  };
  if (!keep) {
    if (std::rename(from.constData(), to.constData()) != 0) return failed(target);
  } else if (!RenameWithoutReplacing(from, to)) {
    if (errno != EINVAL && errno != ENOSYS) return failed(target);
    if (::link(from.constData(), to.constData()) != 0) return failed(target);
    FileStepTaken();
    // In place under both names. A working name that cannot be taken away (or was, by an open
    // of the target meanwhile) is the leftover that the open of the target takes for what it
    // is, as after a start killed here (OpenPlain).
    static_cast<void>(::unlink(from.constData()));
  }
  FileStepTaken();
  return {};
}

} // namespace

FileStatus WorkingFile::Make(const QString& target, const QString& permissionsOf) {
  return Make(target, AccessOfClientNamed(permissionsOf));
}

FileStatus WorkingFile::Make(const QString& target, const std::optional<ClientAccess>& client) {
  Discard();
  if (!Folder.Open(QFileInfo(target).absolutePath())) {
    const int error = errno;
    // A link refused on the way, or a folder the program cannot reach through its descriptor,
    // is named; otherwise the system's reason, as the making of the file would have met it.
    return Folder.WayRefused()
               ? FileStatus{FileResult::Failed, Folder.RefusalText(target, FileNeed::Make, error), error}
               : Failure(error);
  }
  const QString through = Folder.Through(QFileInfo(target).fileName());
  const WrittenAccess access = ReplacementAccess(through, client);
  // A name taken, or a new file that another start's removal of working files left behind
  // took before it was held: a fresh name is tried.
  FileStatus status = Failure(EEXIST);
  for (int attempt = 0; attempt < NameAttempts && (status.Error == EEXIST || status.Result == FileResult::InUse);
       ++attempt) {
    const QString name = FreshWorkingName(through);
    status = File.Create(name, FileSharing::DenyWrite, access);
    if (status) NewPath = name;
  }
  if (status) TargetPath = target;
  else Folder = OpenFolder();
  return status;
}

FileStatus WorkingFile::Shown(FileStatus status) const {
  status.Reason = Folder.Shown(status.Reason);
  return status;
}

FileStatus WorkingFile::PutInPlace(Existing existing) {
  if (NewPath.isEmpty() || !File.IsOpen()) return Failure(EBADF);
  FileStatus status = File.Sync();
  if (status) FileStepTaken(); // whole on the disk, under its working name
  if (const FileStatus closed = File.Close(); status && !closed) status = closed;
  if (status)
    status = MoveIntoPlace(NewPath, Folder.Through(QFileInfo(TargetPath).fileName()), existing == Existing::Keep);
  if (!status) {
    status = Shown(status);
    Discard();
    return status;
  }
  NewPath.clear();
  QString error;
  const bool synced = SyncFolder(Folder.Through(), error);
  Folder = OpenFolder();
  if (!synced) return {FileResult::Failed, error};
  return {};
}

void WorkingFile::Discard() {
  if (NewPath.isEmpty()) return; // none made, or put in place: file may be open on another
  // Nothing of the working file is kept: how its closing went does not matter.
  static_cast<void>(File.Close());
  QFile::remove(NewPath);
  NewPath.clear();
  Folder = OpenFolder();
}

void WorkingFile::RemoveLeftBehind(const QString& target) {
  const QFileInfo info(target);
  const QDir folder = info.absoluteDir();
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!IsWorkingNameOf(name, info.fileName())) continue;
    const QByteArray path = QFile::encodeName(folder.filePath(name));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // A working file is locked against writers from its making until it is put in place
    // (FileSharing::DenyWrite): one this read lock is not refused on is nobody's work.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1 &&
        opened.st_uid == FileSystemUser() && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 &&
        ::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
      static_cast<void>(::unlink(path.constData())); // where it stays, the next open tries again
    ::close(fd);
  }
}

ReplacingFile::~ReplacingFile() { Discard(); }

FileStatus ReplacingFile::Open(const QString& target, const QString& permissionsOf) {
  return Open(target, AccessOfClientNamed(permissionsOf));
}

FileStatus ReplacingFile::Open(const QString& target, const std::optional<ClientAccess>& client) {
  Discard();
  if (FileStatus status = Working.Make(target, client); !status) return status;
  Buffer.reserve(BufferBlock);
  BufferStart = Written = 0;
  WriteError = {};
  QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
  return {};
}

qint64 ReplacingFile::size() const { return std::max(Written, BufferStart + Buffer.size()); }

qint64 ReplacingFile::writeData(const char* data, qint64 size) {
  // A write elsewhere than where the buffer ends (after a seek) sends the buffer first.
  if (pos() != BufferStart + Buffer.size() || Buffer.size() + size > BufferBlock) {
    if (FileStatus status = WriteBuffer(); !status) {
      if (WriteError) WriteError = status;
      setErrorString(status.Reason);
      return -1;
    }
    BufferStart = pos();
  }
  Buffer.append(data, size);
  return size;
}

qint64 ReplacingFile::readData(char* data, qint64 maxSize) {
  // What is read is what the file holds: the buffer goes there first.
  FileStatus status = WriteBuffer();
  if (!status && WriteError) WriteError = status;
  const qint64 count = std::max<qint64>(std::min(maxSize, Written - pos()), 0);
  if (status && count > 0) status = File.ReadAt(pos(), data, count);
  if (!status) {
    setErrorString(status.Reason);
    return -1;
  }
  return count;
}

FileStatus ReplacingFile::WriteBuffer() {
  if (Buffer.isEmpty()) return {};
  FileStatus status = File.WriteAt(BufferStart, Buffer.constData(), Buffer.size());
  if (!status) return status;
  Written = std::max(Written, BufferStart + Buffer.size());
  BufferStart += Buffer.size();
  Buffer.resize(0); // keeps its memory for the next block
  return {};
}

FileStatus ReplacingFile::Commit(Existing existing) {
  if (!File.IsOpen()) return Failure(EBADF);
  if (!WriteError) return Failed(WriteError);
  if (FileStatus status = WriteBuffer(); !status) return Failed(status);
  const FileStatus status = Working.PutInPlace(existing);
  Discard();
  return status;
}

FileStatus ReplacingFile::Failed(FileStatus status) {
  Discard();
  return status;
}

void ReplacingFile::Discard() {
  if (isOpen()) QIODevice::close();
  Working.Discard();
  Buffer.clear();
}

void ReplacingFile::close() { Discard(); }

FileStatus ReplaceFileWith(const QString& path, const QByteArray& bytes, const QString& permissionsOf) {
  return ReplaceFileWith(path, bytes, AccessOfClientNamed(permissionsOf));
}

FileStatus ReplaceFileWith(const QString& path, const QByteArray& bytes, const std::optional<ClientAccess>& client) {
  ReplacingFile file;
  if (FileStatus status = file.Open(path, client); !status) return status;
  if (file.write(bytes) != bytes.size()) return {FileResult::Failed, file.errorString()};
  return file.Commit();
}

} // namespace qx
