/*
 * Reads snapshot primitives from a byte array taken whole in the constructor, so later reads never
 * touch the device. Each primitive goes through Checked, which turns a short read into the
 * snapshot's own error. Seek keeps two positions in step, the reader's and the stream's; Skip goes
 * through it too, while plain reads advance the reader alone.
 */
#include "report/engine/snapshot/NdrInput.h"

#include "report/engine/snapshot/NdrFormat.h"

#include "platform/sys/Win1252.h"

#include <QBuffer>

namespace qx {

void RaiseNdrError(const QString& message) { throw ENdrReadError(Trans(message)); }

namespace {

[[noreturn]] void EndsEarly() {
  RaiseNdrError(QStringLiteral("The report file ends early: it is damaged or incomplete."));
}

} // namespace

TNdrInput::TNdrInput(QIODevice& stream) : Stream(stream) {
  if (!stream.isOpen() || stream.isSequential())
    RaiseNdrError(QStringLiteral("The report file cannot be read."));
  if (const auto* memory = qobject_cast<const QBuffer*>(&stream)) {
    Bytes = memory->data(); // shared, not copied
  } else {
    const auto unreadable = [&] {
      RaiseNdrError(QStringLiteral("The report file cannot be read: %1").arg(stream.errorString()));
    };
    // Reading starts at byte 0 wherever the caller left the stream, so that positions stored in
    // the file match offsets in Bytes; the old position is put back afterwards.
    const qint64 was = stream.pos();
    if (!stream.seek(0)) unreadable();
    try {
      Bytes = ReadStreamBlock(stream, stream.size(), "the report file");
    } catch (const EShortRead&) {
      unreadable();
    }
    if (!stream.seek(was)) unreadable();
  }
  In = TByteReader(Bytes);
}

// Only EShortRead is translated; other exceptions pass through unchanged.
template <class Read> auto TNdrInput::Checked(Read read) {
  try {
    return read();
  } catch (const EShortRead&) {
    EndsEarly();
  }
}

void TNdrInput::Seek(qint64 at) {
  if (at < 0 || at > Size())
    RaiseNdrError(QStringLiteral("The report file refers to position %1, outside its %2 bytes.").arg(at).arg(Size()));
  In.Seek(std::size_t(at));
  if (!Stream.seek(at)) RaiseNdrError(QStringLiteral("The report file cannot be read: %1").arg(Stream.errorString()));
}

void TNdrInput::Skip(qint64 count) {
  // Comparing with Remaining before adding keeps a huge count from overflowing the sum.
  if (count < 0 || count > Remaining()) EndsEarly();
  Seek(Position() + count);
}

std::uint8_t TNdrInput::ReadByte() {
  return Checked([&] { return In.ReadByte(); });
}

std::uint16_t TNdrInput::ReadWord() {
  return Checked([&] { return In.ReadUInt16(); });
}

std::int16_t TNdrInput::ReadSmallInt() { return std::int16_t(ReadWord()); }

std::int32_t TNdrInput::ReadInt32() {
  return Checked([&] { return In.ReadInt32(); });
}

double TNdrInput::ReadSingle() {
  return Checked([&] { return double(In.ReadSingle()); });
}

QByteArray TNdrInput::ReadBlock(qint64 count) {
  // A negative count must be caught here, as the cast to size_t would make it enormous.
  if (count < 0) EndsEarly();
  return Checked([&] { return In.ReadBlock(std::size_t(count)); });
}

// With longLengths, the bytes 0xC1 0x2C give (193 - 192) * 256 + 44 = 300 characters; without it,
// 0xC1 alone means 193. The length counts characters, so UTF-16 text takes twice as many bytes.
QString TNdrInput::ReadText(bool longLengths, bool ansi) {
  int length = ReadByte();
  if (longLengths && length >= ndr::text::ShortLimit)
    length = (length - ndr::text::LongMark) * 256 + ReadByte();
  if (length == 0) return {};
  if (ansi) return FromWin1252(ReadBlock(length));
  return Checked([&] { return In.ReadUtf16(std::size_t(length)); });
}

} // namespace qx
