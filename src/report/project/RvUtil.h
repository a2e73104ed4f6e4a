#pragma once
// The stream primitives of project files and compiled modules (TStreamHelper), the block
// codec hooks, the ten-byte float form and the library's small shared routines.

#include "platform/sys/ByteReader.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

class QIODevice;

namespace qx {

// A length in project units; the project's units factor converts it to inches.
using TDuzoUnits = double;

struct TDuzoRect {
  TDuzoUnits Left = 0;
  TDuzoUnits Top = 0;
  TDuzoUnits Right = 0;
  TDuzoUnits Bottom = 0;
};

struct TDuzoPoint {
  TDuzoUnits X = 0;
  TDuzoUnits Y = 0;
};

// The block method written from now on by a new stream helper: stored.
constexpr std::uint8_t DefaultCompressMethod = 0;
// The marker that announces the Unicode copy of a string.
constexpr int UnicodeStringMarker = 16365;
// The largest value the index form holds.
constexpr int MaxIndexValue = 536870911;

// Reads and writes the primitives over a stack of streams: the caller's stream at the
// bottom, the memory streams of open blocks above it. Every read checks that the bytes it
// needs are there, and every length read from the stream is checked against what is left
// before anything is allocated; a short read raises EInOutError.
class TStreamHelper {
public:
  // The stream must be open and able to seek; it is never freed here.
  explicit TStreamHelper(QIODevice& stream);
  ~TStreamHelper();
  TStreamHelper(const TStreamHelper&) = delete;
  TStreamHelper& operator=(const TStreamHelper&) = delete;

  // The stream all reads and writes go to: the top of the stack.
  QIODevice& Stream() const { return *FStream; }
  void PushStream(std::unique_ptr<QIODevice> stream);
  // The top stream, removed; the caller's own stream is never popped.
  std::unique_ptr<QIODevice> PopStream();

  void SavePos();
  void RestorePos();

  void WriteByte(std::uint8_t value) { Write(value); }
  std::uint8_t ReadByte() { return Read<std::uint8_t>(); }
  // The index form: 1 to 4 bytes big-endian, the length in the top bits of the first.
  void WriteIndex(int value);
  int ReadIndex();

  void WriteBytes(const char* data, qint64 count);
  void WriteBytes(const QByteArray& data) { WriteBytes(data.constData(), data.size()); }
  QByteArray ReadBytes(qint64 count);

  // Fixed-width numbers, little-endian (bool, 1-, 2-, 4- and 8-byte integers, float, double).
  template <class T>
    requires std::is_arithmetic_v<T>
  void Write(T value);
  template <class T>
    requires std::is_arithmetic_v<T>
  T Read();

  // The string form: the Windows-1252 copy, preceded by a UTF-16 copy when the text does
  // not survive that code page.
  void WriteString(const QString& text);
  QString ReadString();

  void StartWriteBlock();
  void FinishWriteBlock();
  void StartReadBlock();
  void FinishReadBlock();
  void SkipBlock();
  // Copies the whole of source onto the stream.
  void SaveBlock(QIODevice& source);
  // Reads a block header and copies header and payload, still encoded, onto dest.
  void LoadBlock(QIODevice& dest);

  // The position is at or beyond the end of the stream.
  bool Empty() const;
  qint64 Remaining() const;

  std::uint8_t CompressMethod = DefaultCompressMethod;
  // When set, a component of an unregistered class ends the read with an error instead of
  // being skipped after a message box, and so do a value an enumeration or a set does not
  // know and a property its object's class does not have, instead of being passed over.
  bool RejectUnknown = false;

private:
  void ReadExactly(char* data, qint64 count);
  void WriteExactly(QIODevice& stream, const char* data, qint64 count);
  void Seek(qint64 position);
  // Passes over count bytes, which must be there.
  void Skip(qint64 count);

  QIODevice* Bottom; // the caller's stream
  QIODevice* FStream;
  qint64 LastPos = -1;
  std::vector<std::unique_ptr<QIODevice>> StreamStack; // the blocks' streams above the caller's
};

template <class T>
  requires std::is_arithmetic_v<T>
void TStreamHelper::Write(T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
  WriteBytes(bytes, qint64(sizeof(T)));
}

template <class T>
  requires std::is_arithmetic_v<T>
T TStreamHelper::Read() {
  char bytes[sizeof(T)];
  ReadExactly(bytes, qint64(sizeof(T)));
  return TByteReader(bytes, sizeof(T)).Read<T>();
}

// Block codec by method: 0 copies the source from its position to its end, 2 is LZW;
// any other method raises "Unknown compression method %s".
void CompressBlockStream(int method, QIODevice& source, QIODevice& dest);
void DecompressBlockStream(int method, QIODevice& source, QIODevice& dest);

// The library's two block-codec hooks, through which TStreamHelper encodes and decodes block
// payloads. They hold the two routines above from the start; a program may put another
// codec in their place. With a hook emptied, blocks of any method raise the unknown
// method error.
using TBlockCodecProc = void (*)(int method, QIODevice& source, QIODevice& dest);
extern TBlockCodecProc CompressBlockHook;
extern TBlockCodecProc DecompressBlockHook;

// The x87 ten-byte float: 64-bit significand with an explicit integer bit, then the 15-bit
// exponent (bias 16383) and the sign, little-endian. A double converts exactly; an extended
// value converts to the nearest double (ties to even), beyond the range to an infinity.
using TExtendedBytes = std::array<std::uint8_t, 10>;
TExtendedBytes DoubleToExtended(double value);
double ExtendedToDouble(const TExtendedBytes& bytes);

// Equality in the user's locale ignoring case; an empty text equals only an empty text.
bool SameTextLocale(const QString& a, const QString& b);

// Backquote lists: "`A`B`" holds A and B. The 1-based position of "`item`" in the list, 0
// when absent (case-sensitive).
int TickListPos(const QString& item, const QString& list);
bool InTickList(const QString& item, const QString& list);

// The trimmed text before the first delimiter outside "<...>"; source loses it and the
// delimiter and is trimmed. Without a delimiter the whole source, and delimiter is '\0'.
QString SplitNextToken(QString& source, const QString& delimiters, QChar& delimiter);
// The text without "<" and without each ">" that closes an open "<".
QString StripAngleBrackets(const QString& s);
// The name unchanged when it starts with "<" or holds only letters, digits and "_";
// else wrapped in "<" and ">".
QString AngleQuoteName(const QString& s);
// The quoted literal at the start of source (a doubled quote stands for one), removed from
// source; empty and source unchanged when source does not start with the quote.
QString ReadQuotedLiteral(QString& source, QChar quote);

// The text as a message may show it when it comes from a file that may be damaged: printable
// characters as they are, every other one as \xNN (or \uNNNN beyond U+00FF); line breaks
// stay when keepLineBreaks.
QString PrintableText(const QString& text, bool keepLineBreaks = false);

// Fixed-point text with the given decimals, without trailing zeros and a trailing ".".
QString FloatToStrTrim(double value, int digits);

// Comparisons within the library's float tolerance.
constexpr double FloatTolerance = 0.0001;
inline bool FloatEqual(double a, double b) { return (a > b ? a - b : b - a) <= FloatTolerance; }
inline bool FloatGreater(double a, double b) { return a - b >= FloatTolerance; }
inline bool FloatLess(double a, double b) { return b - a >= FloatTolerance; }
inline bool FloatNotEqual(double a, double b) { return !FloatEqual(a, b); }
inline bool FloatLessOrEqual(double a, double b) { return !FloatGreater(a, b); }
inline bool FloatGreaterOrEqual(double a, double b) { return !FloatLess(a, b); }

inline TDuzoRect DuzoRect(double left, double top, double right, double bottom) { return {left, top, right, bottom}; }
inline TDuzoPoint DuzoPoint(double x, double y) { return {x, y}; }
bool DuzoRectContains(const TDuzoRect& rect, const TDuzoPoint& point);
bool IntersectDuzoRect(TDuzoRect& result, const TDuzoRect& a, const TDuzoRect& b);

// The digits of the text, its first decimal separator, and a "-" met before any digit.
QString ExtractNumericText(const QString& s);
// The text as a number (the locale's separator read as "."); fallback when it is not one.
double StrToFloatDefault(const QString& s, double fallback);

} // namespace qx
