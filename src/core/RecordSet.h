#pragma once
// TRecordSet: a file of equal-sized records numbered from 1, with one record buffer, a
// current record and one saved position. It reads, writes, appends and deletes records,
// walks them with wrap-around, and reports each step through Before and After events; a
// Before handler may veto the step by calling Cancel, or stop it by raising.
//
// The file has no header: record n occupies bytes (n - 1) x RecSize up to n x RecSize - 1,
// and a partial record at the end is ignored; an existing file without one whole record, or
// with more than MaxRec (which NewRec never makes), is damaged and refused as one that cannot
// be opened, and left as it is. So is a shared table (SharedTable) that ends within a record
// or holds fewer than MinRec. When the share mode denies writing, a file the normal open
// cannot get (another program holds it, or it cannot be written) is opened browse-only, and
// the notice (when ShowOpenMode) tells the two causes apart; a browse-only set refuses every
// write ("Function is not executable in browse mode.") and skips the handlers' write-back
// while it closes.
// Controls bound to a set (the navigator bar) ask to be told when it is destroyed.
// Every read, write and truncation is checked: a failure raises ERecordSetException
// naming the file and the system's reason, and leaves the file as it was.

#include "platform/sys/ChosenFile.h"
#include "platform/sys/SharedFile.h"
#include "platform/ui/Control.h"
#include "platform/ui/FreeNotifier.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qx {

enum TFileOpenMode { omOpenRead, omOpenWrite, omOpenReadWrite };
enum TFileShareMode { smShareCompat, smShareExclusive, smShareDenyWrite, smShareDenyRead, smShareDenyNone };

class TRecordSet : public TComponent, public TFreeNotifier {
public:
  // Destroying a set releases its file without events or write-back: owners close it first.
  explicit TRecordSet(TComponent* owner);

  // ---- Operations (all but OpenRecSet do nothing while the set is closed) -----------

  virtual void OpenRecSet();
  virtual void CloseRecSet();
  // Saves the position and steps before record 1, so that the next NextRec reads it.
  virtual void RootRec();
  virtual void PostRec();
  // Until lifted with 0, every read of the current record and every post covers only its
  // first size bytes; the rest of the buffer is neither read nor written and keeps whatever
  // it held. For a walk over large records that uses and changes nothing after those bytes:
  // it lifts the limit before anything else reads or posts a record.
  void LimitToHead(std::size_t size);
  // Appends a zeroed record and reads it; the new record becomes current.
  virtual void NewRec();
  virtual void GetRec();
  virtual void FirstRec();
  virtual void LastRec();
  virtual void NextRec();  // after the last record comes the first
  virtual void PriorRec(); // before the first record comes the last
  virtual void PushRec();
  virtual void PopRec();
  virtual void NewRecData(); // zero-fills the buffer
  // Asks for confirmation, then removes the current record, moving the following ones down.
  virtual void DeleteRec();
  // Reads record n (1..LastRecord) of the open set into data, which holds RecSize bytes,
  // without making it current, touching the buffer or firing events: for walks that only
  // look at the records.
  void PeekRec(int n, void* data, std::size_t size) const;
  // Reads size bytes at offset within record n, the same way: a walk that compares one
  // field reads only that field.
  void PeekField(int n, std::size_t offset, void* data, std::size_t size) const;
  // The bytes at offset .. offset + size - 1 of every record, record 1 first, size bytes
  // each. The first call reads them with PeekField; later calls for the same span answer
  // from memory, which the set's own writes keep current (the file is opened deny-write,
  // so nobody else changes it). A browse-only set, whose file others may write, reads
  // them anew each time. For checks that compare one field across the whole file.
  const std::vector<std::uint8_t>& FieldColumn(std::size_t offset, std::size_t size);
  // Takes the last record off the file again, without confirmation or events, and makes
  // the new last record current (read through GetRec): undoes a NewRec whose record could
  // not be filled. Does nothing while closed, browse-only or with one record left.
  void RemoveLastRec();
  // Waits until the records written have reached the disk; raises like a failed write.
  // Does nothing while closed or browse-only.
  void SyncToDisk();
  // Starts writing the records written so far to the disk without waiting (a long walk
  // calls it now and then, so that SyncToDisk at its end has little left to wait for).
  void StartSyncToDisk();

  // Vetoes the step whose Before event is running.
  void Cancel() { FCancel = true; }

  // ---- Properties --------------------------------------------------------------------

  int RecSize() const { return FRecSize; }
  // A value below 32 or equal to the current one is ignored; any other value gives a new
  // zero-filled buffer.
  void SetRecSize(int size);

  QString FileName;
  TFileOpenMode FileOpenMode = omOpenReadWrite;
  TFileShareMode FileShareMode = smShareDenyNone;
  int MaxRec = 10000;
  // A shared table holds at least this many records, and is damaged and refused with fewer.
  int MinRec = 1;
  bool AutoCreate = true;
  // A file the set creates is given, before its first byte, the permissions of a file that
  // serves every user of its folder (PermissionsLikeItsFolder), whatever the umask: for the
  // tables that every clerk of a shared program folder opens. Unset, it keeps the umask's.
  bool ShareLikeItsFolder = false;
  // The file is a table of a shared program folder, where other users may make files. It
  // opens only as a plain file of its own (FileKind::Plain), so that a link, pipe, folder or
  // second name laid at its name is refused at once, naming it and its owner; so is a file
  // there that is not whole records, at least MinRec of them (TableLengthText). A missing
  // table is made under a working name and put in place only once whole, never over a file
  // that another open put there first, which is opened instead (WorkingFile): no open ever
  // finds it half made. Unset, any regular file opens, and a missing one is made at its name.
  bool SharedTable = false;
  // The file is a client's own, in a folder where other users may make or rename files. It
  // opens only as a plain file of its own, as a shared table does, so that a link, pipe,
  // folder or second name laid at its name is refused before a byte is read or written,
  // naming it, its owner and where a link leads (NotPlainFileText). Unset, any regular file
  // opens, a link followed.
  bool PlainFileOnly = false;
  // The file that the owner judged at FileName a moment before (ChosenFile), which the open
  // must find there: anything else, and no file at all, is refused before a byte is read, as
  // what changed while the command looked at it. Unset, the file at the name opens.
  std::optional<PinnedFile> JudgedFile;
  bool ShowOpenMode = true;
  // Set by the owner to open the file browse-only whatever the file itself allows, for a
  // reason its own open cannot see (another running copy of the program holds its client,
  // or nothing can keep the other copies out of it), with the notice to show then (when
  // ShowOpenMode; an empty text shows none). Unset, the file opens as it allows.
  std::optional<QString> OpenBrowseOnly;
  // Shown when the file cannot be opened, with the file's name and the reason after it.
  QString OpenErrText = QStringLiteral("Unable to open database file");
  QString OpenErrCaption;
  // NewRec's and DeleteRec's refusals and question, "~" for each line break.
  QString NewErrText = QStringLiteral("Unable to create new record.~You have reached the maximum number of "
                                      "records that~can be created with this version of the program.");
  QString NewErrCaption;
  QString DelErrText = QStringLiteral("Unable to delete current record~you cannot delete the first record "
                                      "when~its the only record in the database.");
  QString DelErrCaption;
  QString DelMsgText = QStringLiteral("Confirm request~Delete current record from database?");
  QString DelMsgCaption;
  QString AppTitle; // caption of the browse-only notice
  // A small table read again and again keeps every record in memory while open (read once,
  // as FieldColumn keeps a column), and GetRec copies from there. A browse-only set reads
  // the file each time: the copy that holds it may write it.
  bool KeepRecordsInMemory = false;

  // Every handler receives the record set as sender.
  TNotifyEvent OnCreateFile;
  TNotifyEvent OnAfterClose;
  TNotifyEvent OnAfterDelete;
  TNotifyEvent OnAfterNewRec;
  TNotifyEvent OnAfterOpen;
  TNotifyEvent OnAfterPost;
  TNotifyEvent OnAfterRead;
  TNotifyEvent OnBeforeClose;
  TNotifyEvent OnBeforeDelete;
  TNotifyEvent OnBeforeNewRec;
  TNotifyEvent OnBeforeOpen;
  TNotifyEvent OnBeforePost;

  std::uint8_t* RecordBuffer() { return FData; }
  const std::uint8_t* RecordBuffer() const { return FData; }
  // Makes record (RecSize bytes, living as long as the binding) the set's buffer in place
  // of its own, so that the record read or posted is that record itself: handlers that only
  // copied between the buffer and it have nothing left to copy. nullptr, or a new RecSize,
  // gives the set its own buffer back.
  void BindBuffer(std::uint8_t* record);
  int FirstRecord() const { return 1; }
  int PriorRecord() const { return FPriorRec; }
  int LastRecord() const { return FLastRec; }
  // Whole records in the file while open, else 0.
  int RecordCount() const;
  int CurrentRecord() const { return FCurRec; }
  // Makes record n current without reading it; ignored unless open and 1 <= n <= LastRecord.
  void SetCurrentRecord(int n);
  bool Active() const { return FActive; }
  bool Bof() const { return FCurRec == FirstRecord(); }
  bool Eof() const { return FCurRec == FLastRec; }
  bool BrowseOnly() const { return FBrowseOnly; }
  // The open file's descriptor, for telling which file the set holds; -1 while closed. It
  // stays the set's to close.
  int Descriptor() const { return FFile.Descriptor(); }
  // The notice of a file opened browse-only: its full path, why ("is already in use!" while
  // another program holds it, "is read-only!" when it cannot be written, for the system's
  // error where known), what it means, and what the user can do to record changes.
  static QString BrowseOnlyNotice(const QString& fileName, bool inUse, int error = 0);
  // Why a shared table at fileName of size bytes cannot be used when it is not whole
  // records of recSize bytes, at least minRec of them, and what the user can do: move it,
  // when it is this user's, else ask its owner or an administrator to remove it
  // (UnusableFileText). Empty when its length is sound.
  static QString TableLengthText(const QString& fileName, std::int64_t size, int recSize, int minRec);
  // The notice of the set's last browse-only open of its own accord.
  QString BrowseOnlyNotice() const { return BrowseOnlyNotice(FileName, FHeldByOther, FWriteError); }
  // Makes the open set browse-only from now on, the file it holds kept for reading only
  // (SharedFile::ContinueReadOnly), for an owner whose files must all open alike (all for
  // writing or all browse-only). Raises like a failed read when the file cannot be let go
  // of for others; the set is closed then.
  void ContinueBrowseOnly();
  // Grows with every write, open, close and removal by this set: two equal values mean the
  // set's records have not changed in between (others cannot write a file it holds).
  std::uint64_t Changes() const { return FChanges; }
  // Record n is current and the buffer holds it as the file has it: the buffer's last read
  // or write was record n and the set has changed nothing since. Never for a browse-only
  // set, whose file the copy holding it may write at any time. Lets a caller that reads the
  // same record again and again skip the read.
  bool HoldsRecord(int n) const {
    return FActive && !FBrowseOnly && n == FCurRec && n == FBufferRec && FBufferChanges == FChanges;
  }

private:
  bool Allowed(const TNotifyEvent& before);
  void Fire(const TNotifyEvent& event);
  bool HasCurrentRecord() const;
  void RefuseInBrowseMode() const;
  // Shows OpenErrText naming the file (unless FileName is blank) and reason.
  void ShowOpenError(const QString& reason) const;
  bool OpenExistingFile(FileStatus status);
  // Whether the open found the file judged (JudgedFile); shows the refusal where it did not.
  bool FoundTheFileJudged();
  // Why the open file cannot be used for its length; empty when it can.
  QString LengthFault() const;
  bool CreateNewFile();
  // Makes the missing shared table (SharedTable) and opens it.
  bool CreateSharedTable();
  // Fills the file just made: record 1 zeroed, then OnCreateFile.
  void FillNewFile();
  void RemoveNewFile();
  bool AllowedToClose();
  void RemoveRecord(int d);
  void PutBackMovedRecords(int d, int moved, const std::vector<std::uint8_t>& removed);
  std::int64_t OffsetOf(int n) const { return std::int64_t(n - 1) * FRecSize; }
  void ReadRecord(int n, std::uint8_t* data) const;
  // Writes the first size bytes of record n from data and keeps the field column current.
  void WriteRecord(int n, const std::uint8_t* data, std::size_t size);
  void WriteRecord(int n, const std::uint8_t* data) { WriteRecord(n, data, std::size_t(FRecSize)); }
  // The bytes of each record that reads of the current record and posts cover.
  std::size_t CurrentRecordBytes() const { return FHeadSize > 0 ? FHeadSize : std::size_t(FRecSize); }
  void Check(const FileStatus& status, const char* action) const { Check(status, action, FFile.Path()); }
  void Check(const FileStatus& status, const char* action, const QString& path) const;
  FileKind Kind() const { return SharedTable || PlainFileOnly ? FileKind::Plain : FileKind::Regular; }
  void ForgetFieldColumn() {
    FColumnValid = false;
    ++FChanges;
  }

  // The cached field column (FieldColumn).
  std::vector<std::uint8_t> FColumn;
  std::size_t FColumnOffset = 0;
  std::size_t FColumnSize = 0;
  bool FColumnValid = false;

  std::uint64_t FChanges = 0;
  std::size_t FHeadSize = 0; // LimitToHead's limit, or 0
  // The record the buffer last held as read or written, and FChanges at that time.
  int FBufferRec = 0;
  std::uint64_t FBufferChanges = 0;
  void BufferHolds(int n) {
    FBufferRec = n;
    FBufferChanges = FChanges;
  }
  int FRecSize = 32;
  std::vector<std::uint8_t> FBuffer;
  std::uint8_t* FData; // the buffer in use: FBuffer's, or the record bound to the set
  SharedFile FFile;
  int FPriorRec = 0;
  int FLastRec = 0;
  int FCurRec = 0;
  bool FActive = false;
  bool FCancel = false;
  bool FBrowseOnly = false;
  bool FHeldByOther = false; // the normal open failed because another program holds the file
  int FWriteError = 0;       // else the system's error of the normal open, where it has one
  bool FClosing = false; // OnBeforeClose is running
};

} // namespace qx
