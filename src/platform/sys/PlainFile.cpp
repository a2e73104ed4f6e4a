#include "platform/sys/PlainFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qx {
namespace {

constexpr int WorkingNameDigits = 8;
constexpr char WorkingNameEnd[] = ".part";

// Whether the file of status st, opened at path, has one other name, and that is a working
// name beside it: the same file, left by a putting in place whose second step did not
// happen. That name is removed where this user may; the file is whole either way.
bool TakeLeftWorkingName(const QString& path, const struct stat& st) {
  if (!S_ISREG(st.st_mode) || st.st_nlink != 2) return false;
  const QFileInfo file(path);
  const QDir folder = file.absoluteDir();
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!IsWorkingNameOf(name, file.fileName())) continue;
    const QByteArray left = QFile::encodeName(folder.filePath(name));
    struct stat other {};
    if (::lstat(left.constData(), &other) != 0 || other.st_dev != st.st_dev || other.st_ino != st.st_ino) continue;
    static_cast<void>(::unlink(left.constData())); // where this user may
    return true;
  }
  return false;
}

} // namespace

bool IsPlain(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }

bool IsWorkingNameOf(const QString& name, const QString& target) {
  const qsizetype digitsAt = target.size() + 1;
  if (name.size() != digitsAt + WorkingNameDigits + qsizetype(sizeof WorkingNameEnd - 1) ||
      !name.startsWith(target + '.') || !name.endsWith(QLatin1String(WorkingNameEnd)))
    return false;
  const QString digits = name.mid(digitsAt, WorkingNameDigits);
  return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() || (c >= 'a' && c <= 'f'); });
}

QString FreshWorkingName(const QString& target) {
  const QString digits = QString::number(QRandomGenerator::global()->generate(), 16);
  return target + '.' + digits.rightJustified(WorkingNameDigits, '0') + QLatin1String(WorkingNameEnd);
}

PlainFileOpen OpenPlain(const QString& path, int flags, mode_t made, struct stat& st, LeftWorkingName left) {
  const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, made);
  // A link (ELOOP), a pipe without a reader or a device (ENXIO), a folder (EISDIR).
  if (fd < 0) return {-1, errno, errno == ELOOP || errno == ENXIO || errno == EISDIR};
  const bool known = ::fstat(fd, &st) == 0;
  if (known && (IsPlain(st) || (left == LeftWorkingName::Taken && TakeLeftWorkingName(path, st))))
    return {fd, 0, false};
  const PlainFileOpen refused{-1, known ? 0 : errno, known};
  ::close(fd); // nothing was read or written through it
  return refused;
}

} // namespace qx
