#include "platform/sys/InPlaceWrite.h"

#include "platform/sys/FileDescriptor.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"
#include "platform/sys/SharedFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

QString OwnedName(const QString& path) {
  QStringList owners;
  return NamedWithOwners({path}, owners);
}

// The marker, as a message names it: its path and who made it.
QString MarkerNamed(const MarkerWriters& marker) { return marker.Path + ", which " + UserName(marker.Maker) + " made"; }

// What a put-back's messages name: its marker and its copies.
struct PutBackNames {
  const MarkerWriters& Marker;
  const std::vector<InPlaceCopy>& Copies;
};

// What the user can do when the copies may not be put back, as a clause: restore the client
// with File > Restore, which judges the backup it copies; the marker goes to another folder.
QString RestoreWayOut(const PutBackNames& put) {
  return "move " + put.Marker.Path + " to another folder, then open the client and restore it from a backup of it "
         "with File > Restore";
}

// The same, or copy the copies over the client's files by hand where each is a whole copy
// that gives nobody a right there.
QString WayOut(const PutBackNames& put) {
  QStringList pairs;
  for (const InPlaceCopy& c : put.Copies)
    if (!c.Saved && IsPlainFile(c.Source) && GivesNobodyARight(c.Source, c.Target))
      pairs << c.Source + " over " + c.Target;
  if (pairs.size() == qsizetype(put.Copies.size()))
    return "copy " + JoinedWith(pairs, "and") + ", then move " + put.Marker.Path + " to another folder and try again";
  return RestoreWayOut(put);
}

// The same, as a sentence after another.
QString MarkerWayOut(const PutBackNames& put) {
  QString clause = WayOut(put);
  clause[0] = clause[0].toUpper();
  return " " + clause + ".";
}

// Why the copy at source is not written into the client: someone whom marker lets write it
// may not read the copy.
QString UnreadableCopyText(const QString& source, const PutBackNames& put, const Someone& someone) {
  return OwnedName(source) + " is named as the copy to put back by " + MarkerNamed(put.Marker) + ", but " +
         Described(someone) + " may write that marker and may not read " + source +
         ", so it is not written into the client: nothing has been changed." + MarkerWayOut(put);
}

// Why the client's file at target is not written: someone whom marker lets write it may not.
QString UnwritableTargetText(const QString& target, const PutBackNames& put, const Someone& someone) {
  return OwnedName(target) + " stands at a name of the client, but " + Described(someone) + " may write " +
         MarkerNamed(put.Marker) + ", and may not write " + target + " itself, so nothing is written into it: "
         "nothing has been changed." + MarkerWayOut(put);
}

// Why what stands at a client file's name (named, with its owner, owner) is not written into:
// it is not the file that was there when the command began (why), and what to do. Where it is
// another user's, the client's own file is put back in its place and the marker then finishes
// the command: no step moves the marker or restores a backup, which would drop what the marker
// puts back. Where it was put there while the client was written (moved, which the text says),
// the way out copies nothing by hand onto that name, which would write into whatever stands
// there by then.
QString NotTheClientsFileText(const QString& named, const QString& owner, const QString& why,
                              const PutBackNames& put, bool moved = false) {
  const bool own = owner == UserName(FileSystemUser());
  return named + " stands where the client's file was when the command began, but " + why +
         ", so nothing of the client is written into it" +
         (moved ? QStringLiteral(": the client's own file, written, is no longer at its name. ")
                : QStringLiteral(": nothing has been changed. ")) +
         (own ? "Put the client's own file back in its place, or " + (moved ? RestoreWayOut(put) : WayOut(put)) + "."
              : "Ask " + owner + " or an administrator to put the client's own file back in its place, then try "
                "again.");
}

// The same of what one look at the name path of a client's file found there (st, zeroed where
// nothing was) once the client's own file was written: it was put there meanwhile.
QString TakenNameText(const QString& path, const struct stat& st, const PutBackNames& put) {
  const QString owner = st.st_mode ? UserName(st.st_uid) : QStringLiteral("another user");
  const QString named = (S_ISDIR(st.st_mode) ? "The folder " : "The file ") + path + " of " + owner;
  return NotTheClientsFileText(named, owner, QStringLiteral("it was put there while the client was written"), put,
                               true);
}

// The same of the file at path as it was opened (st), named with the owner it had then.
QString NotTheClientsFileText(const QString& path, const struct stat& st, const QString& why,
                              const PutBackNames& put) {
  const QString owner = UserName(st.st_uid);
  return NotTheClientsFileText("The file " + path + " of " + owner, owner, why, put);
}

// Why the file at path, opened as st, another user's, is not written into by a put-back of an
// earlier version's marker, which records no files, and what to do: its owner puts the client
// back.
QString NotOwnFileText(const QString& path, const struct stat& st, const MarkerWriters& marker) {
  const QString owner = UserName(st.st_uid);
  return "The file " + path + " of " + owner + " is not this user's, and the command that did not finish was left "
         "by an earlier version of the program, whose marker " + marker.Path + " of " + UserName(marker.Maker) +
         " does not record which files the client's are, so nothing of the client is written into it: nothing has "
         "been changed. Ask " + owner + " to open the client in the program, which puts it back, then try again.";
}

// Whether the open file fd of status st lies in the file system of the folder of path: a
// file mounted over a name is not the file the folder holds.
bool InItsFolder(const QString& path, const struct stat& st) {
  struct stat folder {};
  return ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0 &&
         folder.st_dev == st.st_dev;
}

// One copy, opened: its source for reading (a copy opened here, or the caller's marker) and
// its target for writing.
struct OpenedCopy {
  FileDescriptor Copy;
  int Source = -1;
  std::int64_t Length = 0;
  SharedFile Target;
};

// Opens the source of c, once and without following a link, and checks through the open file
// that it is the copy recorded and a whole client file. False with the reason otherwise.
bool OpenCopySource(const InPlaceCopy& c, OpenedCopy& opened, const PutBackNames& put, QString& error) {
  struct stat st {};
  const PlainFileOpen source = OpenPlain(c.Source, O_RDONLY, 0, st);
  if (source.Fd < 0) {
    error = source.NotPlain ? NotPlainFileText(c.Source, st) : FileRefusalText(c.Source, FileNeed::Read, source.Error);
    return false;
  }
  opened.Copy.Reset(source.Fd);
  opened.Source = source.Fd;
  opened.Length = st.st_size;
  const std::optional<FileIdentity> now = FileIdentityOf(source.Fd);
  if (!now || !InItsFolder(c.Source, st) || (c.SourceWas && !c.SourceWas->Matches(*now)))
    error = OwnedName(c.Source) + " stands where the command kept its copy of the client, but it is another file "
            "than that command made, so it is not written into the client: nothing has been changed." +
            MarkerWayOut(put);
  else if (st.st_size % c.RecordSize != 0 || st.st_size / c.RecordSize < 1 || st.st_size / c.RecordSize > c.MaxRecords)
    error = UnusableFileText(c.Source, QStringLiteral("is not a whole client file, so it is not written into the "
                                                      "client: nothing has been changed"));
  else
    return true;
  return false;
}

// Takes the records that c's marker saved as its source, and checks through the opened target
// that it holds at least as many records. False with the reason otherwise.
bool TakeSavedSource(const InPlaceCopy& c, OpenedCopy& opened, QString& error) {
  opened.Source = c.Saved->Marker;
  std::int64_t length = 0;
  if (const FileStatus status = opened.Target.Size(length); !status) {
    error = status.Reason;
    return false;
  }
  if (length / c.RecordSize >= c.Saved->Count) return true;
  error = "The file " + c.Target + " no longer holds the records saved before.";
  return false;
}

// Why the target of c could not be opened for writing (error, a lacking permission): told of
// what one look at its name finds, a link not followed. Where that is another file than the
// one recorded, it is named with its owner as such, and nobody is asked to let this user
// write it.
QString UnwritableClientFileText(const InPlaceCopy& c, const PutBackNames& put, int error) {
  struct stat st {};
  if (c.Was && ::lstat(QFile::encodeName(c.Target).constData(), &st) == 0 && st.st_ino != c.Was->Inode)
    return NotTheClientsFileText(c.Target, st, QStringLiteral("it is another file"), put);
  return FileRefusalText(c.Target, FileNeed::Write, error);
}

// Opens the target of c for writing, once and without following a link, holding it as a
// writer that denies other writers (a running copy of the program at work on the client
// keeps it out), and checks through the open file that it is the client's file
// (InPlaceCopy::Was). False with the reason otherwise; nothing is written.
bool OpenClientFileInPlace(const InPlaceCopy& c, SharedFile& file, const PutBackNames& put, QString& error) {
  FileStatus status =
      file.Open(c.Target, FileAccess::ReadWrite, FileSharing::DenyWrite, FileCreation::OpenExisting, FileKind::Plain);
  struct stat st {};
  if (status) status = file.Stat(st);
  if (!status) {
    error = status.Result == FileResult::Missing
                ? "The client's file " + c.Target + " is missing, so the client cannot be put back into it: nothing "
                  "has been changed. Copy the client's files back from a backup of it, then try again."
            : status.Result == FileResult::InUse || !IsPermissionError(status.Error)
                ? status.Reason
                : UnwritableClientFileText(c, put, status.Error);
    return false;
  }
  const std::optional<FileIdentity> now = FileIdentityOf(file.Descriptor());
  if (!now || !InItsFolder(c.Target, st) || (c.Was && !c.Was->Matches(*now)))
    error = NotTheClientsFileText(c.Target, st, QStringLiteral("it is another file"), put);
  else if (!(c.Was && c.Was->Tells()) && st.st_uid != FileSystemUser())
    error = NotOwnFileText(c.Target, st, put.Marker);
  else
    return true;
  static_cast<void>(file.Close()); // nothing was written through it
  return false;
}

// Whether marker may have the copy c, opened, written into its target: every user who may
// write the marker may read the source (which their own marker's saved records need not ask)
// and write the target, and the bytes give nobody a right (MayMoveBytes), the copy and the
// client file that the marker recorded, both told apart from files made later, being a
// RecordedCopy. False with the reason otherwise.
bool MarkerMayWrite(const InPlaceCopy& c, OpenedCopy& opened, const PutBackNames& put, QString& error) {
  const MarkerWriters& marker = put.Marker;
  ClientAccess source, target;
  if (!ReadClientAccess(opened.Source, source)) {
    error = FileRefusalText(c.Source, FileNeed::Read, errno);
    return false;
  }
  if (!ReadClientAccess(opened.Target.Descriptor(), target)) {
    error = FileRefusalText(c.Target, FileNeed::Read, errno);
    return false;
  }
  const bool recorded = c.SourceWas && c.SourceWas->Tells() && c.Was && c.Was->Tells();
  if (const auto writer = c.Saved ? std::nullopt : FirstRefused(marker.Access, WriteRight, source, ReadRight))
    error = UnreadableCopyText(c.Source, put, *writer);
  else if (const auto other = FirstRefused(marker.Access, WriteRight, target, WriteRight))
    error = UnwritableTargetText(c.Target, put, *other);
  else
    return MayMoveBytes(opened.Source, c.Source, opened.Target.Descriptor(), c.Target, error,
                        recorded ? std::optional(RecordedCopy{&marker}) : std::nullopt);
  return false;
}

// Waits until file, written as status says, has reached the disk; false with the reason.
bool SyncedAfter(FileStatus status, SharedFile& file, QString& error) {
  if (status) status = file.Sync();
  if (!status) {
    error = status.Reason;
    return false;
  }
  FileStepTaken();
  return true;
}

// Writes the first length bytes of the open file source into file from its start, cuts it to
// that length and syncs it; false with the reason.
bool WriteWholeInto(int source, std::int64_t length, const QString& sourcePath, SharedFile& file, QString& error) {
  char buffer[1 << 16];
  FileStatus status;
  for (std::int64_t done = 0; done < length;) {
    const ssize_t n = ::pread(source, buffer, std::size_t(std::min<std::int64_t>(length - done, sizeof buffer)), done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n == 0 ? UnusableFileText(sourcePath, QStringLiteral("was cut short while it was read"))
                     : FileRefusalText(sourcePath, FileNeed::Read, errno);
      return false;
    }
    if (status = file.WriteAt(done, buffer, n); !status) break;
    done += n;
    FileStepTaken();
  }
  if (status) status = file.Truncate(length);
  return SyncedAfter(status, file, error);
}

// Writes each record saved over the start of its record in file, from the first, and syncs
// it; false with the reason.
bool WriteSavedInto(const SavedRecords& saved, std::int64_t recordSize, SharedFile& file, QString& error) {
  FileStatus status;
  for (std::int64_t n = 0; status && n < saved.Count; ++n)
    status = file.WriteAt(n * recordSize, saved.Data + n * saved.Size, saved.Size);
  return SyncedAfter(status, file, error);
}

} // namespace

InPlaceResult WriteFilesInPlace(const std::vector<InPlaceCopy>& copies, const MarkerWriters& marker, QString& error,
                                const InPlaceTargetsCheck& own) {
  const PutBackNames put{marker, copies};
  std::deque<OpenedCopy> opened;
  std::vector<int> targets;
  for (const InPlaceCopy& c : copies) {
    OpenedCopy& o = opened.emplace_back();
    if (!OpenClientFileInPlace(c, o.Target, put, error) ||
        !(c.Saved ? TakeSavedSource(c, o, error) : OpenCopySource(c, o, put, error)) ||
        !MarkerMayWrite(c, o, put, error))
      return InPlaceResult::Refused;
    targets.push_back(o.Target.Descriptor());
  }
  if (own && !own(targets)) return InPlaceResult::NotOwn;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const InPlaceCopy& c = copies[i];
    if (!(c.Saved ? WriteSavedInto(*c.Saved, c.RecordSize, opened[i].Target, error)
                  : WriteWholeInto(opened[i].Source, opened[i].Length, c.Source, opened[i].Target, error)))
      return InPlaceResult::Failed;
  }
  // Another user who may rename files in the folder may have put a file of their own at a
  // name meanwhile: the client is then not where it was, and the next open names that file.
  // The file written is still held open, so no other file can have its device and inode.
  for (std::size_t i = 0; i < copies.size(); ++i) {
    struct stat written {}, there {};
    if (::fstat(opened[i].Target.Descriptor(), &written) == 0 &&
        ::lstat(QFile::encodeName(copies[i].Target).constData(), &there) == 0 && written.st_dev == there.st_dev &&
        written.st_ino == there.st_ino)
      continue;
    error = TakenNameText(copies[i].Target, there, put);
    return InPlaceResult::Taken;
  }
  for (OpenedCopy& o : opened)
    if (const FileStatus closed = o.Target.Close(); !closed) {
      error = closed.Reason;
      return InPlaceResult::Failed;
    }
  return InPlaceResult::Done;
}

} // namespace qx
