#pragma once
// File operations with the results the program needs: a copy that never harms its
// source, copies that replace files together across a crash, the markers that commands in
// progress leave beside the files they change, deletion that reports nothing, and the
// same-file test behind them.

#include "platform/sys/ClientAccess.h"
#include "platform/sys/AccessRule.h"
#include "platform/sys/FileIdentity.h"
#include "platform/sys/FileRefusal.h"
#include "platform/sys/OpenFolder.h"
#include "platform/sys/PlainFile.h"
#include "platform/sys/SharedFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace qx {

// True when both paths name one existing file (same device and inode), whatever the spelling.
bool IsSameFile(const QString& a, const QString& b);

// Copies source onto target, replacing target unless failIfExists. Copying a file onto
// itself is refused, and so is a target another process holds open denying writes (a
// running copy of the program working on that client), with the system's reason for a
// sharing violation. The source, an existing target and the copy's working file must each
// be a plain file of one link (no link is followed, no pipe waited on): anything else is
// refused with a reason naming it. The target is written under a temporary name and
// renamed, so a failed copy leaves an existing target as it was; both folders are opened once
// and every step goes through them (OpenFolder), as CopyFilesAllOrNone's. The copy takes the
// access of its source, narrowed by the target it replaces, whatever the umask
// (MakeFileWithAccess). On failure returns false and sets error to the reason, which names
// the file and what the user can do (FileRefusalText).
bool CopyFileTo(const QString& source, const QString& target, bool failIfExists, QString& error);

struct FileCopy {
  QString Source;
  QString Target;
  // The access of the client the copy is written from, where that is not its source: a
  // backup restored beside the client gets the client's, whatever the backup's own.
  std::optional<ClientAccess> Access = std::nullopt;
};

// What the copies of a CopyFilesAllOrNone are.
enum class CopyKind {
  Copy,      // copies of a client: each takes its source's access
  Backup,    // copies of a client kept apart from it (its backups, its quarterly copies): as
             // Copy, and a file at a target that another user made, who may not change the
             // client (MadeForTheFile), is no copy of the program's: it stays, and nothing is
             // copied
  NewClient, // a new client (Save As): made in a folder with the setgid bit, it takes the
             // folder's group, as the system gives it
};

// Copies every source onto its target as CopyFileTo does, so that either all targets are
// replaced or none is:
// nothing is touched until every source has been copied beside its target and no target
// is held by another process (as CopyFileTo). The targets must lie in one folder. Before
// its first write a journal beside the first target (a HeldMarker) names the targets by
// their bare names; before the first target is touched it records that the copy is to be
// completed, and from then on the copy only goes forward: a swap that fails leaves the
// journal, and the next FinishInterruptedCopy of any of its files completes it, as it
// completes a copy that died part-way (the program killed, the power lost). A copy runs
// that finish itself first on its sources and targets: beside the sources, and beside the
// targets of a new client, only a copy this user began is finished (JournalMakers::ThisUser).
// On failure returns false with the reason. The copies take the access of their sources
// (MakeFileWithAccess), as kind says.
// What is replaced is what stood at each target when the copy began, and each new copy is
// the file the copy made: where another user or program put something else at either name
// before the first target is touched, nothing is replaced and error says so. So too where a
// file that is no leftover of the program's lies at a working name of the copy
// (ForeignLeftovers): it stays, and error names it.
// made, where given, gets the identity of each new copy, in the order of copies.
// Every step goes through the folders of the sources and of the targets as they were opened
// once (OpenFolder): into, where given, is the targets' folder as the caller checked it;
// otherwise the targets' folder is opened as the user named it. On a disk that keeps no
// permission bits, a copy that would give a right its source does not is written only in a
// folder the program reached without a link or a folder other users may rename in
// (OpenFolder::UnsafeReach).
bool CopyFilesAllOrNone(const std::vector<FileCopy>& copies, QString& error, CopyKind kind = CopyKind::Copy,
                        std::vector<FileIdentity>* made = nullptr, const OpenFolder* into = nullptr);

// What FinishInterruptedCopy found and did.
enum class InterruptedCopy {
  None,      // no copy of these files was interrupted
  Undone,    // the files are as they were before the copy began: only its copies went
  Completed, // the files are the new copies
  InUse,     // a copy of these files is still running in another process: nothing was touched
  Refused,   // a journal beside them is damaged or too long, names files that are not these,
             // or finds them in a state no copy leaves, or one of them is not a plain file of
             // one link: nothing was touched
  Denied,    // this user may not open a journal beside them, which its maker can finish:
             // nothing was touched
  Untrusted, // a journal lies beside them, and what a copy leaves beside them was made by a
             // user the program does not act for (MadeForTheFile), or what stands at a
             // journal's name is no plain file (a link): nothing was touched
};

// Whose copies onto files FinishInterruptedCopy finishes.
enum class JournalMakers {
  Trusted,  // any user's who may change the files (MadeForTheFile)
  ThisUser, // this user's alone: the files are a client's own, and a copy another user
            // began would move them aside for files of that user's
};

// Finishes a CopyFilesAllOrNone of any of files that died part-way, the way its journal
// records (completed when the copy had begun to swap the new copies in, undone otherwise),
// and removes the copies and kept files it left beside them. Undoing never changes or
// removes a target: it removes only the new copies, since no target is touched before the
// copy is recorded as to be completed. Finishing writes its direction into the journal
// before it touches a file, and every step can be taken again, so a finish that dies
// part-way is finished the same way by the next one. A journal is only taken for
// files among files, in its own folder; links are never followed. Where a journal lies
// beside them, nothing is done while anything a copy leaves beside them was not made for
// them (MadeForTheFile; for a missing file, for one of files or copiedWith, the files the
// copy onto files came from, that is there), or, for JournalMakers::ThisUser, was made by
// another user: Untrusted, with error naming all of it with its makers.
// Returns false on InUse, Refused, Denied and Untrusted, with error naming the journal, and
// on any other failure, with the reason.
bool FinishInterruptedCopy(const QStringList& files, InterruptedCopy& found, QString& error,
                           const QStringList& copiedWith = {}, JournalMakers makers = JournalMakers::Trusted);

// The access of the client file at path (ReadClientAccess, a link followed when followLink),
// or, while a copy onto it that did not finish keeps it aside, of the file kept for it,
// which is the client's until the copy is finished.
bool ReadClientFileAccess(const QString& path, bool followLink, ClientAccess& access);
// Whether the user uid may already change the client file at path (ClientAccess::MayChange),
// its access read by ReadClientFileAccess; false when it cannot be read.
bool MayChangeClient(uid_t uid, const QString& path, bool followLink);

// Whether what a command leaves beside file (a journal, marker or copy) that maker owns may
// be acted on: made by this user (unless it is root, whose commands give what they make to
// the owner of the client), by the owner of file or by a user who may read and write it
// already (root, or by its permission bits); where file is missing, the same of one of files
// that is there. Anything else another user made there is never used: that user may be able
// to make files in the folder, but not to change the client.
bool MadeForTheFile(uid_t maker, const QString& file, const QStringList& files);
// Those of paths, beside file, where something lies that was not made for it (MadeForTheFile).
QStringList NotMadeFor(const QStringList& paths, const QString& file, const QStringList& files);

// Whether what lies at path, where a command on files keeps a working file of its own, is the
// program's own leftover for them, which it may remove: made for the first of files that is
// there (MadeForTheFile), and empty or readable by every user who may read or write that file
// (CopyServesClient), so that it shuts out nobody who may use them. Anything else there (a
// private file of the client's owner renamed to that name, for one) is not the program's to
// remove.
bool LeftoverFor(const QString& path, const QStringList& files);
// Those of paths where a plain file lies that is no leftover of the program's for files
// (LeftoverFor) and that this user may remove: a command that would remove it does not go on.
QStringList NotLeftoversFor(const QStringList& paths, const QStringList& files);
// Why a command does not go on while files at paths, where it keeps its working files, are
// not the program's own leftovers (LeftoverFor): each named with its owner, left as they are,
// and what to do. Said before anything is changed.
QString ForeignWorkingFilesText(const QStringList& paths);
// What lies at the working names of copies (a journal's, the new copy's and the kept
// target's, where no journal tells what they are) and is not the program's own leftover for
// the copy's source and target (LeftoverFor).
QStringList ForeignLeftovers(const std::vector<FileCopy>& copies);

// Why a copy onto or from files cannot go on while a journal lies beside one of them and
// something a copy leaves beside them was not made for them, or for copiedWith where they
// are missing, or by another user where makers is ThisUser (as FinishInterruptedCopy refuses
// them); empty when nothing such lies there. Nothing is changed.
QString UntrustedLeftoversText(const QStringList& files, const QStringList& copiedWith = {},
                               JournalMakers makers = JournalMakers::Trusted);

// Why a command cannot go on when its own working file at path, which it had just written,
// is gone or another's: another user or program removed, moved or replaced it (naming the
// owner of what stands there now), and what to do.
QString WorkingFileTakenText(const QString& path);

// Why the files and folders at paths, which were not made for files (the client's files
// beside which a command leaves its own: NotMadeFor), are not used, and what to do: each
// named with its owner, all in one text. Where one of files is a link, which is not followed
// to judge who may change it, the text names it and where it leads instead of saying that
// whoever made them may not change the client.
QString UntrustedFilesText(const QStringList& paths, const QStringList& files);

// The reason a copy cannot go on while an earlier copy onto its files is left as
// FinishInterruptedCopy found it (error is what it answered).
QString UnfinishedCopyReason(InterruptedCopy found, const QString& error);

// Why the marker or journal that a command which did not finish left cannot be used by a
// user who may not open it, and who can finish that command instead (its owner).
QString DeniedMarkerText(const QString& marker);

// A marker of a command in progress, beside the files it changes. It is written whole under
// a working name ("<marker>.part") and synced before it takes its own, so that a marker is
// only ever found whole, and it is held locked from its creation until its removal, so that
// another running copy tells a live command from one that died. When the object goes
// without Remove, the marker stays for the next run to settle: so that any user who may
// change those files can, it can be read and written by whoever may read and write them.
class HeldMarker {
public:
  // Creates the marker path holding data, with the access of a file written from the client
  // it marks (MakeFileWithAccess), which its maker may always read and write. On failure
  // nothing is left and error says why.
  // A working name left there goes first where it is the program's own for files, the files
  // the marker stands for (RemoveUnfinishedMarker).
  bool Create(const QString& path, const QByteArray& data, WrittenAccess access, const QStringList& files,
              QString& error);
  // Takes hold of the marker path that a command which died left. Missing when there is
  // none, InUse while a running command holds it, Failed for one that is not a plain file
  // of one link (a link is never followed: FoundNotPlain, the reason naming what is there) or
  // that cannot be opened (Error tells why: EACCES when this user may not open it).
  FileStatus Take(const QString& path);
  // What Read found.
  enum class ReadResult {
    Done,    // data is the whole marker
    TooLong, // the marker is longer than the limit: nothing of it was read
    Failed,  // the marker could not be read
  };
  // Reads the whole marker into data, unless it is longer than limit bytes. Unless Done,
  // error says why.
  [[nodiscard]] ReadResult Read(QByteArray& data, std::int64_t limit, QString& error) const;
  // Overwrites the byte at offset and waits until it has reached the disk.
  bool WriteByte(std::int64_t offset, char byte, QString& error);
  // Who may have written the marker, judged through the open marker: its access and its maker.
  bool ReadWriters(MarkerWriters& writers, QString& error) const;
  // Whether this user may remove the marker from its folder (a sticky folder lets only the
  // maker, the folder's owner and root); where not, error says so, naming its maker, who is
  // asked to open client.
  bool MayRemove(const QString& client, QString& error) const;
  // Removes the marker and waits until its removal has reached the disk, then lets go. Where
  // its name no longer leads to the file held, whatever stands there stays, and error says so.
  bool Remove(QString& error);
  const QString& Path() const { return MarkerPath; }
  // The open marker's descriptor, to judge and read it through; -1 when none is held. It
  // stays the marker's to close.
  int Descriptor() const { return File.Descriptor(); }

private:
  SharedFile File;
  QString MarkerPath;
};

// Whether an open of FileKind::Plain found something else than a plain file at its path: its
// reason then names what it found (NotPlainFileText).
bool FoundNotPlain(const FileStatus& status);

// True when anything lies at the marker's path or at its working name: a command that
// leaves it is at work, or died.
bool MarkerLeft(const QString& marker);

// The marker's path, or its working name, when something is there that this user may not
// open for reading and writing, as taking it needs; empty otherwise.
QString DeniedMarker(const QString& marker);

// The journal that a CopyFilesAllOrNone leaves beside the first of its targets.
QString CopyJournalName(const QString& target);

// Every name that a CopyFilesAllOrNone onto target may leave beside it until the next
// FinishInterruptedCopy: its journal, the new copy, whole and while it is written, the target
// kept aside, and the journal's working name.
QStringList CopyLeftoverNames(const QString& target);

// The working name of a marker while it is written: "<marker>.part".
QString UnfinishedMarkerName(const QString& marker);

// Removes "<marker>.part", the marker of a command on files that died while it wrote the
// marker, before it changed anything. InUse while a running command is writing it; Failed,
// with a reason that names the file (and its owner, when it is another user's), when it cannot
// be removed, or cannot be opened to tell whether a command is still writing it, or (with
// EEXIST) is no leftover of the program's for files (LeftoverFor), which stays.
FileStatus RemoveUnfinishedMarker(const QString& marker, const QStringList& files);

// True when path is a file of its own: neither missing nor a link, a folder, a device or
// a pipe, and no other name leads to it (a single link).
bool IsPlainFile(const QString& path);
// The same, with st what the look found there (zeroed where nothing could be looked at), for
// a refusal of that very file (NotPlainFileText).
bool IsPlainFile(const QString& path, struct stat& st);
// True when nothing at all is at path (not even a link).
bool IsAbsent(const QString& path);
// "a", "a and b", "a, b and c", with word in place of "and".
QString JoinedWith(QStringList items, const QString& word);
// The paths with their owners, "The files a and b of clerkb and the folder c of clerkc";
// owners gets each owner once, in the order first met.
QString NamedWithOwners(const QStringList& paths, QStringList& owners);

// Waits until the entries of the folder (files made, renamed or removed) have reached the disk.
bool SyncFolder(const QString& folder, QString& error);

// Removes path where it is still the file a command made (made): another user who may rename
// files in its folder may have put another there, which stays. True when nothing is there
// any more.
bool RemoveIfStill(const QString& path, const std::optional<FileIdentity>& made);

// Deletes the file when it exists; failures are ignored (callers clean up best-effort).
void DeleteFileIfExists(const QString& path);

bool FileExists(const QString& path);

// Test seam for crash tests, called right after each write, rename or removal of copies,
// markers and lock files, where a crash or a power cut could stop the program: with
// QX_TEST_KILL_AFTER_FILE_STEP=n in the environment the process kills itself after the nth
// such step; with QX_TEST_STOP_AFTER_FILE_STEP=n it stops there instead, as a copy of the
// program that is still at work, until it is sent SIGCONT.
void FileStepTaken();

// Makes the working file path for writing: a new file, which no link leads to, with the
// access before its first byte (MakeFileWithAccess). A leftover at path (of a command that died, or put there by somebody else) is
// removed, never opened, so that nothing is written into a file somebody else may read.
// On failure returns -1 with the reason, which names the file and, for a leftover that
// cannot be removed, its owner.
int MakeWorkingFile(const QString& path, const WrittenAccess& access, QString& error);
// Removes what is at path, a link itself and not what it leads to; true when nothing is
// there any more. Otherwise error says why (InTheWayText).
bool RemoveLeftover(const QString& path, QString& error);
// Why a command cannot write, rename onto or remove what is at path for error: where that
// is another user's file that this user may not remove, its owner and what to ask them;
// else as FileRefusalText.
QString InTheWayText(const QString& path, FileNeed need, int error);

} // namespace qx
