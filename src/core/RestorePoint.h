#pragma once
// A restore point for the commands that change a whole client at once (posting, Close
// Quarter). Before their first change the copies of both client files they take are synced
// to disk and a marker naming them, and which files the client's are, is written, and synced,
// beside the client; the marker is removed once every change has reached the disk. When the
// command fails part-way, both files are put back from the copies; when the program dies
// part-way (killed, power lost), the next open of the client finds the marker and puts them
// back then. Either way the client is as it was before the command, never half changed.
// Putting back writes the copies' bytes into the client's own two files, as a database
// copies its saved pages back into its file: they are never renamed, moved or made anew, so
// their owner, group, permissions and access list stay as their owner set them. A marker is
// held locked by the running command from its creation until its removal, so that another
// running copy of the program never takes a live command for one that died.
//
// A command that writes only the company record and the first bytes (the head) of employee
// records (the automatic pay run) keeps just those: its marker holds the company record and
// every employee's head as they were, with which files the client's are, and putting back
// writes them over those very files, judged as a put-back of both files judges its copies.

#include <QString>
#include <QStringList>

#include <functional>

namespace qx {

// The marker beside a client's employee file.
QString RestoreMarkerName(const QString& clientFile);

// Runs change on the open client under a restore point whose copies companyCopy and
// employeeCopy were just taken of CompanyFileName and ClientFileName. When change raises,
// the client is closed, both files are put back from the copies and the client is reopened
// (without the password prompt) before the error goes on to the caller; if the files cannot
// be put back, the client stays closed, the marker stays for the next open, and the error
// says so. command names the command in the messages: "Posting", whose copies lie in
// BackupFolderOf the client, or "Close Quarter", whose copies lie in QuarterlyFolderOf it
// with the quarter's mark; each under the client's own file names, as the marker records
// them. Where other users may rename files in that folder (OthersMayRenameIn), so that the
// copies could be swapped for older ones, the restore point is a pair of copies beside the
// client instead (BesideCopyName), removed once the command is done.
void RunWithRestorePoint(const QString& command, const QString& companyCopy, const QString& employeeCopy,
                         const std::function<void()>& change);

// Raises as a failed copy does, before anything is written, where a file that is not the
// program's own leftover for the open client (LeftoverFor) lies where a restore point or File >
// Restore keeps its working files beside the client: its copies, their working names and the
// marker's working name. Such a file (another client of its owner's renamed there, for one)
// stays, and the message names it with its owner. Posting and Close Quarter ask this before
// they copy anything.
void RefuseForeignWorkingFilesOrRaise();

// Raises as a failed copy does, before anything is written, where a name of the open client
// leads to another file than the one open there: another user may have put a file of their
// own or a link at it while the client was open. What stands there is named with its owner.
// The commands that copy the client by its names ask this first.
void RefuseFilesPutAtClientNamesOrRaise();

// Makes the open client, closed for it and held by the caller, equal to its backup in folder
// (ending in "/"): the backup's two files are copied beside the client (BesideCopyName), with
// the client's access, then a marker naming them is laid and their bytes are written into the
// client's own files as a put-back writes them. Killed part-way, the next open of the client
// ends the restore and says so. Raises as a failed copy does (ECopyFileException) when it
// cannot; where it failed while it wrote the client, the marker stays for the next open.
void RestoreClientFrom(const QString& folder);

// The copy of a client file that a restore point keeps beside it.
QString BesideCopyName(const QString& clientFile);

// The marker of a command under a head restore point, beside a client's employee file; it
// holds what is put back.
QString HeadRestoreMarkerName(const QString& clientFile);

// Runs change on the open client as RunWithRestorePoint does, under a restore point that
// keeps the company record and the head (PayRecordHead bytes) of every employee record as
// the files hold them now: change may write nothing else of the client. They are saved
// beside the client with its name and synced before change begins, and put back from there
// when change raises or the program dies before it ends.
void RunWithHeadRestorePoint(const QString& command, const std::function<void()>& change);

// Posts EmployeeRec in a walk of a command under a restore point, and every so many records
// starts writing the file to the disk, so that the wait for it at the end of the command is
// short.
void PostWalkedEmployee();

// Called before a client is opened. When the marker of a command that did not finish lies
// beside clientFile, puts the client back as it was before the command (both files from
// the copies, or the saved company record and employee heads) or, for a restore, ends it,
// removes the marker and tells the user; so too a copy onto the client's files that this user
// began (FinishInterruptedCopy). A marker is only taken when it is the client's own: one that
// is damaged, or names other files, another client or other record sizes, changes nothing;
// and the copies are only written into the files the marker records (or, for a marker of an
// earlier version, files of this user's own), only from the copies it records, and only as
// far as the users who may write the marker could themselves (WriteFilesInPlace). A marker
// this user could not remove afterwards is left to its maker. The user is told before the
// marker goes. False when the client must not open (the user is told why): its files could
// not be put back, a marker cannot be used, or another running copy of the program is
// changing the client.
bool RestoreInterruptedClient(const QString& clientFile);

// What the user can do to have the client of clientFile back from a backup while no client
// is open: which files to copy where ("Copy … into <folder>"), naming the copies in its
// Backup folder, from before its last posting, where both are there and give nobody a right
// over the client's files (GivesNobodyARight): no other file is named for a copy by hand.
QString CopyClientBackText(const QString& clientFile);

// What the user can do about the client of clientFile while marker, which a command that did
// not finish left beside it, keeps it closed: copy it back (CopyClientBackText) and move the
// marker away, or move the marker away alone; where its Backup copies are not named, move the
// marker away and restore the client with File > Restore, which judges the backup it copies.
QString ClosedClientWayOut(const QString& marker, const QString& clientFile);

// What a command that did not finish left beside the client's files and that the next open
// finishes or undoes: its markers, the copies kept beside the client and what a copy onto the
// client's files leaves (CopyLeftoverNames). The paths of those that are there.
QStringList LeftBesideClient(const QString& clientFile);

// Whether what lies beside the files of clientFile tells that a client is there, though its
// employee file may be gone: anything LeftBesideClient finds but a marker's or journal's
// working name alone, which a command leaves only before it has changed anything.
bool ClientLeftBeside(const QString& clientFile);

// Why a client cannot be written anew at clientFile (Save As) while a command that did not
// finish left its marker or journal beside the client there, which would be taken for the new
// client's: what lies there, each with its owner, and what to do. Empty when none lies there.
QString UnsettledClientText(const QString& clientFile);

// Called instead before a client that this copy cannot hold is opened browse-only (held:
// another running copy holds it; otherwise no lock can be had). True (the user is told) when
// another copy is changing the client, or a command that did not finish left it: the marker
// of one of its commands, or of a copy onto the client's files, lies beside it. A marker
// that no user who may change the client made is named with its owner.
bool ChangedByAnotherCopy(const QString& clientFile, bool held);

} // namespace qx
