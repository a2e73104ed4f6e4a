/*
 * Feeds a shared, locked file to code that reads a QIODevice, and copies a stream into a file
 * under the same kind of lock. OpenForReading records Length once, and readData serves bytes from
 * Offset up to it. WriteStreamToFile pumps blocks into a ReplacingFile and commits at end of
 * stream.
 */
#include "platform/sys/SharedFileDevice.h"

#include "platform/sys/ReplacingFile.h"

#include <QFileInfo>

namespace qx {

namespace {

constexpr qint64 CopyBlock = 1 << 20;

FileStatus Failure(const QString& reason) { return {FileResult::Failed, reason}; }

} // namespace

SharedFileDevice::~SharedFileDevice() { SharedFileDevice::close(); }

FileStatus SharedFileDevice::OpenForReading(const QString& path, FileSharing sharing) {
  close();
  if (FileStatus status = File.Open(path, FileAccess::Read, sharing); !status) return status;
  std::int64_t length = 0;
  if (FileStatus status = File.Size(length); !status) {
    (void)File.Close();
    return status;
  }
  Length = length;
  Offset = 0;
  // Unbuffered keeps QIODevice from reading ahead.
  QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  return {};
}

bool SharedFileDevice::seek(qint64 pos) {
  if (pos < 0 || !QIODevice::seek(pos)) return false;
  Offset = pos;
  return true;
}

void SharedFileDevice::close() {
  if (isOpen()) QIODevice::close();
  // Closing only releases the lock of a file that was only read: nothing to report.
  (void)File.Close();
  Length = Offset = 0;
}

qint64 SharedFileDevice::readData(char* data, qint64 maxSize) {
  // With Length 10 and Offset 8, a request for 4 bytes gives 2. At or past the end the count is 0
  // or negative, which reads as 0 bytes.
  const qint64 count = std::min(maxSize, Length - Offset);
  if (count <= 0) return 0;
  if (FileStatus status = File.ReadAt(Offset, data, count); !status) {
    setErrorString(status.Reason);
    return -1;
  }
  Offset += count;
  return count;
}

FileStatus WriteStreamToFile(QIODevice& source, const QString& path, const QString& permissionsOf, bool& sourceFailed) {
  sourceFailed = false;
  // The probe holds the old file against other writers until the new one has replaced it,
  // and finds out whether somebody holds it already.
  SharedFile probe;
  if (QFileInfo::exists(path)) {
    FileStatus status = probe.Open(path, FileAccess::Write, FileSharing::DenyWrite);
    if (!status) return status;
  }
  ReplacingFile file;
  if (FileStatus status = file.Open(path, permissionsOf); !status) return status;
  QByteArray block(CopyBlock, Qt::Uninitialized);
  for (;;) {
    const qint64 count = source.read(block.data(), block.size());
    if (count < 0) {
      sourceFailed = true;
      return Failure(source.errorString());
    }
    if (count == 0) break;
    // A short write counts as a failure, and Commit is not reached.
    if (file.write(block.constData(), count) != count) return Failure(file.errorString());
  }
  if (FileStatus status = file.Commit(); !status) return status;
  // The probe was never opened if path did not exist. Its Close status becomes the result although
  // Commit has succeeded.
  return probe.Close();
}

} // namespace qx
