#include "platform/sys/OpenFolder.h"

#include "platform/sys/ChosenFile.h"
#include "platform/sys/FileDescriptor.h"
#include "platform/sys/FilePermissions.h"
#include "platform/sys/FolderRenamers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <utility>

namespace qx {
namespace {

constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

constexpr char DescriptorsFolder[] = "/proc/self/fd/";

QString ThroughDescriptor(int fd) { return DescriptorsFolder + QString::number(fd); }

QString Joined(const QString& folder, const QString& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Why the folder at path, held open as fd, cannot be reached through the system's entry for
// its descriptor, through which every file step in it goes; empty where it can.
QString UnreachedThrough(int fd, const QString& path) {
  struct stat held {}, entry {};
  QString why;
  if (::fstat(fd, &held) != 0 || ::stat(QFile::encodeName(ThroughDescriptor(fd)).constData(), &entry) != 0)
    why = SystemErrorText(errno);
  else if (held.st_dev != entry.st_dev || held.st_ino != entry.st_ino)
    why = QStringLiteral("that entry leads to something else");
  if (why.isEmpty()) return {};
  return "The program cannot reach the folder " + path + ", which it holds open, through the system's entry for it "
         "in /proc/self/fd (" + why + "): nothing has been read or written there. Ask an administrator to mount the "
         "system's process folder at /proc, as the system mounts it, then try again.";
}

// How many links a path may lead through, as the system allows.
constexpr int MaxLinksFollowed = 40;

// Whether the folder held as fd is the system's process folder, whose entries for descriptors
// are links that lead to what each holds, not to the path they read as.
bool IsKernelsOwnEntry(int fd) {
  struct statfs st {};
  return ::fstatfs(fd, &st) == 0 && st.f_type == PROC_SUPER_MAGIC;
}

// Closes fd, keeping errno as the step that failed set it.
void CloseKeepingError(int fd) {
  const int error = errno;
  if (fd >= 0) ::close(fd);
  errno = error;
}

} // namespace

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : Fd(std::exchange(other.Fd, -1)), Named(std::move(other.Named)), Steps(std::move(other.Steps)) {
  other.Steps.clear();
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    Close();
    Fd = std::exchange(other.Fd, -1);
    Named = std::move(other.Named);
    Steps = std::move(other.Steps);
    other.Steps.clear();
  }
  return *this;
}

OpenFolder::~OpenFolder() { Close(); }

void OpenFolder::Close() {
  for (const Step& step : Steps) CloseKeepingError(step.Folder);
  Steps.clear();
  CloseKeepingError(std::exchange(Fd, -1));
  Named.clear();
}

bool OpenFolder::Open(const QString& path) {
  Close();
  Unreached.clear();
  Refused.clear();
  const QString clean = QDir::cleanPath(QDir(path).absolutePath());
  int at = ::open("/", FolderFlags);
  if (at < 0) return false;
  QString atPath = QStringLiteral("/");
  // The names still to go down, a link's own names put before the rest where it is followed.
  std::deque<QString> names;
  for (const QString& name : clean.split('/', Qt::SkipEmptyParts)) names.push_back(name);
  const auto fail = [&](int error) {
    CloseKeepingError(at);
    Close();
    errno = error;
    return false;
  };
  int linksFollowed = 0;
  while (!names.empty()) {
    const QString name = names.front();
    names.pop_front();
    if (name == QLatin1String(".")) continue;
    const QByteArray bytes = QFile::encodeName(name);
    Step step{at, atPath, name};
    int next = ::openat(at, bytes.constData(), FolderFlags | O_NOFOLLOW);
    // A link opened without being followed is no folder (ENOTDIR), or refused (ELOOP). It is
    // looked at once, through a descriptor of the link itself: its owner and where it leads.
    if (next < 0 && (errno == ENOTDIR || errno == ELOOP)) {
      const FileDescriptor link(::openat(at, bytes.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat st {};
      if (link.Fd < 0 || ::fstat(link.Fd, &st) != 0 || !S_ISLNK(st.st_mode))
        return fail(link.Fd < 0 ? errno : ENOTDIR);
      step.Link = true;
      step.LinkOwner = st.st_uid;
      const QString linkPath = Joined(atPath, name);
      if (IsKernelsOwnEntry(at)) {
        // The system's entry for a descriptor leads to the very folder it holds, not by a path.
        next = ::openat(at, bytes.constData(), FolderFlags);
      } else if (!FollowsLink(at, st)) {
        Refused = OthersLinkText(linkPath, st.st_uid, LinkTargetOf(link.Fd, linkPath), clean);
        return fail(ELOOP);
      } else if (++linksFollowed > MaxLinksFollowed) {
        return fail(ELOOP);
      } else {
        // Followed one name at a time, by the same rule, from the link's folder or the root.
        const QString target = LinkTextOf(link.Fd);
        if (target.isEmpty()) return fail(errno);
        const QStringList targetNames = target.split('/', Qt::SkipEmptyParts);
        for (auto it = targetNames.rbegin(); it != targetNames.rend(); ++it) names.push_front(*it);
        Steps.push_back(step);
        if (target.startsWith('/')) {
          at = ::open("/", FolderFlags);
          atPath = QStringLiteral("/");
        } else {
          at = ::fcntl(at, F_DUPFD_CLOEXEC, 0); // the link's folder, held again as the next step's
        }
        if (at < 0) return fail(errno);
        continue;
      }
    }
    if (next < 0) return fail(errno);
    Steps.push_back(step);
    at = next;
    atPath = name == QLatin1String("..") ? QFileInfo(atPath).path() : Joined(atPath, name);
  }
  if (Unreached = UnreachedThrough(at, clean); !Unreached.isEmpty()) return fail(ENXIO);
  Fd = at;
  Named = clean;
  return true;
}

QString OpenFolder::RefusalText(const QString& path, FileNeed need, int error) const {
  if (!Refused.isEmpty()) return Refused;
  return Unreached.isEmpty() ? FileRefusalText(path, need, error) : Unreached;
}

bool OpenFolder::OpenBelow(const OpenFolder& parent, const QString& name) {
  Close();
  const int below = ::openat(parent.Fd, QFile::encodeName(name).constData(), FolderFlags | O_NOFOLLOW);
  if (below < 0) return false;
  // The folders on the way to the parent, and the parent, stay held for judging the way.
  std::vector<Step> steps = parent.Steps;
  steps.push_back({parent.Fd, parent.Named, name});
  for (Step& step : steps) step.Folder = ::fcntl(step.Folder, F_DUPFD_CLOEXEC, 0);
  Steps = std::move(steps);
  Fd = below;
  Named = Joined(parent.Named, name);
  for (const Step& step : Steps)
    if (step.Folder < 0) {
      Close();
      errno = EMFILE;
      return false;
    }
  return true;
}

QString OpenFolder::Through(const QString& name) const {
  return name.isEmpty() ? ThroughDescriptor(Fd) : Joined(ThroughDescriptor(Fd), name);
}

QString OpenFolder::Reached(const QString& path) const {
  const QFileInfo file(path);
  return IsOpen() && QDir::cleanPath(file.absolutePath()) == Named ? Through(file.fileName()) : path;
}

QString OpenFolder::RealPath() const {
  QByteArray real(PATH_MAX, '\0');
  const ssize_t length = ::readlink(QFile::encodeName(Through()).constData(), real.data(), real.size());
  // A folder removed meanwhile is named with " (deleted)" after it: not a path.
  if (length <= 0 || length >= real.size() || real[0] != '/') return Named;
  real.truncate(length);
  return real.endsWith(" (deleted)") ? Named : QFile::decodeName(real);
}

QString OpenFolder::PutBack(QString text, const QString& folder) const {
  if (!IsOpen()) return text;
  // Only the whole number: the entry of descriptor 7 is no prefix of that of descriptor 71.
  return text.replace(QRegularExpression(QRegularExpression::escape(Through()) + "(?![0-9])"),
                      folder.isEmpty() ? Named : folder);
}

QString OpenFolder::Shown(const QString& text, const QString& folder) const {
  return StepsShown(text, [&](const QString& words) { return PutBack(words, folder); });
}

QString OpenFolder::Shown(const QString& text, const OpenFolder& other) const {
  return StepsShown(text, [&](const QString& words) { return PutBack(other.PutBack(words)); });
}

bool OpenFolder::SpelledThrough(const QString& path) {
  if (!path.startsWith(QLatin1String(DescriptorsFolder))) return false;
  const qsizetype number = qsizetype(std::strlen(DescriptorsFolder));
  qsizetype end = number;
  while (end < path.size() && path[end] >= u'0' && path[end] <= u'9') ++end;
  return end > number && (end == path.size() || path[end] == u'/');
}

QString OpenFolder::UnsafeReach(const ClientAccess* client) const {
  struct stat held {};
  if (::fstat(Fd, &held) != 0) held.st_dev = dev_t(-1);
  for (const Step& step : Steps) {
    const QString path = Joined(step.FolderPath, step.Name);
    struct stat st {};
    const bool known = ::fstat(step.Folder, &st) == 0;
    QString how;
    if (step.Link) {
      how = "through the link " + path + " of " + UserName(step.LinkOwner) + ", which may lead elsewhere by now";
    } else if (!(known && st.st_dev == held.st_dev) && OthersMayRenameIn(ThroughDescriptor(step.Folder), client)) {
      // A name renamed within the disk of the folder itself leads to nothing else than that
      // disk, which gives every file the same bits.
      const QString owner = known ? UserName(st.st_uid) : QStringLiteral("another user");
      how = "through the folder " + step.FolderPath + " of " + owner + ", in which users who may not change the "
            "client may rename " + step.Name + " to lead elsewhere";
    } else {
      continue;
    }
    return "The folder " + Named + ", where this command writes its copies of the client, lies on a disk that keeps "
           "no permission bits of its files, so that every user of that disk may read them, and the program reached "
           "it " + how + ": nothing has been written there. Choose a folder on that disk by a path that passes no "
           "link and no folder other users may change, or a folder on a disk that keeps permission bits, then try "
           "again.";
  }
  return {};
}

} // namespace qx
