#pragma once
// Stored field types of the records.
//
// ShortString<N>: the stored form of a text of at most N characters in a record: one
// length byte and N bytes of Windows-1252 characters. Bytes past the length are kept as
// read, so a record read and written back is byte-identical.

#include "platform/sys/Win1252.h"

#include <QString>

#include <cstdint>
#include <cstring>

namespace qx {

template <int N> struct ShortString {
  static_assert(N > 0 && N < 256);
  std::uint8_t Len;
  char Data[N];

  QString Get() const { return FromWin1252(Data, Len <= N ? Len : N); }
  // Stores the first N characters of text, each as one byte ('?' for a character without a
  // Windows-1252 code); the unused bytes become zero.
  void Set(const QString& text) {
    const QByteArray bytes = ToWin1252(text).left(N);
    Len = std::uint8_t(bytes.size());
    std::memset(Data, 0, N);
    std::memcpy(Data, bytes.constData(), std::size_t(bytes.size()));
  }
  operator QString() const { return Get(); }
  // No character above a blank, as IsBlankText judges Get(), read from the bytes: each
  // Windows-1252 byte above 32 is a character above a blank.
  bool IsBlank() const {
    for (int i = 0; i < (Len <= N ? Len : N); ++i)
      if (static_cast<unsigned char>(Data[i]) > 32) return false;
    return true;
  }
  ShortString& operator=(const QString& text) {
    Set(text);
    return *this;
  }
};

// ByteBool: a stored Boolean, one byte. Any non-zero byte reads as true, so a damaged
// record never gives the program a Boolean outside true and false.
struct ByteBool {
  std::uint8_t Value;

  operator bool() const { return Value != 0; }
  ByteBool& operator=(bool b) {
    Value = b ? 1 : 0;
    return *this;
  }
};
static_assert(sizeof(ByteBool) == 1);

} // namespace qx
