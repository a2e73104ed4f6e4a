#pragma once
// Why the system refused the program a file, said for the user: the file or folder named with
// its owner, the system's reason, and what the user can do about it.

#include <QString>
#include <QStringList>

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

namespace qx {

// Text of a POSIX error number, as the platform describes it.
QString SystemErrorText(int error);

// What a command needed of a file when the system refused it.
enum class FileNeed {
  Read,  // to read the file
  Write, // to read and write it
  Make,  // to make it in its folder
};
// Why the file at path could not be read, written or made, with the system's reason for
// error, followed by what the user can do about that cause (FileWayOut), where there is
// something: the file or its folder is named.
QString FileRefusalText(const QString& path, FileNeed need, int error);
// What the user can do when the file at path could not be read, written or made for error,
// said of the file or of "that folder" (its own, named before); empty when nothing fits.
QString FileWayOut(const QString& path, FileNeed need, int error);
// True for the errors of a user who lacks a permission (and not of a disk that is read-only).
bool IsPermissionError(int error);
// Why a link, folder, device or pipe at path, which a refusal found there without opening a
// file, is refused, and what the user can do (move it, when it is this user's; else ask its
// owner or an administrator to remove it), told of what one look there finds, a link not
// followed: its owner, and where a link leads as read from that very link. For what this user
// cannot even look at, why its folder cannot be read; a file found there now, or nothing, is
// said to have changed meanwhile.
QString NotPlainFileText(const QString& path);
// The same of what an open or a look at path that refused it found there (opened, its status
// then; zeroed where nothing could be looked at), a file of several links included ("has a
// second name"): it is told of that very file, named with the owner it had then, whose device
// and inode the administrator's command names, whatever lies at path by now. A link is told
// of only while that very link is there, else said to have changed meanwhile.
QString NotPlainFileText(const QString& path, const struct stat& opened);
// Why what one look at path finds there (a link not followed), where it is another user's and
// not what the name is for (with folder, a folder; else a plain file), keeps a command from
// going on: named as NotPlainFileText names it, with its owner, a link with where it leads as
// read from that very link. Empty where nothing, this user's own or what the name is for
// stands there, or where nothing can be looked at.
QString OthersEntryText(const QString& path, bool folder);
// That what stands at path is not what this command judged there a moment before: another
// user exchanged the name meanwhile, and the command did nothing with it.
QString ChangedMeanwhileText(const QString& path);
// The text as a shell reads it, as one word, in an administrator's command the program prints.
QString ShellQuoted(const QString& text);
// The office program's step with its arguments, as an administrator runs it: the program lies
// beside this one, in the program folder, and is named by its absolute path; each argument is
// quoted (ShellQuoted). A path spelled through a held folder's descriptor is no path the user
// knows, and is quoted only once the folder's name is put back into it: a step with such an
// argument stands in the text as its step and arguments, kept apart from the words around them
// and unreadable to a shell, until StepsShown quotes it.
QString OfficeCommandText(const QString& step, const QStringList& arguments);
// text with shown applied to its words and to each argument of the steps OfficeCommandText kept
// in it, each step then quoted as it is run, so that a path put back into an argument is
// quoted whole, whatever it holds.
QString StepsShown(const QString& text, const std::function<QString(const QString&)>& shown);
// The same of a file at path that cannot be used for another fault, said of it ("is empty"):
// the file named with its owner where that is another user, then what the user can do.
QString UnusableFileText(const QString& path, const QString& fault);
// Why a command on the open file fd, which it opened at path, does not go on: path leads to
// another user's file or link by now, which one look there, a link not followed, finds and
// names with its owner (a link with where it leads). Empty where path still leads to fd, or
// where nothing, or what this user made, is there.
QString NotTheOpenFileText(const QString& path, int fd);
// Whether the folder of path is missing (or is no folder), so that nothing in it can be there.
bool FolderMissing(const QString& path);
// The owner of what is at path, a link not followed; false when it cannot be told.
bool OwnerOf(const QString& path, uid_t& owner);

} // namespace qx
