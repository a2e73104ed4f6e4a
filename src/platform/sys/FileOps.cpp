#include "platform/sys/FileOps.h"

#include "platform/sys/SharedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int f) : fd(f) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// Holds an existing target, denying writes, until it has been replaced. A process that
// holds it for writing with writes denied (a running copy working on that client) refuses
// the hold, as it refuses every writer; while held, no such process can take the file
// before it is replaced. A missing target needs no hold.
bool HoldTarget(SharedFile& hold, const QString& target, QString& error) {
  const FileStatus status = hold.Open(target, FileAccess::Read, FileSharing::DenyWrite);
  if (status || status.Result == FileResult::Missing) return true;
  error = status.Reason;
  return false;
}

// Test seam for crash tests: with QX_TEST_KILL_AFTER_FILE_STEP=n in the environment the
// process kills itself right after the nth write, rename or removal of the copies below,
// where a crash or a power cut could stop it.
void FileStepTaken() {
  static const int killAfter = qEnvironmentVariableIntValue("QX_TEST_KILL_AFTER_FILE_STEP");
  static int taken = 0;
  if (killAfter > 0 && ++taken == killAfter) ::raise(SIGKILL);
}

bool RenameFile(const QString& from, const QString& to) {
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) return false;
  FileStepTaken();
  return true;
}

bool RemoveFile(const QString& path) {
  if (::unlink(QFile::encodeName(path).constData()) != 0) return false;
  FileStepTaken();
  return true;
}

// The names a replacement gives the files beside a target: its new copy, the new copy
// while it is being written, and the target kept aside until the new one is in place.
QString Staged(const QString& target) { return target + ".qxnew"; }
QString Partial(const QString& target) { return target + ".qxcopy"; }
QString Kept(const QString& target) { return target + ".qxold"; }
QString JournalOf(const QString& target) { return target + ".qxreplace"; }

// One line of a replacement's journal: a target, and whether it existed before.
struct JournalEntry {
  QString Target;
  bool HadTarget = false;
};

// The journal ends with a line of its own, so that one cut short is known: it was being
// written when the copy died, before anything else was.
constexpr char JournalEnd[] = "end";

QByteArray JournalText(const std::vector<JournalEntry>& entries) {
  QByteArray text;
  for (const JournalEntry& e : entries) text += (e.HadTarget ? "1 " : "0 ") + e.Target.toUtf8() + '\n';
  return text + JournalEnd + '\n';
}

bool ReadJournal(const QString& journal, std::vector<JournalEntry>& entries) {
  QFile file(journal);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QList<QByteArray> lines = file.readAll().split('\n');
  if (lines.size() < 2 || !lines.back().isEmpty() || lines[lines.size() - 2] != JournalEnd) return false;
  lines.resize(lines.size() - 2);
  for (const QByteArray& line : lines) {
    if (line.size() < 3 || (line[0] != '0' && line[0] != '1') || line[1] != ' ') return false;
    entries.push_back({QString::fromUtf8(line.mid(2)), line[0] == '1'});
  }
  return true;
}

bool SyncTargetFolders(const std::vector<JournalEntry>& entries, QString& error) {
  QSet<QString> folders;
  for (const JournalEntry& e : entries) folders.insert(QFileInfo(e.Target).absolutePath());
  return std::all_of(folders.begin(), folders.end(), [&](const QString& f) { return SyncFolder(f, error); });
}

// True when the target already holds its new copy.
bool Swapped(const JournalEntry& e) { return e.HadTarget ? FileExists(Kept(e.Target)) : FileExists(e.Target); }

// Puts every new copy in its target's place (replacing the target where it is still there).
bool RollForward(const std::vector<JournalEntry>& entries, QString& error) {
  for (const JournalEntry& e : entries) {
    if (FileExists(Staged(e.Target)) && !RenameFile(Staged(e.Target), e.Target)) {
      error = "Unable to replace " + e.Target + ".";
      return false;
    }
  }
  return true;
}

// Puts every target back as it was before and removes the new copies.
bool RollBack(const std::vector<JournalEntry>& entries, QString& error) {
  for (const JournalEntry& e : entries) {
    const bool back = e.HadTarget ? !FileExists(Kept(e.Target)) || RenameFile(Kept(e.Target), e.Target)
                                  : !Swapped(e) || RemoveFile(e.Target);
    if (!back) {
      error = "Unable to put back " + e.Target + ".";
      return false;
    }
    for (const QString& copy : {Staged(e.Target), Partial(Staged(e.Target))})
      if (FileExists(copy) && !RemoveFile(copy)) {
        error = "Unable to delete " + copy + ".";
        return false;
      }
  }
  return true;
}

// Once every target is settled: the settled names reach the disk before the journal goes,
// and its removal reaches the disk before the kept targets go.
bool EndJournal(const QString& journal, const std::vector<JournalEntry>& entries, QString& error) {
  if (!SyncTargetFolders(entries, error)) return false;
  if (!RemoveFile(journal)) {
    error = SystemErrorText(errno);
    return false;
  }
  return SyncFolder(QFileInfo(journal).absolutePath(), error);
}

// Removes what a replacement that has no journal any more left beside file: copies cut
// short or not yet moved in, and the target kept aside after the new one was in place (the
// copy had completed). Tells what it found through found.
void RemoveLeftovers(const QString& file, InterruptedCopy& found) {
  for (const QString& copy : {Partial(file), Staged(file), Partial(Staged(file))}) {
    if (!FileExists(copy)) continue;
    RemoveFile(copy); // what stays is removed at the next finish
    if (found == InterruptedCopy::None) found = InterruptedCopy::Undone;
  }
  if (FileExists(Kept(file)) && FileExists(file)) {
    RemoveFile(Kept(file));
    found = InterruptedCopy::Completed;
  }
}

} // namespace

QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool IsSameFile(const QString& a, const QString& b) {
  struct stat sa {}, sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
  if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool FileExists(const QString& path) { return QFileInfo(path).isFile(); }

void DeleteFileIfExists(const QString& path) {
  if (QFileInfo::exists(path)) QFile::remove(path);
}

bool CopyFileTo(const QString& source, const QString& target, bool failIfExists, QString& error) {
  if (IsSameFile(source, target)) {
    error = "The source and the destination are the same file.";
    return false;
  }
  const QByteArray src = QFile::encodeName(source);
  const QByteArray dst = QFile::encodeName(target);
  FileDescriptor in(::open(src.constData(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) {
    error = SystemErrorText(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) {
    error = SystemErrorText(errno);
    return false;
  }
  if (failIfExists && QFileInfo::exists(target)) {
    error = SystemErrorText(EEXIST);
    return false;
  }
  SharedFile hold;
  if (!HoldTarget(hold, target, error)) return false;
  const QByteArray temp = dst + ".qxcopy";
  FileDescriptor out(::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777));
  if (out.fd < 0) {
    error = SystemErrorText(errno);
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = SystemErrorText(errno);
      ::unlink(temp.constData());
      return false;
    }
    if (!WriteAll(out.fd, buffer, std::size_t(n))) {
      error = SystemErrorText(errno);
      ::unlink(temp.constData());
      return false;
    }
    FileStepTaken();
  }
  // The copy is closed whether or not it reached the disk; the first failure is reported.
  int failure = ::fsync(out.fd) == 0 ? 0 : errno;
  if (::close(out.fd) != 0 && failure == 0) failure = errno;
  out.fd = -1;
  if (failure != 0) {
    error = SystemErrorText(failure);
    ::unlink(temp.constData());
    return false;
  }
  if (!RenameFile(QFile::decodeName(temp), target)) {
    error = SystemErrorText(errno);
    ::unlink(temp.constData());
    return false;
  }
  return true;
}

bool SyncFolder(const QString& folder, QString& error) {
  FileDescriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0 || ::fsync(dir.fd) != 0) {
    error = SystemErrorText(errno);
    return false;
  }
  return true;
}

bool WriteFileDurably(const QString& path, const QByteArray& data, QString& error) {
  FileDescriptor out(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.fd < 0 || !WriteAll(out.fd, data.constData(), std::size_t(data.size())) || ::fsync(out.fd) != 0) {
    error = SystemErrorText(errno);
    return false;
  }
  return SyncFolder(QFileInfo(path).absolutePath(), error);
}

bool FinishInterruptedCopy(const QStringList& files, InterruptedCopy& found, QString& error) {
  found = InterruptedCopy::None;
  QStringList settled = files;
  for (const QString& file : files) {
    const QString journal = JournalOf(file);
    if (!QFileInfo::exists(journal)) continue;
    // A journal held is that of a copy still running in another process.
    SharedFile hold;
    if (const FileStatus status = hold.Open(journal, FileAccess::ReadWrite, FileSharing::Exclusive); !status) {
      if (status.Result == FileResult::Missing) continue;
      error = status.Reason;
      return false;
    }
    // A journal cut short died before anything else was written: nothing to settle.
    std::vector<JournalEntry> entries;
    const bool whole = ReadJournal(journal, entries);
    const bool forward =
        whole && std::all_of(entries.begin(), entries.end(),
                             [](const JournalEntry& e) { return FileExists(Staged(e.Target)) || Swapped(e); });
    if (whole && !(forward ? RollForward(entries, error) : RollBack(entries, error))) return false;
    if (!EndJournal(journal, entries, error)) return false;
    found = forward ? InterruptedCopy::Completed : InterruptedCopy::Undone;
    for (const JournalEntry& e : entries) settled << e.Target;
  }
  InterruptedCopy leftovers = InterruptedCopy::None;
  for (const QString& file : settled) RemoveLeftovers(file, leftovers);
  if (found == InterruptedCopy::None) found = leftovers;
  return true;
}

bool CopyFilesAllOrNone(const std::vector<FileCopy>& copies, QString& error) {
  if (copies.empty()) return true;
  QStringList files;
  for (const FileCopy& c : copies) files << c.Source << c.Target;
  InterruptedCopy earlier;
  if (!FinishInterruptedCopy(files, earlier, error)) return false;
  std::vector<SharedFile> holds(copies.size());
  std::vector<JournalEntry> entries;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    if (IsSameFile(copies[i].Source, copies[i].Target)) {
      error = "The source and the destination are the same file.";
      return false;
    }
    if (!HoldTarget(holds[i], copies[i].Target, error)) return false;
    entries.push_back({copies[i].Target, FileExists(copies[i].Target)});
  }
  // The journal is created held, before anything is written, so that no other process
  // takes this running copy for one that died.
  const QString journal = JournalOf(copies.front().Target);
  SharedFile journalHold;
  if (const FileStatus status =
          journalHold.Open(journal, FileAccess::ReadWrite, FileSharing::Exclusive, FileCreation::CreateNew);
      !status) {
    error = status.Reason;
    return false;
  }
  if (!WriteFileDurably(journal, JournalText(entries), error)) {
    DeleteFileIfExists(journal);
    return false;
  }
  FileStepTaken();
  const auto undo = [&] {
    QString ignored; // the first failure is the one reported; the next finish retries
    if (RollBack(entries, ignored)) EndJournal(journal, entries, ignored);
    return false;
  };
  for (const FileCopy& c : copies)
    if (!CopyFileTo(c.Source, Staged(c.Target), false, error)) return undo();
  if (!SyncTargetFolders(entries, error)) return undo();
  // Every copy is complete: swap them in, keeping the old targets until all are in place.
  for (const JournalEntry& e : entries) {
    if ((e.HadTarget && !RenameFile(e.Target, Kept(e.Target))) || !RenameFile(Staged(e.Target), e.Target)) {
      error = "Unable to replace " + e.Target + ".";
      return undo();
    }
  }
  if (!EndJournal(journal, entries, error)) return false;
  for (const JournalEntry& e : entries)
    if (e.HadTarget) RemoveFile(Kept(e.Target)); // one left is removed at the next finish
  return true;
}

} // namespace qx
