#pragma once
// A read-only stream over a SharedFile, for readers that take a QIODevice (the snapshot
// players): the file is opened with a share mode, so that while it is read nobody else may
// write it. And the matching writer: a stream copied into a file that is replaced only when
// complete, refused while another opener holds the file against writing.

#include "platform/sys/SharedFile.h"

#include <QIODevice>
#include <QString>

namespace qx {

class SharedFileDevice : public QIODevice {
public:
  SharedFileDevice() = default;
  ~SharedFileDevice() override;

  // Opens the file for reading with the share mode (write sharing denied by default).
  FileStatus OpenForReading(const QString& path, FileSharing sharing = FileSharing::DenyWrite);
  const QString& Path() const { return File.Path(); }

  bool isSequential() const override { return false; }
  qint64 size() const override { return Length; }
  bool seek(qint64 pos) override;
  void close() override;

protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  SharedFile File;
  qint64 Length = 0;
  qint64 Offset = 0;
};

// Copies the rest of the stream into the file, which is replaced only once the copy is
// complete, with the permissions ReplacingFile::Open gives it for the client file
// permissionsOf (none: empty). A file that someone holds with write sharing denied (a preview
// showing it) is refused with InUse and left as it was. A failed read of the stream sets
// sourceFailed, and the reason is the stream's.
FileStatus WriteStreamToFile(QIODevice& source, const QString& path, const QString& permissionsOf, bool& sourceFailed);

} // namespace qx
