#include "platform/sys/FileRefusal.h"

#include "platform/sys/ChosenFile.h"
#include "platform/sys/FilePermissions.h"
#include "platform/sys/FilePin.h"
#include "platform/sys/Folders.h"
#include "platform/sys/OpenFolder.h"
#include "platform/sys/PlainFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool IsPermissionError(int error) { return error == EACCES || error == EPERM; }

namespace {

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

} // namespace

bool FolderMissing(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(FolderOf(path)).constData(), &st) != 0 ? errno == ENOENT || errno == ENOTDIR
                                                                          : !S_ISDIR(st.st_mode);
}

bool OwnerOf(const QString& path, uid_t& owner) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  owner = st.st_uid;
  return true;
}

QString FileWayOut(const QString& path, FileNeed need, int error) {
  const QString access = need == FileNeed::Read ? QStringLiteral("read it") : QStringLiteral("read and write it");
  if (error == ENOENT || error == ENOTDIR)
    return FolderMissing(path) ? QStringLiteral("Choose a folder that exists, then try again.")
                               : QStringLiteral("Choose the folder that holds it, then try again.");
  if (error == EROFS)
    return QStringLiteral("The folder is on a disk that cannot be written, such as a write-protected stick or a "
                          "read-only mount, which no permission changes: copy the files to a folder you can write, "
                          "and work or restore from there.");
  if (error == ENOSPC || error == EDQUOT) return QStringLiteral("Make room on that disk, then try again.");
  if (!IsPermissionError(error)) return {};
  if (need == FileNeed::Make) return QStringLiteral("Ask for permission to make files in that folder, then try again.");
  uid_t owner = 0;
  if (!OwnerOf(path, owner)) {
    // It lies in a folder this user may not open: its owner can let them.
    const QString folder = FolderOf(path);
    if (!OwnerOf(folder, owner)) return QStringLiteral("Ask for permission to open its folder, then try again.");
    if (owner == FileSystemUser())
      return "Its folder " + folder + " is this user's own: give yourself permission to open it, then try again.";
    return "Ask " + UserName(owner) + ", who owns its folder " + folder +
           ", for permission to open it, then try again.";
  }
  if (owner == FileSystemUser())
    return "It is this user's own file: give yourself permission to " + access + ", then try again.";
  return "Ask " + UserName(owner) + ", who owns it, to let you " + access + ", then try again.";
}

QString FileRefusalText(const QString& path, FileNeed need, int error) {
  const QString reason = " (" + SystemErrorText(error) + ")";
  QString what;
  if ((error == ENOENT || error == ENOTDIR) && FolderMissing(path))
    what = "The folder " + FolderOf(path) + " does not exist.";
  else if (error == ENOENT)
    what = "The file " + path + " does not exist.";
  else if (need == FileNeed::Make || error == EROFS || error == ENOSPC || error == EDQUOT)
    what = "The file " + path + " cannot be " + (need == FileNeed::Make ? "made" : "written") + " in the folder " +
           FolderOf(path) + reason + ".";
  else
    what = (QFileInfo(path).isDir() ? "The folder " : "The file ") + path + " cannot be " +
           (need == FileNeed::Read ? "read" : "written") + (IsPermissionError(error) ? " by this user" : "") + reason +
           ".";
  const QString wayOut = FileWayOut(path, need, error);
  return wayOut.isEmpty() ? what : what + " " + wayOut;
}

namespace {

// Another name of the file st, at path, that lies in its own folder; empty when none does.
QString OtherNameBeside(const QString& path, const struct stat& st) {
  const QFileInfo file(path);
  const QDir folder = file.absoluteDir();
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    struct stat other {};
    if (name != file.fileName() && ::lstat(QFile::encodeName(folder.filePath(name)).constData(), &other) == 0 &&
        other.st_dev == st.st_dev && other.st_ino == st.st_ino)
      return folder.filePath(name);
  }
  return {};
}

// Why the file at path (st, as the refusing open found it), which another name leads to, is
// refused, and the way out that works: moving it takes the other name along, so an
// administrator removes that name with the office program, which pins the file by its device
// and inode and removes only other names of that very file. The command names the file by the
// path the user gave and by the pin of the file the open judged, never by a path looked up
// again: the step refuses whatever else stands at that path by then.
QString SecondNameText(const QString& path, const struct stat& st) {
  const bool own = st.st_uid == FileSystemUser();
  const QString other = OtherNameBeside(path, st);
  return "The file " + (own ? path : path + " of " + UserName(st.st_uid)) + " has a second name" +
         (other.isEmpty() ? QString() : ", " + other) + ", through which whoever made that name may reach it, so it "
         "is not used. Moving it does not help, since its other names stay with it. Ask an administrator to remove "
         "them (" + OfficeCommandText("remove-second-names", {path, QString::fromStdString(FilePin(st))}) +
         "), then try again.";
}

} // namespace

QString ShellQuoted(const QString& text) { return "'" + QString(text).replace("'", "'\\''") + "'"; }

namespace {

// A step kept in a text (OfficeCommandText) stands between two NULs, which no name holds: its
// step, then each argument as the hexadecimal numbers of its characters, so that no shell runs
// it and no path put back into the words around it reaches into it.
constexpr QChar StepMark = QChar(0);

QString Hex(const QString& text) {
  QString hex;
  for (const QChar c : text) hex += QString::number(c.unicode(), 16).rightJustified(4, u'0');
  return hex;
}

QString Unhex(const QString& hex) {
  QString text;
  for (qsizetype at = 0; at + 4 <= hex.size(); at += 4) text += QChar(hex.mid(at, 4).toUShort(nullptr, 16));
  return text;
}

QString KeptStep(const QString& step, const QStringList& arguments) {
  QStringList words{step};
  for (const QString& argument : arguments) words << Hex(argument);
  return StepMark + words.join(' ') + StepMark;
}

QString QuotedStep(const QString& step, const QStringList& arguments) {
  QString command = ShellQuoted(ProgramFolderPath() + "/qxoffice") + " " + step;
  for (const QString& argument : arguments) command += " " + ShellQuoted(argument);
  return command;
}

} // namespace

QString OfficeCommandText(const QString& step, const QStringList& arguments) {
  const bool through = std::any_of(arguments.begin(), arguments.end(), OpenFolder::SpelledThrough);
  return through ? KeptStep(step, arguments) : QuotedStep(step, arguments);
}

QString StepsShown(const QString& text, const std::function<QString(const QString&)>& shown) {
  QString result;
  qsizetype at = 0;
  for (qsizetype start = text.indexOf(StepMark); start >= 0; start = text.indexOf(StepMark, at)) {
    const qsizetype end = text.indexOf(StepMark, start + 1);
    if (end < 0) break;
    QStringList words = text.mid(start + 1, end - start - 1).split(' ');
    const QString step = words.takeFirst();
    QStringList arguments;
    for (const QString& word : words) arguments << shown(Unhex(word));
    result += shown(text.mid(at, start - at)) + QuotedStep(step, arguments);
    at = end + 1;
  }
  return result + shown(text.mid(at));
}

QString ChangedMeanwhileText(const QString& path) {
  return "What stands at " + path + " changed while this command looked at it. Try again.";
}

namespace {

// What one look at path found there, a link not followed: its status, and where a link
// leads, read from that very link (as an absolute path). False, with errno telling why, where
// nothing could be looked at.
bool LookAt(const QString& path, struct stat& st, QString& linkTarget) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool seen = ::fstat(fd, &st) == 0;
  if (seen && S_ISLNK(st.st_mode)) {
    linkTarget = LinkTargetOf(fd, path);
    seen = !linkTarget.isEmpty();
  }
  const int error = errno;
  ::close(fd); // nothing was read or written through it
  errno = error;
  return seen;
}

// The same as UnusableFileText of what a look found at path (st): named with its owner there.
QString UnusableFoundText(const QString& path, const struct stat& st, const QString& fault) {
  // Root may move it wherever it lies; an ordinary user may not always (a sticky folder).
  const bool own = st.st_uid == FileSystemUser() || FileSystemUser() == 0;
  const QString owner = UserName(st.st_uid);
  const QString named = st.st_uid == FileSystemUser() ? path : path + " of " + owner;
  return (S_ISDIR(st.st_mode) ? "The folder " + named + " stands where a plain file is needed."
                              : "The file " + named + " " + fault + ".") +
         (own ? QStringLiteral(" Move it to another folder, then try again.")
              : " Ask " + owner + ", who owns it, or an administrator to remove it, then try again.");
}

// Why what one look at path finds is refused, a link named with where it leads, as read from
// that very link; where a refusal judged a link (judged), only that link is told of. What
// cannot even be looked at lies in a folder this user may not open. A plain file found, or
// nothing, was put there meanwhile, and is told of, with a step of an administrator's, only
// by a refusal that judged it.
QString LookedAtText(const QString& path, const struct stat* judged) {
  struct stat st {};
  QString target;
  if (!LookAt(path, st, target))
    return IsPermissionError(errno) ? FileRefusalText(FolderOf(path), FileNeed::Read, errno)
                                    : ChangedMeanwhileText(path);
  if (S_ISREG(st.st_mode) || (judged && (st.st_dev != judged->st_dev || st.st_ino != judged->st_ino)))
    return ChangedMeanwhileText(path);
  const QString fault = QStringLiteral("is not a plain file");
  return UnusableFoundText(path, st, S_ISLNK(st.st_mode) ? fault + ": it is a link to " + target : fault);
}

} // namespace

QString NotPlainFileText(const QString& path, const struct stat& opened) {
  if (S_ISREG(opened.st_mode) && opened.st_nlink > 1) return SecondNameText(path, opened);
  // A link is named with where it leads, so that the user sees whose file it would reach.
  if (S_ISLNK(opened.st_mode)) return LookedAtText(path, &opened);
  // A refusal that found no file to look at (an open of a link) tells of what is there.
  if (opened.st_mode == 0) return LookedAtText(path, nullptr);
  return UnusableFoundText(path, opened, QStringLiteral("is not a plain file"));
}

QString NotPlainFileText(const QString& path) { return LookedAtText(path, nullptr); }

QString OthersEntryText(const QString& path, bool folder) {
  struct stat st {};
  QString target;
  const auto isWhatTheNameIsFor = [&] { return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode); };
  if (!LookAt(path, st, target) || st.st_uid == FileSystemUser() || isWhatTheNameIsFor()) return {};
  const QString fault = folder ? QStringLiteral("is not a folder") : QStringLiteral("is not a plain file");
  return UnusableFoundText(path, st, S_ISLNK(st.st_mode) ? fault + ": it is a link to " + target : fault);
}

QString NotTheOpenFileText(const QString& path, int fd) {
  struct stat opened {}, st {};
  if (::fstat(fd, &opened) != 0 || ::lstat(QFile::encodeName(path).constData(), &st) != 0 ||
      (st.st_dev == opened.st_dev && st.st_ino == opened.st_ino) || st.st_uid == FileSystemUser())
    return {};
  if (!IsPlain(st)) return NotPlainFileText(path, st);
  return UnusableFoundText(path, st, QStringLiteral("stands where the file opened there was, but it is another file"));
}

QString UnusableFileText(const QString& path, const QString& fault) {
  // What cannot even be looked at lies in a folder this user may not open.
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
    if (IsPermissionError(errno)) return FileRefusalText(FolderOf(path), FileNeed::Read, errno);
    st.st_uid = FileSystemUser(); // gone meanwhile
  }
  return UnusableFoundText(path, st, fault);
}

} // namespace qx
