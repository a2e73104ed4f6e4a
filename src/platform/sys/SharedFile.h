#pragma once
// SharedFile: one open file with a Windows-style share mode, emulated with a whole-file
// open-file-description lock, so that a second running copy of the program is kept out
// the way Windows keeps it out. Reads and writes are positioned; every call reports its
// outcome, and a lock held by someone else is told apart from other failures.
//
// The lock an opener takes (whole file):
//   deny none, read only       no lock: it never keeps anyone out nor is kept out
//   deny none, writing         shared: it keeps out whoever denies writing
//   deny write, read only      shared: it keeps out writers that take a lock
//   deny write, writing        exclusive: it keeps out every other locking opener
//   deny read, exclusive       exclusive
// So an exclusive holder keeps out every opener except a read-only deny-none one, which
// is the program's browse-only fallback. One lock type cannot say everything Windows
// says: a read-only deny-write opener does not keep out a deny-none writer.

#include "platform/sys/ClientAccess.h"
#include "platform/sys/FilePermissions.h"

#include <QString>

#include <cstdint>
#include <sys/stat.h>

namespace qx {

enum class FileAccess { Read, Write, ReadWrite };
enum class FileSharing { DenyNone, DenyWrite, DenyRead, Exclusive };
enum class FileCreation {
  OpenExisting,
  CreateNew, // made with the permissions the umask leaves
};

// What an open takes for the file at its path.
enum class FileKind {
  Regular, // a regular file, also where a link leads to it
  Plain,   // a plain file of its own (IsPlainFile), or one whose other name is only the working
           // name its putting in place left beside it (OpenPlain): no link is followed, no pipe
           // waited on, and anything else there is refused with a reason naming it and its
           // owner (NotPlainFileText); for files where other users may make files
};

enum class FileResult {
  Done,
  Missing, // the file (or a folder of its path) does not exist
  InUse,   // another opener holds the file with a share mode that keeps us out
  Failed,  // any other failure; Reason says why
};

// The system's reason when another opener's share mode keeps a file from us.
inline constexpr char SharingViolationText[] =
    "The process cannot access the file because it is being used by another process.";

struct [[nodiscard]] FileStatus {
  FileResult Result = FileResult::Done;
  QString Reason; // the system's description of the failure; empty when Done
  int Error = 0;  // the system's error number of the failure, where it has one
  explicit operator bool() const { return Result == FileResult::Done; }
};

class SharedFile {
public:
  SharedFile() = default;
  ~SharedFile();
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  // Opens path, a file of the kind given, and takes the lock of the share mode; a
  // SharedFile that is already open refuses. CreateNew creates the file and fails when
  // anything is at path (a link is not followed). On failure nothing stays open.
  FileStatus Open(const QString& path, FileAccess access, FileSharing sharing,
                  FileCreation creation = FileCreation::OpenExisting, FileKind kind = FileKind::Regular);
  // Creates the file path for reading and writing, with the access made before its first
  // byte (MakeFileWithAccess), and takes the lock of the share mode; fails when anything is
  // at path. InUse: another opener took the new file before it was held, and may have removed
  // it. On failure nothing stays open or is left.
  FileStatus Create(const QString& path, FileSharing sharing, const WrittenAccess& made);
  // Keeps the open file for reading only from now on, its lock released as an open for
  // reading that denies nothing holds none: through the same descriptor, so that the file
  // stays the one opened whatever now lies at its path. Writes and truncation are refused.
  FileStatus ContinueReadOnly();
  // Closes the file, which releases the lock. Closing a closed file does nothing.
  FileStatus Close();

  bool IsOpen() const { return Fd >= 0; }
  // The open file's descriptor, for reading its status and access; -1 when closed. It stays
  // this object's to close.
  int Descriptor() const { return Fd; }
  // The path the file was opened with.
  const QString& Path() const { return FilePath; }
  // The status of the open file: which file it is, and whose.
  FileStatus Stat(struct stat& st) const;

  // The length of the file. While this object holds it for writing with an exclusive
  // lock, no other writer gets in: the length known from the open and from this object's
  // own writes is the file's, and the system is not asked again.
  FileStatus Size(std::int64_t& size) const;
  // Reads exactly size bytes; a file that ends before them is a failure.
  FileStatus ReadAt(std::int64_t offset, void* data, std::int64_t size) const;
  // Writes exactly size bytes. When the write fails after it made the file longer, the
  // file is cut back to its former length; bytes it overwrote inside the former length
  // before failing cannot be restored.
  // A file opened for reading only refuses writes and truncation.
  FileStatus WriteAt(std::int64_t offset, const void* data, std::int64_t size);
  FileStatus Truncate(std::int64_t size);
  // Waits until the file's data has reached the disk.
  FileStatus Sync();
  // Gives the file the permissions of a file that serves every user of its folder
  // (PermissionsLikeItsFolder).
  FileStatus ShareLikeItsFolder();
  // Starts writing what was written so far to the disk without waiting for it, so that a
  // later Sync has less to wait for. Only a hint: nothing is reported.
  void StartSync();

private:
  // Takes fd, a regular file of the status st just opened at path for access, and the lock
  // of lockType; closes it when the lock is held elsewhere.
  FileStatus Hold(int fd, const struct stat& st, const QString& path, FileAccess access, int lockType);
  FileStatus WriteAll(std::int64_t offset, const char* data, std::int64_t size);
  FileStatus ActualSize(std::int64_t& size) const; // asks the system

  int Fd = -1;
  bool Writable = false;
  bool OwnsLength = false; // no other writer can change the length while this is open
  std::int64_t Length = 0; // the length at open and after this object's writes
  QString FilePath;
};

// Test seam: the nth WriteAt of any SharedFile from now on fails as on a full disk (every
// later write succeeds again); 0 turns it off. Tests prove with it that a command failing
// at any write leaves the files as they were.
void FailNthFileWrite(int n);

} // namespace qx
