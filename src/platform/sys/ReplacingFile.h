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

#include "platform/sys/OpenFolder.h"
#include "platform/sys/SharedFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

namespace qx {

// WorkingFile: a new file made beside a target under a working name of its own
// ("<target>.<8 hex digits>.part"), written through a SharedFile and put in place only once
// it is complete and on the disk, so that nobody ever finds a file half written at the
// target. A working file not put in place, or whose putting in place fails, is removed, and
// the target stays as it was. The target's folder is reached once, as OpenFolder::Open
// reaches a folder the user names (a link of another user's on the way is refused, naming
// it), and held from Make until the file is put in place or discarded: every step (the
// making, the rename, the removal) goes through the folder held, whatever another user
// renames meanwhile, and what a step says names the folder as the user gave it.
class WorkingFile {
public:
  // The working file is opened, read and written through file, by a path through the folder
  // held (OpenFolder::Through).
  explicit WorkingFile(SharedFile& file) : File(file) {}
  // Discards the working file unless it was put in place.
  ~WorkingFile() { Discard(); }
  WorkingFile(const WorkingFile&) = delete;
  WorkingFile& operator=(const WorkingFile&) = delete;

  // Makes the working file in the target's folder and opens file on it for reading and
  // writing. The target itself is not touched. Its access before its first byte is as
  // ReplacingFile::Open gives it. Where the folder cannot be reached for a link on the way
  // (OpenFolder::Open), the reason says so, naming the link.
  FileStatus Make(const QString& target, const QString& permissionsOf = QString());
  // The same with the access of the client it is written from, as read through the client's
  // open file, so that no name is looked up for it; none for a file of this user's own.
  FileStatus Make(const QString& target, const std::optional<ClientAccess>& client);
  // What PutInPlace does with a file already at the target.
  enum class Existing { Replace, Keep };
  // Waits until the working file has reached the disk, closes it and renames it over the
  // target; with Keep, only where nothing is at the target, failing with EEXIST otherwise.
  // A file system that cannot rename so (without RENAME_NOREPLACE) gives the file the
  // target's name as a second name, then takes its working name away: the file is in place
  // once it has the target's name, and a working name that could not be taken away (or that
  // a start or open killed between the two leaves) is one the open of the target takes for
  // what it is (OpenPlain). ENOENT: the working file is gone (another user of the folder
  // removed it). On failure the working file is removed, and the target is left as it was.
  // The file is closed either way.
  FileStatus PutInPlace(Existing existing);
  // Closes and removes the working file, unless it was put in place (file is then left
  // alone); the target stays as it was.
  void Discard();
  // Removes the working files of target that this user made and no running WorkingFile
  // writes any more: those a start or open killed while it made them left behind.
  static void RemoveLeftBehind(const QString& target);

  const QString& Target() const { return TargetPath; }

private:
  // status with the paths through the folder held named as the user gave them.
  FileStatus Shown(FileStatus status) const;

  SharedFile& File;
  OpenFolder Folder; // the target's, held from Make until the file is put in place or discarded
  QString TargetPath;
  QString NewPath; // the working file, through Folder, while it is there to remove
};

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
  // The same with the access of the client as read through its open file (WorkingFile::Make).
  FileStatus Open(const QString& target, const std::optional<ClientAccess>& client);
  // Gives the new file, before its first byte, the permissions of a file that serves every
  // user of its folder instead (SharedFile::ShareLikeItsFolder).
  FileStatus ShareLikeItsFolder() { return File.ShareLikeItsFolder(); }
  // What Commit does with a file already at the target.
  using Existing = WorkingFile::Existing;
  // Writes out what is buffered and puts the file in place (WorkingFile::PutInPlace). The
  // stream is closed either way.
  FileStatus Commit(Existing existing = Existing::Replace);
  // Removes the new file; the target stays as it was.
  void Discard();

  const QString& Target() const { return Working.Target(); }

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
  WorkingFile Working{File};
  QByteArray Buffer;
  qint64 BufferStart = 0; // file offset of the buffer's first byte
  qint64 Written = 0;     // length of what has reached the file
  FileStatus WriteError;  // the first failed write: the file is incomplete and never committed
};

// Writes bytes as the whole file at path through a ReplacingFile (see Open for its
// permissions); the reason of a failure is the system's.
FileStatus ReplaceFileWith(const QString& path, const QByteArray& bytes, const QString& permissionsOf);
// The same with the access of the client as read through its open file (WorkingFile::Make).
FileStatus ReplaceFileWith(const QString& path, const QByteArray& bytes, const std::optional<ClientAccess>& client);

} // namespace qx
