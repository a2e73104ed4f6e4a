/*
 * Words the error of a read that does not fit and reads exact counts from a stream. Both stream
 * readers first pass NeedInStream, which compares the count with the stream's size less its
 * position, so no buffer is filled or allocated for an impossible length. The stream must
 * therefore know its size.
 */
#include "platform/sys/ByteReader.h"

#include <QIODevice>

#include <algorithm>

namespace qx {

namespace {

QString ShortReadMessage(const char* what, std::size_t at, std::size_t needed, std::size_t left) {
  // TByteReader::Seek passes 0 as needed, its target as at and the whole size as left.
  if (needed == 0)
    return QStringLiteral("The data is damaged or incomplete: %1 to offset %2 lies beyond its %3 bytes.")
        .arg(QLatin1String(what))
        .arg(at)
        .arg(left);
  return QStringLiteral("The data is damaged or incomplete: %1 at offset %2 needs %3 bytes, but %4 remain.")
      .arg(QLatin1String(what))
      .arg(at)
      .arg(needed)
      .arg(left);
}

} // namespace

EShortRead::EShortRead(const char* what, std::size_t at, std::size_t needed, std::size_t left)
    : EInOutError(ShortReadMessage(what, at, needed, left)), What(what), At(at), Needed(needed), Left(left) {}

namespace {

// QIODevice::read returns -1 on failure; it becomes 0 here instead of wrapping to a huge size.
std::size_t Unsigned(qint64 value) { return std::size_t(std::max<qint64>(value, 0)); }

// Raises unless count bytes (0 or more) lie between the stream's position and its end.
void NeedInStream(const QIODevice& stream, qint64 count, const char* what) {
  const qint64 left = stream.size() - stream.pos();
  if (count < 0 || count > left) throw EShortRead(what, Unsigned(stream.pos()), Unsigned(count), Unsigned(left));
}

} // namespace

void ReadStreamExactly(QIODevice& stream, char* data, qint64 count, const char* what) {
  NeedInStream(stream, count, what);
  // Kept because reading moves the position, and the error names the start.
  const qint64 at = stream.pos();
  if (count == 0) return;
  const qint64 got = stream.read(data, count);
  if (got != count) throw EShortRead(what, Unsigned(at), Unsigned(count), Unsigned(got));
}

QByteArray ReadStreamBlock(QIODevice& stream, qint64 count, const char* what) {
  NeedInStream(stream, count, what);
  QByteArray bytes(count, Qt::Uninitialized);
  ReadStreamExactly(stream, bytes.data(), count, what);
  return bytes;
}

} // namespace qx
