#include "platform/sys/ReplacingFile.h"

#include "platform/sys/FileOps.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <optional>

namespace qx {
namespace {

constexpr qint64 BufferBlock = 1 << 18;
constexpr int NameAttempts = 16;

FileStatus Failure(int error) { return {FileResult::Failed, SystemErrorText(error), error}; }

// A fresh name in the target's folder: the rename over the target then stays on one file system.
QString NewFileName(const QString& target) {
  return QStringLiteral("%1.%2.part").arg(target).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// The access of the file that replaces target: that of a file written from the client file
// named, a link followed, or without one of a file of this user's own (MakeFileWithAccess).
// Only a plain file at the target is replaced by it: a link there, which the rename
// replaces, lends nothing of what it leads to.
WrittenAccess ReplacementAccess(const QString& target, const QString& client) {
  WrittenAccess access{std::nullopt, ReplacedPermissions(target)};
  if (ClientAccess from; !client.isEmpty() && ReadClientAccess(client, true, from)) access.Client = from;
  return access;
}

// Renames made to target; with keep, only where nothing is at target (errno EEXIST
// otherwise). A file system that cannot rename so takes a second link instead, and the made
// name goes after it.
bool PutInPlace(const QByteArray& made, const QByteArray& target, bool keep) {
  if (!keep) return std::rename(made.constData(), target.constData()) == 0;
  if (::renameat2(AT_FDCWD, made.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(made.constData(), target.constData()) != 0) return false;
  ::unlink(made.constData()); // the file is in place: a made name left behind is only clutter
  return true;
}

} // namespace

ReplacingFile::~ReplacingFile() { Discard(); }

FileStatus ReplacingFile::Open(const QString& target, const QString& permissionsOf) {
  Discard();
  const WrittenAccess access = ReplacementAccess(target, permissionsOf);
  FileStatus status = Failure(EEXIST);
  for (int attempt = 0; attempt < NameAttempts && status.Error == EEXIST; ++attempt) {
    NewPath = NewFileName(target);
    status = File.Create(NewPath, FileSharing::DenyWrite, access);
  }
  if (!status) {
    Discard();
    return status;
  }
  TargetPath = target;
  Buffer.clear();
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
  if (FileStatus status = File.Sync(); !status) return Failed(status);
  const QByteArray target = QFile::encodeName(TargetPath);
  const QByteArray made = QFile::encodeName(NewPath);
  if (FileStatus status = File.Close(); !status) return Failed(status);
  if (!PutInPlace(made, target, existing == Existing::Keep)) {
    const int error = errno;
    if (error == EEXIST) return Failed(Failure(error));
    return Failed({FileResult::Failed, InTheWayText(TargetPath, FileNeed::Write, error), error});
  }
  NewPath.clear();
  QIODevice::close();
  QString error;
  if (!SyncFolder(QFileInfo(TargetPath).absolutePath(), error)) return {FileResult::Failed, error};
  return {};
}

FileStatus ReplacingFile::Failed(FileStatus status) {
  Discard();
  return status;
}

void ReplacingFile::Discard() {
  if (isOpen()) QIODevice::close();
  // Nothing of the new file is kept: how its closing went does not matter.
  (void)File.Close();
  if (!NewPath.isEmpty()) QFile::remove(NewPath);
  NewPath.clear();
  Buffer.clear();
}

void ReplacingFile::close() { Discard(); }

FileStatus ReplaceFileWith(const QString& path, const QByteArray& bytes, const QString& permissionsOf) {
  ReplacingFile file;
  if (FileStatus status = file.Open(path, permissionsOf); !status) return status;
  if (file.write(bytes) != bytes.size()) return {FileResult::Failed, file.errorString()};
  return file.Commit();
}

} // namespace qx
