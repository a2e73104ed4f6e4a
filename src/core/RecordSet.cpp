#include "core/RecordSet.h"

#include "common/ToolBox.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace qx {
namespace {

QString ApplicationTitle() { return Application ? Application->Title : QString(); }

QString CaptionOrTitle(const QString& caption) { return IsBlankText(caption) ? ApplicationTitle() : caption; }

FileAccess AccessOf(TFileOpenMode mode) {
  switch (mode) {
  case omOpenRead:
    return FileAccess::Read;
  case omOpenWrite:
    return FileAccess::Write;
  case omOpenReadWrite:
    break;
  }
  return FileAccess::ReadWrite;
}

// Compatibility mode lets other programs in, as deny-none does.
FileSharing SharingOf(TFileShareMode mode) {
  switch (mode) {
  case smShareExclusive:
    return FileSharing::Exclusive;
  case smShareDenyWrite:
    return FileSharing::DenyWrite;
  case smShareDenyRead:
    return FileSharing::DenyRead;
  case smShareCompat:
  case smShareDenyNone:
    break;
  }
  return FileSharing::DenyNone;
}

} // namespace

TRecordSet::TRecordSet(TComponent* owner)
    : TComponent(owner), FBuffer(std::size_t(FRecSize)), FData(FBuffer.data()) {}

void TRecordSet::SetRecSize(int size) {
  if (size == FRecSize || size < 32) return;
  FBuffer.assign(std::size_t(size), 0);
  FData = FBuffer.data();
  FBufferRec = 0;
  FRecSize = size;
}

int TRecordSet::RecordCount() const {
  if (!FActive) return 0;
  std::int64_t size = 0;
  Check(FFile.Size(size), "find the size of");
  return int(size / FRecSize);
}

void TRecordSet::BindBuffer(std::uint8_t* record) {
  FData = record ? record : FBuffer.data();
  FBufferRec = 0;
}

void TRecordSet::SetCurrentRecord(int n) {
  if (FActive && n >= FirstRecord() && n <= FLastRec) FCurRec = n;
}

// ---- Events -------------------------------------------------------------------------

// Runs a Before event; false when a handler vetoed the step. The veto flag is cleared
// before and after, so a veto never carries over to another step.
bool TRecordSet::Allowed(const TNotifyEvent& before) {
  FCancel = false;
  Fire(before);
  return !std::exchange(FCancel, false);
}

void TRecordSet::Fire(const TNotifyEvent& event) {
  if (event) event(this);
}

bool TRecordSet::HasCurrentRecord() const { return FActive && FCurRec >= FirstRecord() && FCurRec <= FLastRec; }

void TRecordSet::RefuseInBrowseMode() const {
  if (FBrowseOnly) throw ERecordSetException(QStringLiteral("Function is not executable in browse mode."));
}

// ---- Open and close -----------------------------------------------------------------

void TRecordSet::ShowOpenError(const QString& reason) const {
  const QString text = IsBlankText(FileName)
                           ? OpenErrText
                           : OpenErrText + " \"" + QFileInfo(FileName).absoluteFilePath() + "\". " + reason;
  ShowAppMessage(text, OpenErrCaption, MB_ICONSTOP);
}

void TRecordSet::OpenRecSet() {
  if (FActive) return;
  ForgetFieldColumn();
  if (IsBlankText(OpenErrCaption)) OpenErrCaption = ApplicationTitle();
  if (IsBlankText(AppTitle)) AppTitle = ApplicationTitle();
  if (!Allowed(OnBeforeOpen)) return;
  if (IsBlankText(FileName)) return ShowOpenError({}); // no file to name
  if (SharedTable) WorkingFile::RemoveLeftBehind(FileName);
  FBrowseOnly = FHeldByOther = false;
  FWriteError = 0;
  // An open the owner makes browse-only goes the way of one that another program keeps out.
  FileStatus status = OpenBrowseOnly ? FileStatus{FileResult::InUse, QString::fromLatin1(SharingViolationText)}
                                     : FFile.Open(FileName, AccessOf(FileOpenMode), SharingOf(FileShareMode),
                                                  FileCreation::OpenExisting, Kind());
  const bool opened = status.Result == FileResult::Missing ? FoundTheFileJudged() && CreateNewFile()
                                                           : OpenExistingFile(std::move(status));
  if (opened) Fire(OnAfterOpen);
}

QString TRecordSet::BrowseOnlyNotice(const QString& fileName, bool inUse, int error) {
  const QString path = QFileInfo(fileName).absoluteFilePath();
  const QString wayOut = inUse ? QStringLiteral("Close the client in the other copy of the program, then open it "
                                                "again here to record changes.")
                               : FileWayOut(path, FileNeed::Write, error);
  return path + (inUse ? " is already in use!" : " is read-only!") +
         TildeToLineBreak("~~The file has been opened in browse only mode. You will not be able to record any "
                          "changes.") +
         (wayOut.isEmpty() ? QString() : TildeToLineBreak("~~") + wayOut);
}

QString TRecordSet::TableLengthText(const QString& fileName, std::int64_t size, int recSize, int minRec) {
  QString fault;
  if (size < recSize)
    fault = QStringLiteral("is shorter than one record: it is damaged");
  else if (size % recSize != 0)
    fault = QStringLiteral("ends within a record: it is damaged");
  else if (size / recSize < minRec)
    fault = QStringLiteral("holds %1 of its %2 records: it is damaged").arg(size / recSize).arg(minRec);
  return fault.isEmpty() ? fault : UnusableFileText(QFileInfo(fileName).absoluteFilePath(), fault);
}

void TRecordSet::ContinueBrowseOnly() {
  if (!FActive || FBrowseOnly) return;
  ForgetFieldColumn();
  // The file opened stays the one read: its name is not looked up again.
  const FileStatus reading = FFile.ContinueReadOnly();
  if (!reading) static_cast<void>(FFile.Close()); // nothing was written through it that a close could lose
  FActive = FBrowseOnly = bool(reading);
  Check(reading, "read");
}

// Completes the open of an existing file. When the normal open failed and the share mode
// denies writing, whatever else kept the file from us, it is opened browse-only; the notice
// says whether another program holds the file or it cannot be written at all, unless the
// owner gave one of its own. What the open found no plain file at the name (a link) is
// refused as it found it: a second open by the name may find another file there.
bool TRecordSet::OpenExistingFile(FileStatus status) {
  FHeldByOther = status.Result == FileResult::InUse && !OpenBrowseOnly;
  FWriteError = status.Error;
  if (!status && FileShareMode == smShareDenyWrite && !FoundNotPlain(status)) {
    status = FFile.Open(FileName, FileAccess::Read, FileSharing::DenyNone, FileCreation::OpenExisting, Kind());
    FBrowseOnly = bool(status);
  }
  if (!status) {
    const QString wayOut = FileWayOut(QFileInfo(FileName).absoluteFilePath(), FileNeed::Read, status.Error);
    const QString stop = status.Reason.endsWith('.') ? QStringLiteral(" ") : QStringLiteral(". ");
    ShowOpenError(wayOut.isEmpty() ? status.Reason : status.Reason + stop + wayOut);
    return false;
  }
  if (!FoundTheFileJudged()) return false;
  FActive = true;
  FCurRec = FirstRecord();
  FLastRec = RecordCount();
  if (const QString damage = LengthFault(); !damage.isEmpty()) {
    FActive = false;
    static_cast<void>(FFile.Close()); // the damage is the error to report
    ShowOpenError(damage);
    return false;
  }
  const QString notice = OpenBrowseOnly.value_or(BrowseOnlyNotice());
  if (FBrowseOnly && ShowOpenMode && !notice.isEmpty()) ShowAppMessage(notice, AppTitle, MB_ICONINFORMATION);
  return true;
}

bool TRecordSet::FoundTheFileJudged() {
  struct stat st {};
  if (!JudgedFile || (FFile.IsOpen() && FFile.Stat(st) && PinnedFile::Of(st) == *JudgedFile)) return true;
  static_cast<void>(FFile.Close()); // nothing was read or written through it
  ShowOpenError(ChangedMeanwhileText(FileName));
  return false;
}

// Cut short below one record: the set never leaves a file so, and opened, the handlers would
// keep the previous file's record as if it were this one's. Beyond MaxRec: NewRec never makes
// such a file either, so it is damaged or another program's. A shared table is only ever
// whole records, at least MinRec: anything else is damaged, or laid there by another user.
QString TRecordSet::LengthFault() const {
  std::int64_t size = 0;
  Check(FFile.Size(size), "find the size of");
  if (SharedTable && size / FRecSize <= MaxRec)
    return TableLengthText(FileName, size, FRecSize, MinRec);
  if (FLastRec < FirstRecord()) return QStringLiteral("The file is shorter than one record: it is damaged.");
  if (FLastRec > MaxRec)
    return TildeToLineBreak(QStringLiteral("The file holds %1 records, more than the %2 this program makes: it is "
                                           "damaged or was written by another program, and was left as it is.~Restore "
                                           "it from a backup to open it."))
        .arg(FLastRec)
        .arg(MaxRec);
  return {};
}

// Creates the missing file with one zeroed record and fills it (FillNewFile); it stays held
// with no sharing until closed. A shared table is made whole elsewhere first
// (CreateSharedTable). When the file cannot be made, the set stays closed.
bool TRecordSet::CreateNewFile() {
  if (AutoCreate && SharedTable) return CreateSharedTable();
  const FileStatus created =
      AutoCreate ? FFile.Open(FileName, FileAccess::ReadWrite, FileSharing::Exclusive, FileCreation::CreateNew, Kind())
                 : FileStatus{FileResult::Missing, SystemErrorText(ENOENT)};
  if (!created) {
    ShowOpenError(created.Reason);
    return false;
  }
  FillNewFile();
  return true;
}

// Fills the shared table under a working name and puts it in place once it is whole on the
// disk, unless another open put one there first; whichever is there is then opened as an
// existing file, held as the share mode says. A working file that another user of the folder
// removed before it was put in place is made again; where that keeps happening, or the table
// cannot be put in place, the set stays closed and says why, as for a table it cannot open.
bool TRecordSet::CreateSharedTable() {
  constexpr int Attempts = 3;
  FileStatus placed;
  for (int attempt = 0; attempt < Attempts && (attempt == 0 || placed.Error == ENOENT); ++attempt) {
    WorkingFile working(FFile);
    if (const FileStatus made = working.Make(FileName); !made) {
      ShowOpenError(made.Reason);
      return false;
    }
    FillNewFile();
    FActive = false;
    FCurRec = FLastRec = 0;
    placed = working.PutInPlace(WorkingFile::Existing::Keep);
  }
  ForgetFieldColumn(); // what the working file held may not be the table put in place first
  if (!placed && placed.Error != EEXIST) {
    ShowOpenError(placed.Reason);
    return false;
  }
  return OpenExistingFile(
      FFile.Open(FileName, AccessOf(FileOpenMode), SharingOf(FileShareMode), FileCreation::OpenExisting, Kind()));
}

// Gives the file just made its permissions and record 1, zeroed, then lets OnCreateFile fill
// it. When the record cannot be written, or OnCreateFile fails to fill the file, the new file
// is removed again and the set stays closed, so no half-made file is left behind to be taken
// for a complete one at the next open.
void TRecordSet::FillNewFile() {
  if (const FileStatus shared = ShareLikeItsFolder ? FFile.ShareLikeItsFolder() : FileStatus{}; !shared) {
    RemoveNewFile();
    Check(shared, "give permissions to");
  }
  std::fill_n(FData, FRecSize, 0);
  if (const FileStatus written = FFile.WriteAt(0, FData, FRecSize); !written) {
    RemoveNewFile();
    Check(written, "write to");
  }
  FActive = true;
  FCurRec = FLastRec = FirstRecord();
  try {
    Fire(OnCreateFile);
  } catch (...) {
    FActive = false;
    FCurRec = FLastRec = 0;
    RemoveNewFile();
    throw;
  }
}

// Deletes the file that CreateNewFile made and lets it go. An error is already on its way
// to the caller, so a failure here is not reported on top of it.
void TRecordSet::RemoveNewFile() {
  DeleteFileIfExists(FFile.Path());
  static_cast<void>(FFile.Close());
}

// Runs OnBeforeClose; while it runs, a browse-only set skips the handlers' write-back.
bool TRecordSet::AllowedToClose() {
  FClosing = true;
  const auto done = qScopeGuard([this] { FClosing = false; });
  return Allowed(OnBeforeClose);
}

void TRecordSet::CloseRecSet() {
  if (!FActive) return;
  ForgetFieldColumn();
  bool allowed = false;
  try {
    allowed = AllowedToClose();
  } catch (...) {
    // The write-back failed. The file is let go all the same: a set still holding it would
    // be taken as it stands by the next open, whichever file that open names, and the next
    // client's records would be read from and written to this one's file.
    static_cast<void>(FFile.Close()); // the failed write-back is the error to report
    FActive = false;
    try {
      Fire(OnAfterClose);
    } catch (...) {
    }
    throw;
  }
  if (!allowed) return;
  const FileStatus closed = FFile.Close();
  FActive = false;
  Fire(OnAfterClose);
  Check(closed, "close");
}

// ---- Reading and navigation ---------------------------------------------------------

void TRecordSet::GetRec() {
  if (!HasCurrentRecord()) return;
  FBufferRec = 0; // until the read is known to have happened
  if (KeepRecordsInMemory && !FBrowseOnly) {
    const std::vector<std::uint8_t>& records = FieldColumn(0, std::size_t(FRecSize));
    std::memcpy(FData, records.data() + std::size_t(FCurRec - 1) * std::size_t(FRecSize), CurrentRecordBytes());
  } else {
    Check(FFile.ReadAt(OffsetOf(FCurRec), FData, std::int64_t(CurrentRecordBytes())), "read");
  }
  if (FHeadSize == 0) BufferHolds(FCurRec);
  Fire(OnAfterRead);
}

void TRecordSet::FirstRec() {
  if (!FActive) return;
  FCurRec = FirstRecord();
  GetRec();
}

void TRecordSet::LastRec() {
  if (!FActive) return;
  FCurRec = FLastRec;
  GetRec();
}

void TRecordSet::NextRec() {
  if (!FActive) return;
  FCurRec = FCurRec >= FLastRec ? FirstRecord() : FCurRec + 1;
  GetRec();
}

void TRecordSet::PriorRec() {
  if (!FActive) return;
  FCurRec = FCurRec <= FirstRecord() ? FLastRec : FCurRec - 1;
  GetRec();
}

void TRecordSet::PushRec() {
  if (FActive) FPriorRec = FCurRec;
}

void TRecordSet::PeekRec(int n, void* data, std::size_t size) const {
  if (!FActive || n < FirstRecord() || n > FLastRec || size != std::size_t(FRecSize))
    throw std::logic_error("PeekRec: no such record, or a buffer of the wrong size");
  ReadRecord(n, static_cast<std::uint8_t*>(data));
}

void TRecordSet::PeekField(int n, std::size_t offset, void* data, std::size_t size) const {
  if (!FActive || n < FirstRecord() || n > FLastRec || offset + size > std::size_t(FRecSize))
    throw std::logic_error("PeekField: no such record, or a span outside it");
  Check(FFile.ReadAt(OffsetOf(n) + std::int64_t(offset), data, std::int64_t(size)), "read");
}

const std::vector<std::uint8_t>& TRecordSet::FieldColumn(std::size_t offset, std::size_t size) {
  if (FColumnValid && !FBrowseOnly && FColumnOffset == offset && FColumnSize == size) return FColumn;
  FColumnValid = false;
  FColumn.assign(std::size_t(FActive ? FLastRec : 0) * size, 0);
  for (int n = FirstRecord(); FActive && n <= FLastRec; ++n)
    PeekField(n, offset, FColumn.data() + std::size_t(n - 1) * size, size);
  FColumnOffset = offset;
  FColumnSize = size;
  FColumnValid = true;
  return FColumn;
}

void TRecordSet::RemoveLastRec() {
  if (!FActive || FBrowseOnly || FLastRec <= FirstRecord()) return;
  ForgetFieldColumn();
  Check(FFile.Truncate(OffsetOf(FLastRec)), "shorten");
  FCurRec = --FLastRec;
  GetRec();
}

void TRecordSet::SyncToDisk() {
  if (FActive && !FBrowseOnly) Check(FFile.Sync(), "write to");
}

void TRecordSet::StartSyncToDisk() {
  if (FActive && !FBrowseOnly) FFile.StartSync();
}

void TRecordSet::PopRec() {
  if (!FActive) return;
  FCurRec = FPriorRec;
  GetRec();
}

void TRecordSet::RootRec() {
  if (!FActive) return;
  PushRec();
  FCurRec = 0;
}

// ---- Writing ------------------------------------------------------------------------

void TRecordSet::NewRecData() {
  if (!FActive) return;
  std::fill_n(FData, FRecSize, 0);
  FBufferRec = 0;
}

void TRecordSet::PostRec() {
  if (!FActive) return;
  if (FBrowseOnly && FClosing) return; // nothing can be saved; closing goes on
  RefuseInBrowseMode();
  if (!HasCurrentRecord() || !Allowed(OnBeforePost)) return;
  WriteRecord(FCurRec, FData, CurrentRecordBytes());
  if (FHeadSize == 0) BufferHolds(FCurRec);
  Fire(OnAfterPost);
}

void TRecordSet::LimitToHead(std::size_t size) {
  if (size > std::size_t(FRecSize)) throw std::logic_error("LimitToHead: more bytes than a record has");
  FHeadSize = size;
  FBufferRec = 0; // the buffer no longer holds a whole record as the file has it
}

void TRecordSet::NewRec() {
  if (!FActive) return;
  RefuseInBrowseMode();
  if (FLastRec >= MaxRec) {
    ShowAppMessage(TildeToLineBreak(NewErrText), CaptionOrTitle(NewErrCaption), MB_ICONSTOP);
    return;
  }
  if (!Allowed(OnBeforeNewRec)) return;
  NewRecData();
  WriteRecord(FLastRec + 1, FData);
  FCurRec = ++FLastRec;
  GetRec();
  Fire(OnAfterNewRec);
}

void TRecordSet::DeleteRec() {
  if (!FActive) return;
  RefuseInBrowseMode();
  if (!HasCurrentRecord()) return;
  if (RecordCount() <= 1) {
    ShowAppMessage(TildeToLineBreak(DelErrText), CaptionOrTitle(DelErrCaption), MB_ICONSTOP);
    return;
  }
  if (ShowAppMessage(TildeToLineBreak(DelMsgText), CaptionOrTitle(DelMsgCaption),
                     MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
    return;
  if (!Allowed(OnBeforeDelete)) return;
  {
    Screen.SetCursor(TCursor::crHourGlass);
    const auto normalCursor = qScopeGuard([] { Screen.SetCursor(TCursor::crDefault); });
    const int d = FCurRec;
    RemoveRecord(d);
    FLastRec = RecordCount();
    FCurRec = d > FLastRec ? FirstRecord() : d;
    GetRec();
  }
  Fire(OnAfterDelete);
}

// Moves records d + 1 .. last down by one place, each read through GetRec as the handlers
// expect, and cuts the last place off. On any failure the moved records are put back and
// record d is read again, so the file and the handlers' copy are as they were.
void TRecordSet::RemoveRecord(int d) {
  ForgetFieldColumn(); // records move down and the file shrinks
  std::vector<std::uint8_t> removed(static_cast<std::size_t>(FRecSize));
  ReadRecord(d, removed.data());
  int moved = d; // places d .. moved - 1 hold their successors
  try {
    for (; moved < FLastRec; ++moved) {
      FCurRec = moved + 1;
      GetRec();
      WriteRecord(moved, FData);
    }
    Check(FFile.Truncate(OffsetOf(FLastRec)), "shorten");
  } catch (...) {
    PutBackMovedRecords(d, moved, removed);
    ForgetFieldColumn(); // the moves were put back behind the column kept by the reads above
    FCurRec = d;
    GetRec();
    throw;
  }
  ForgetFieldColumn(); // the last place is gone
}

// Undoes the moves of RemoveRecord: place p gets back its record (now one place lower)
// for p = moved down to d + 1, then place d gets the removed record. Place `moved` may be
// the one whose write failed, so a failure there does not stop the others; any later
// failure stops, because going on would overwrite the last copy of a record. This runs
// while an error is already on its way to the caller, so it reports nothing itself.
void TRecordSet::PutBackMovedRecords(int d, int moved, const std::vector<std::uint8_t>& removed) {
  std::vector<std::uint8_t> record(static_cast<std::size_t>(FRecSize));
  for (int p = moved; p > d; --p) {
    const bool restored = FFile.ReadAt(OffsetOf(p - 1), record.data(), FRecSize) &&
                          FFile.WriteAt(OffsetOf(p), record.data(), FRecSize);
    if (!restored && p < moved) return;
  }
  static_cast<void>(FFile.WriteAt(OffsetOf(d), removed.data(), FRecSize));
}

// ---- Checked file access ------------------------------------------------------------

void TRecordSet::ReadRecord(int n, std::uint8_t* data) const { Check(FFile.ReadAt(OffsetOf(n), data, FRecSize), "read"); }

void TRecordSet::WriteRecord(int n, const std::uint8_t* data, std::size_t size) {
  const bool kept = FColumnValid && n >= FirstRecord() && std::size_t(n - 1) * FColumnSize <= FColumn.size();
  FColumnValid = false; // until the write is known to have happened
  ++FChanges;
  Check(FFile.WriteAt(OffsetOf(n), data, std::int64_t(size)), "write to");
  if (!kept) return;
  const std::size_t at = std::size_t(n - 1) * FColumnSize;
  if (at == FColumn.size()) FColumn.resize(at + FColumnSize);
  // The column's bytes the write covers change; the rest of it holds the file's bytes still.
  if (FColumnOffset < size)
    std::memcpy(FColumn.data() + at, data + FColumnOffset, std::min(FColumnSize, size - FColumnOffset));
  FColumnValid = true;
}

void TRecordSet::Check(const FileStatus& status, const char* action, const QString& path) const {
  if (status) return;
  throw ERecordSetException(TildeToLineBreak(QStringLiteral("Unable to %1 the file %2~%3"))
                                .arg(QLatin1String(action), QFileInfo(path).absoluteFilePath(), status.Reason));
}

} // namespace qx
