#include "platform/sys/Folders.h"

#include "platform/sys/OpenFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

QString ProgramFolderPath() {
  const QString overridden = qEnvironmentVariable("QUILLEX_PROGRAM_DIR");
  if (!overridden.isEmpty()) return QDir::cleanPath(overridden);
  return QCoreApplication::applicationDirPath();
}

QString DocumentsFolderPath() {
  const QString documents = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  // Every Windows user has a Documents folder; a fresh Linux account may not, and the
  // program's folders below it are created one level at a time.
  QString level;
  for (const QString& name : documents.split('/', Qt::SkipEmptyParts)) CreateFolderIfMissing(level += "/" + name);
  return documents;
}

QString SettingsFolderPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quillex";
}

namespace {

QString RunFoldersRoot() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Quillex");
}

constexpr char RunFolderPrefix[] = "run-";

QString RunFolderPath() {
  return RunFoldersRoot() + QLatin1Char('/') + QLatin1String(RunFolderPrefix) +
         QString::number(QCoreApplication::applicationPid());
}

// Opens the folder and locks it without waiting; -1 when another process holds the lock or
// the folder cannot be opened. The lock lasts while the descriptor is open, and the system
// drops it when the process ends in any way, a kill included.
int LockFolder(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True while path still names the folder open as fd (it was not removed or replaced).
bool StillNamed(int fd, const QString& path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Removes the run folders of copies that are no longer running: those whose lock is free.
// A pid alone cannot tell, since the system hands the pid of a dead copy to new processes.
void RemoveDeadRunFolders(const QString& own) {
  const QDir root(RunFoldersRoot());
  const QStringList names = root.entryList({QLatin1String(RunFolderPrefix) + QLatin1Char('*')},
                                           QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
  for (const QString& name : names) {
    const QString path = root.filePath(name);
    if (path == own) continue;
    const int fd = LockFolder(path);
    if (fd < 0) continue;
    if (StillNamed(fd, path)) QDir(path).removeRecursively();
    ::close(fd);
  }
}

// This copy's hold on its run folder: the folder open and locked for the life of the
// process, so that other copies starting meanwhile keep it.
struct RunFolderHold {
  QString Path;
  int Fd = -1;
};

// Makes this copy's run folder (readable by the user alone: its snapshots hold employees'
// numbers) and locks it. The first time, and whenever the folder went away, the folders
// of dead copies are cleared first.
QString ClaimRunFolder() {
  static RunFolderHold hold;
  const QString path = RunFolderPath();
  if (hold.Fd >= 0 && hold.Path == path && StillNamed(hold.Fd, path)) return path;
  if (hold.Fd >= 0) ::close(hold.Fd);
  hold = {};
  RemoveDeadRunFolders(path);
  QDir().mkpath(RunFoldersRoot());
  // Another copy clearing dead folders may remove this one between its making and its
  // locking: then it is made again.
  constexpr int Attempts = 3;
  for (int attempt = 0; attempt < Attempts && hold.Fd < 0; ++attempt) {
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    const int fd = LockFolder(path);
    if (fd >= 0 && StillNamed(fd, path)) hold = {path, fd};
    else if (fd >= 0) ::close(fd);
  }
  return path;
}

} // namespace

QString RunFilePath(const QString& name) {
  if (QDir::isAbsolutePath(name)) return name;
  return ClaimRunFolder() + QLatin1Char('/') + name;
}

void RemoveRunFolder() { QDir().rmdir(RunFolderPath()); }

bool SetWorkingFolder(const QString& dir) { return QDir::setCurrent(dir); }

bool CreateFolderIfMissing(const QString& dir) {
  // Reached, and made, as a folder the user names is (OpenFolder::Open): through the folder
  // above, held, so that no link another user laid on the way is followed.
  const QString path = QDir::cleanPath(QDir(dir).absolutePath());
  OpenFolder folder, above;
  if (folder.Open(path)) return true;
  if (errno != ENOENT || !above.Open(QFileInfo(path).absolutePath())) return false;
  const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
  // Made with the umask's bits, as any folder; or made meanwhile by another start.
  return (::mkdirat(above.Descriptor(), name.constData(), 0777) == 0 || errno == EEXIST) && folder.Open(path);
}

int FolderWriteError(const QString& folder) {
  // AT_EACCESS: asked for the ids this process opens and makes files with, not its real ones.
  const QByteArray path = QFile::encodeName(folder);
  return ::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

QString FolderClosedOnTheWay(const QString& path, int& error) {
  const QStringList names = QFileInfo(path).absolutePath().split('/', Qt::SkipEmptyParts);
  QString folder;
  for (qsizetype i = 0; i <= names.size(); ++i) {
    if (i > 0) folder += "/" + names[i - 1];
    // AT_EACCESS: asked for the ids this process opens and makes files with, a link followed.
    const QByteArray name = QFile::encodeName(i == 0 ? QStringLiteral("/") : folder);
    if (::faccessat(AT_FDCWD, name.constData(), X_OK, AT_EACCESS) == 0) continue;
    error = errno;
    return error == EACCES || error == EPERM ? QString::fromLocal8Bit(name) : QString();
  }
  return {};
}

} // namespace qx
