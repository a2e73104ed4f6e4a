#include "report/engine/snapshot/NdrInput.h"

#include "report/engine/snapshot/NdrFormat.h"

#include "platform/sys/Win1252.h"

#include <QIODevice>
#include <QtEndian>

#include <bit>

namespace qx {

void RaiseNdrError(const QString& message) { throw ENdrReadError(Trans(message)); }

namespace {

[[noreturn]] void EndsEarly() {
  RaiseNdrError(QStringLiteral("The report file ends early: it is damaged or incomplete."));
}

} // namespace

TNdrInput::TNdrInput(QIODevice& stream) : In(stream), StreamSize(stream.size()) {
  if (!stream.isOpen() || stream.isSequential())
    RaiseNdrError(QStringLiteral("The report file cannot be read."));
}

qint64 TNdrInput::Position() const { return In.pos(); }

void TNdrInput::Seek(qint64 at) {
  if (at < 0 || at > StreamSize)
    RaiseNdrError(QStringLiteral("The report file refers to position %1, outside its %2 bytes.")
                      .arg(at)
                      .arg(StreamSize));
  if (!In.seek(at)) RaiseNdrError(QStringLiteral("The report file cannot be read: %1").arg(In.errorString()));
}

void TNdrInput::Need(qint64 count) {
  if (count < 0 || count > Remaining()) EndsEarly();
}

void TNdrInput::Skip(qint64 count) {
  Need(count);
  Seek(Position() + count);
}

void TNdrInput::ReadExactly(char* data, qint64 count) {
  Need(count);
  if (count > 0 && In.read(data, count) != count) EndsEarly();
}

std::uint8_t TNdrInput::ReadByte() {
  char b = 0;
  ReadExactly(&b, 1);
  return std::uint8_t(b);
}

std::uint16_t TNdrInput::ReadWord() {
  char b[2];
  ReadExactly(b, 2);
  return qFromLittleEndian<std::uint16_t>(b);
}

std::int16_t TNdrInput::ReadSmallInt() { return std::int16_t(ReadWord()); }

std::int32_t TNdrInput::ReadInt32() {
  char b[4];
  ReadExactly(b, 4);
  return qFromLittleEndian<std::int32_t>(b);
}

double TNdrInput::ReadSingle() {
  char b[4];
  ReadExactly(b, 4);
  return double(std::bit_cast<float>(qFromLittleEndian<std::uint32_t>(b)));
}

QByteArray TNdrInput::ReadBlock(qint64 count) {
  Need(count);
  QByteArray bytes(count, Qt::Uninitialized);
  ReadExactly(bytes.data(), count);
  return bytes;
}

QString TNdrInput::ReadText(bool longLengths, bool ansi) {
  int length = ReadByte();
  if (longLengths && length >= ndr::text::ShortLimit)
    length = (length - ndr::text::LongMark) * 256 + ReadByte();
  if (length == 0) return {};
  if (ansi) return FromWin1252(ReadBlock(length));
  const QByteArray units = ReadBlock(qint64(length) * 2);
  QString text(length, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(units.constData(), length, text.data());
  return text;
}

} // namespace qx
