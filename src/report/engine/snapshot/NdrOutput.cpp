/*
 * Writes snapshot primitives in little-endian form through a memory buffer in front of a stream it
 * does not own. The primitives all end in Append, which gathers small writes and drops them while
 * Hold is set. Patch and CutAt work on the stream itself, so each first deals with the pending
 * bytes: Patch flushes them, CutAt discards them. Flush must come before Detach, or the pending
 * bytes are lost.
 */
#include "report/engine/snapshot/NdrOutput.h"

#include "report/engine/composer/RpDefine.h"
#include "report/engine/snapshot/NdrFormat.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>

#include <bit>

namespace qx {

namespace {

[[noreturn]] void StreamError(const QIODevice* stream, const char* what) {
  throw EInOutError(QStringLiteral("Page snapshot %1 failed: %2")
                        .arg(QString::fromLatin1(what),
                             stream ? stream->errorString() : QStringLiteral("no stream")));
}

} // namespace

void TNdrOutput::Attach(QIODevice* stream) {
  Out = stream;
  Buffer.clear();
  Buffer.reserve(ndr::OutputBufferSize);
  Hold = false;
}

void TNdrOutput::Detach() {
  Out = nullptr;
  Buffer.clear();
  Buffer.squeeze();
}

// A partial write counts as a failure, so a record is never silently cut short.
void TNdrOutput::WriteRaw(const char* data, qint64 count) {
  if (!Out) StreamError(Out, "write");
  if (count > 0 && Out->write(data, count) != count) StreamError(Out, "write");
}

void TNdrOutput::Append(const char* data, qint64 count) {
  if (Hold || count <= 0) return;
  // Flushing before the size test keeps the order of bytes: a block larger than the whole buffer
  // goes straight to the stream, behind everything appended earlier. With 16380 bytes pending, 10
  // more would pass 16384, so the buffer is emptied first.
  if (Buffer.size() + count > ndr::OutputBufferSize) Flush();
  if (count > ndr::OutputBufferSize) WriteRaw(data, count);
  else Buffer.append(data, count);
}

void TNdrOutput::Flush() {
  if (Buffer.isEmpty()) return;
  WriteRaw(Buffer.constData(), Buffer.size());
  Buffer.truncate(0);  // keeps its capacity for the next records
}

// Counts the pending bytes too, so the result is the offset the next record will have once
// flushed. It stands still while Hold drops the output.
qint64 TNdrOutput::Position() const { return (Out ? Out->pos() : 0) + Buffer.size(); }

void TNdrOutput::Byte(std::uint8_t value) { Append(reinterpret_cast<const char*>(&value), 1); }

void TNdrOutput::Word(std::uint16_t value) {
  char b[2];
  qToLittleEndian(value, b);
  Append(b, 2);
}

void TNdrOutput::Int32(std::int32_t value) {
  char b[4];
  qToLittleEndian(value, b);
  Append(b, 4);
}

void TNdrOutput::Float(double value) {
  char b[4];
  qToLittleEndian(std::bit_cast<std::uint32_t>(float(value)), b);
  Append(b, 4);
}

void TNdrOutput::CheckText(const QString& value) {
  if (value.size() <= ndr::text::MaxLength) return;
  RaiseReportError(Trans(QStringLiteral("A text of %1 characters cannot be stored in a page "
                                        "snapshot; the limit is %2 characters.")
                             .arg(value.size())
                             .arg(ndr::text::MaxLength)));
}

void TNdrOutput::Text(const QString& value) {
  // The length is checked even under Hold, so an oversized text raises its error whether or not it
  // would be written.
  CheckText(value);
  const qsizetype n = value.size();
  if (Hold) return;
  if (n < ndr::text::ShortLimit) {
    Byte(std::uint8_t(n));
  } else {
    // 300 units give 0xC0 + 1 and 44, or 0xC1 0x2C. The limit of 16383 gives 0xFF 0xFF, the
    // largest length two bytes can hold.
    Byte(std::uint8_t(ndr::text::LongMark + n / 256));
    Byte(std::uint8_t(n % 256));
  }
  if (n == 0) return;
  QByteArray units(n * 2, Qt::Uninitialized);
  qToLittleEndian<char16_t>(value.utf16(), n, units.data());
  Append(units.constData(), units.size());
}

void TNdrOutput::Bytes(const char* data, qint64 count) { Append(data, count); }

// Moves only the stream; bytes still in the buffer would land at the new place when flushed.
void TNdrOutput::Seek(qint64 at) {
  if (!Out || !Out->seek(at)) StreamError(Out, "seek");
}

// Overwrites bytes already written, then returns to the old end so that later records follow on.
// It goes round Append, so Hold does not stop it.
void TNdrOutput::Patch(qint64 at, const QByteArray& bytes) {
  Flush();
  const qint64 end = Out ? Out->pos() : 0;
  Seek(at);
  WriteRaw(bytes.constData(), bytes.size());
  Seek(end);
}

void TNdrOutput::PatchInt32(qint64 at, std::int32_t value) {
  QByteArray bytes(4, Qt::Uninitialized);
  qToLittleEndian(value, bytes.data());
  Patch(at, bytes);
}

void TNdrOutput::CutAt(qint64 at) {
  Buffer.clear();
  Seek(at);
  // Cut the stream so that nothing after the position survives to be referred to.
  if (auto* buffer = qobject_cast<QBuffer*>(Out)) {
    buffer->buffer().truncate(at);
  } else if (auto* file = qobject_cast<QFileDevice*>(Out)) {
    // The file's own buffered writes must go out before the resize, or they could reach the disk
    // after it and bring back what was cut.
    if (!file->flush() || !file->resize(at)) StreamError(Out, "truncate");
  }
  Seek(at);
}

} // namespace qx
