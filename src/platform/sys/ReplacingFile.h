#pragma once
// ReplacingFile: a stream that writes a file beside its target and moves it over the target
// only once it is complete and on the disk. Until Commit, the target keeps its old content;
// a file that is never committed (a failed write, a full disk, an exception) is removed, and
// the target stays byte for byte as it was. Every failure carries the system's reason
// ("No space left on device"), also for writes that fail partway.
//
// The stream is seekable (a writer may go back and patch what it wrote) and reads back what
// was written so far; writes are gathered in a buffer, so a write error may surface on a
// later write, a read or Commit. After a failed write, Commit fails too, with the same
// reason.

#include "platform/sys/SharedFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace qx {

class ReplacingFile : public QIODevice {
public:
  ReplacingFile() = default;
  // Discards the file unless it was committed.
  ~ReplacingFile() override;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the new file in the target's folder and opens the stream on it. The target
  // itself is not touched. The new file gets its access before its first byte, whatever the
  // umask: that of a file written from the client file permissionsOf where one is named (the
  // client it belongs with, a link to it followed), narrowed by the target it replaces;
  // without a client file, the bits and group of a target this user owns, or what the umask
  // gives a new file (MakeFileWithAccess). A link at the target lends nothing: only a plain
  // file there counts as replaced.
  FileStatus Open(const QString& target, const QString& permissionsOf = QString());
  // Gives the new file, before its first byte, the permissions of a file that serves every
  // user of its folder instead (SharedFile::ShareLikeItsFolder).
  FileStatus ShareLikeItsFolder() { return File.ShareLikeItsFolder(); }
  // What Commit does with a file already at the target.
  enum class Existing { Replace, Keep };
  // Writes out what is buffered, waits until the file has reached the disk and renames it
  // over the target; with Keep, it is put in place only where nothing is at the target, and
  // fails with EEXIST otherwise. On failure the new file is removed and the target is left as
  // it was. The stream is closed either way.
  FileStatus Commit(Existing existing = Existing::Replace);
  // Removes the new file; the target stays as it was.
  void Discard();

  const QString& Target() const { return TargetPath; }

  bool isSequential() const override { return false; }
  qint64 size() const override;
  // Same as Discard: only Commit keeps what was written.
  void close() override;

protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 size) override;

private:
  FileStatus WriteBuffer();
  FileStatus Failed(FileStatus status); // removes the new file and reports status

  SharedFile File;
  QString TargetPath;
  QString NewPath;
  QByteArray Buffer;
  qint64 BufferStart = 0; // file offset of the buffer's first byte
  qint64 Written = 0;     // length of what has reached the file
  FileStatus WriteError;  // the first failed write: the file is incomplete and never committed
};

// Writes bytes as the whole file at path through a ReplacingFile (see Open for its
// permissions); the reason of a failure is the system's.
FileStatus ReplaceFileWith(const QString& path, const QByteArray& bytes, const QString& permissionsOf);

} // namespace qx
