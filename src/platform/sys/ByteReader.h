#pragma once
// Checked little-endian reading of bytes a user or another process can hand us.
//
// TByteReader reads a span of bytes it does not own, from a position that it moves on. Every
// read first checks that the bytes it needs lie between the position and the end; a read that
// would pass the end raises EShortRead, naming what was read, where, how many bytes it needed
// and how many were left, and leaves the position where it was. A length taken from the data
// goes to ReadBlock, ReadBytes or Skip, which check it against what remains before anything
// is allocated. Readers of a stream read a block of known size with ReadStreamBlock (checked
// against the stream's size the same way) and decode it with a TByteReader.

#include "platform/sys/Exception.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class QIODevice;

namespace qx {

// A read past the end of the bytes (or a seek beyond them). What names the value that was
// read ("a 32-bit integer"); At is where it started, Needed how many bytes it took, Left how
// many lay between At and the end.
class EShortRead : public EInOutError {
public:
  EShortRead(const char* what, std::size_t at, std::size_t needed, std::size_t left);
  const char* What;
  std::size_t At;
  std::size_t Needed;
  std::size_t Left;
};

class TByteReader {
public:
  TByteReader() = default;
  // The size bytes at data, read from position (which must lie within them).
  TByteReader(const void* data, std::size_t size, std::size_t position = 0)
      : Data(static_cast<const std::uint8_t*>(data)), FSize(size) {
    Seek(position);
  }
  // The bytes of the array, which must outlive the reader and stay unchanged.
  explicit TByteReader(const QByteArray& bytes) : TByteReader(bytes.constData(), std::size_t(bytes.size())) {}

  std::size_t Size() const { return FSize; }
  std::size_t Position() const { return Pos; }
  std::size_t Remaining() const { return FSize - Pos; }
  bool AtEnd() const { return Pos == FSize; }

  // Moves to a position from 0 to the size (the end itself is allowed).
  void Seek(std::size_t position) {
    if (position > FSize) throw EShortRead("a seek", position, 0, FSize);
    Pos = position;
  }
  void Skip(std::size_t count, const char* what = "a block") { Take(count, what); }

  std::uint8_t ReadByte() { return *Take(1, "a byte"); }
  bool ReadBool() { return ReadByte() != 0; }
  std::uint16_t ReadUInt16() { return Read<std::uint16_t>(); }
  std::int16_t ReadInt16() { return Read<std::int16_t>(); }
  std::uint32_t ReadUInt32() { return Read<std::uint32_t>(); }
  std::int32_t ReadInt32() { return Read<std::int32_t>(); }
  std::int64_t ReadInt64() { return Read<std::int64_t>(); }
  std::uint64_t ReadUInt64() { return Read<std::uint64_t>(); }
  float ReadSingle() { return Read<float>(); }
  double ReadDouble() { return Read<double>(); }

  // Any fixed-width number, little-endian; floats are their IEEE bits.
  template <class T>
    requires std::is_arithmetic_v<T>
  T Read() {
    if constexpr (std::is_same_v<T, bool>) {
      return ReadBool();
    } else if constexpr (std::is_floating_point_v<T>) {
      using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
      return std::bit_cast<T>(qFromLittleEndian<Bits>(Take(sizeof(T), NameOf<T>())));
    } else {
      return qFromLittleEndian<T>(Take(sizeof(T), NameOf<T>()));
    }
  }

  // The place of the next count bytes, which stay owned by the caller's span.
  const std::uint8_t* ReadBytes(std::size_t count, const char* what = "a block") { return Take(count, what); }
  // A copy of the next count bytes.
  QByteArray ReadBlock(std::size_t count, const char* what = "a block") {
    const std::uint8_t* at = ReadBytes(count, what);
    return QByteArray(reinterpret_cast<const char*>(at), qsizetype(count));
  }
  void ReadInto(void* target, std::size_t count, const char* what = "a block") {
    if (count) std::memcpy(target, ReadBytes(count, what), count);
  }
  // units UTF-16 code units, little-endian.
  QString ReadUtf16(std::size_t units) {
    // A count from the data may be large enough to wrap when doubled.
    const std::size_t bytes = units > SIZE_MAX / 2 ? SIZE_MAX : units * 2;
    const std::uint8_t* at = ReadBytes(bytes, "a UTF-16 text");
    QString text(qsizetype(units), Qt::Uninitialized);
    qFromLittleEndian<char16_t>(at, qsizetype(units), text.data());
    return text;
  }

private:
  // The place of count bytes at the position, which moves past them; when fewer remain it
  // raises and the position stays.
  const std::uint8_t* Take(std::size_t count, const char* what) {
    if (count > FSize - Pos) throw EShortRead(what, Pos, count, FSize - Pos);
    const std::uint8_t* at = Data + Pos;
    Pos += count;
    return at;
  }

  template <class T> static constexpr const char* NameOf() {
    if constexpr (std::is_floating_point_v<T>) return sizeof(T) == 4 ? "a single" : "a double";
    else if constexpr (sizeof(T) == 1) return "a byte";
    else if constexpr (sizeof(T) == 2) return "a 16-bit integer";
    else if constexpr (sizeof(T) == 4) return "a 32-bit integer";
    else return "a 64-bit integer";
  }

  const std::uint8_t* Data = nullptr;
  std::size_t FSize = 0;
  std::size_t Pos = 0;
};

// Reads exactly count bytes at the stream's position into data. The count is checked against
// what is left of the stream (its size less its position) before anything is read; a count
// below zero, a stream too short or a failed read raises EShortRead naming what.
void ReadStreamExactly(QIODevice& stream, char* data, qint64 count, const char* what = "a block");
// The same into a new array, allocated only once the count is known to fit the stream.
QByteArray ReadStreamBlock(QIODevice& stream, qint64 count, const char* what = "a block");

} // namespace qx
