/*
 * Reads and writes the binary primitives of project files and supplies the conversions and text
 * routines that go with them. The stream helper sends its input and output to the top of a stack.
 * Starting a block pushes a memory stream, and finishing a written block pops it and encodes it
 * through the compression hook onto the stream below, behind a method byte and a length. Starting
 * to read a block reverses this, so starts and finishes must pair up and nest. The remaining
 * functions keep no state and handle ten-byte floats, delimited text, rectangles and number text.
 */
#include "report/project/RvUtil.h"

#include "report/engine/composer/RpDefine.h"
#include "report/project/RvCmHuff.h"
#include "report/project/RvDefine.h"

#include "platform/sys/Win1252.h"

#include <QBuffer>
#include <QLocale>

namespace qx {

namespace {

[[noreturn]] void EndsEarly() {
  throw EInOutError(Trans(QStringLiteral("The file ends early: it is damaged or incomplete.")));
}

std::unique_ptr<QBuffer> NewMemoryStream() {
  auto buffer = std::make_unique<QBuffer>();
  buffer->open(QIODevice::ReadWrite);
  return buffer;
}

[[noreturn]] void UnknownMethod(int method) {
  RaiseProjectError(
      Trans(QStringLiteral("Unknown compression method %s")).replace(QStringLiteral("%s"), QString::number(method)));
}

void CheckMethod(int method) {
  if (method != 0 && method != 2) UnknownMethod(method);
}

void RunBlockCodec(TBlockCodecProc codec, int method, QIODevice& source, QIODevice& dest) {
  if (!codec) UnknownMethod(method);
  codec(method, source, dest);
}

} // namespace

TStreamHelper::TStreamHelper(QIODevice& stream) : Bottom(&stream), FStream(&stream) {}

TStreamHelper::~TStreamHelper() = default;

void TStreamHelper::PushStream(std::unique_ptr<QIODevice> stream) {
  // The raw pointer is taken before the move, which leaves the parameter null; the device itself
  // stays where it is.
  FStream = stream.get();
  StreamStack.push_back(std::move(stream));
}

std::unique_ptr<QIODevice> TStreamHelper::PopStream() {
  // Null tells the two finish methods that no block is open, which they turn into an error.
  if (StreamStack.empty()) return nullptr;
  std::unique_ptr<QIODevice> top = std::move(StreamStack.back());
  StreamStack.pop_back();
  if (!StreamStack.empty()) FStream = StreamStack.back().get();
  else FStream = Bottom;
  return top;
}

// There is one saved position for the whole stack, so the same stream must be on top when it is
// restored. Without an earlier save, LastPos is -1 and Seek raises an error.
void TStreamHelper::SavePos() { LastPos = FStream->pos(); }

void TStreamHelper::RestorePos() { Seek(LastPos); }

void TStreamHelper::Seek(qint64 position) {
  // A position equal to the size is allowed: it is the end, where the next write appends.
  if (position < 0 || position > FStream->size()) EndsEarly();
  if (!FStream->seek(position))
    throw EInOutError(Trans(QStringLiteral("The file cannot be read: %1").arg(FStream->errorString())));
}

void TStreamHelper::Skip(qint64 count) {
  // The count may come straight from the file. Comparing it with what remains, before adding it to
  // the position, keeps a huge value from overflowing the sum.
  if (count < 0 || count > Remaining()) EndsEarly();
  Seek(FStream->pos() + count);
}

qint64 TStreamHelper::Remaining() const { return FStream->size() - FStream->pos(); }

bool TStreamHelper::Empty() const { return Remaining() <= 0; }

void TStreamHelper::ReadExactly(char* data, qint64 count) {
  try {
    ReadStreamExactly(*FStream, data, count);
  } catch (const EShortRead&) {
    EndsEarly();
  }
}

void TStreamHelper::WriteExactly(QIODevice& stream, const char* data, qint64 count) {
  if (count > 0 && stream.write(data, count) != count)
    throw EInOutError(Trans(QStringLiteral("The file cannot be written: %1").arg(stream.errorString())));
}

void TStreamHelper::WriteBytes(const char* data, qint64 count) { WriteExactly(*FStream, data, count); }

QByteArray TStreamHelper::ReadBytes(qint64 count) {
  try {
    return ReadStreamBlock(*FStream, count);
  } catch (const EShortRead&) {
    EndsEarly();
  }
}

void TStreamHelper::WriteIndex(int value) {
  if (value < 0 || value > MaxIndexValue)
    RaiseProjectError(Trans(QStringLiteral("The value %1 cannot be stored as an index.").arg(value)));
  const auto v = std::uint32_t(value);
  // The leading bits 0, 10, 110 and 111 announce one to four bytes, leaving 7, 14, 21 and 29 bits
  // for the value. For example, 300 is 0x12C and is written as 0x81 0x2C.
  if (v < 0x80) {
    WriteByte(std::uint8_t(v));
  } else if (v < 0x4000) {
    const char bytes[] = {char(0x80 | (v >> 8)), char(v)};
    WriteBytes(bytes, 2);
  } else if (v < 0x200000) {
    const char bytes[] = {char(0xC0 | (v >> 16)), char(v >> 8), char(v)};
    WriteBytes(bytes, 3);
  } else {
    const char bytes[] = {char(0xE0 | (v >> 24)), char(v >> 16), char(v >> 8), char(v)};
    WriteBytes(bytes, 4);
  }
}

int TStreamHelper::ReadIndex() {
  const std::uint8_t first = ReadByte();
  int more = 0;
  std::uint32_t value = first;
  if ((first & 0x80) == 0) return first;
  if ((first & 0xC0) == 0x80) {
    more = 1;
    value = first & 0x3F;
  } else if ((first & 0xE0) == 0xC0) {
    more = 2;
    value = first & 0x1F;
  } else {
    more = 3;
    value = first & 0x1F;
  }
  // Continuing the example, 0x81 leaves value 1 and one byte to read, and (1 << 8) | 0x2C gives
  // 300. At most 29 bits are gathered, so the result is never negative.
  for (int i = 0; i < more; ++i) value = (value << 8) | ReadByte();
  return int(value);
}

void TStreamHelper::WriteString(const QString& text) {
  const QByteArray ansi = ToWin1252(text);
  // A plain copy exactly as long as the marker would read as the marker, so such a text
  // always gets its Unicode copy in front.
  // Most texts come back unchanged from the code page, which needs no locale comparison.
  const QString plain = FromWin1252(ansi);
  if ((plain != text && !SameTextLocale(plain, text)) || ansi.size() == UnicodeStringMarker) {
    WriteIndex(UnicodeStringMarker);
    WriteIndex(1200);
    // The length counts bytes, two for each UTF-16 unit: a text of three units stores 6.
    WriteIndex(int(text.size() * 2));
    for (const QChar c : text) Write(std::uint16_t(c.unicode()));
  }
  WriteIndex(int(ansi.size()));
  WriteBytes(ansi);
}

QString TStreamHelper::ReadString() {
  const int length = ReadIndex();
  if (length != UnicodeStringMarker) return FromWin1252(ReadBytes(length));
  const int codePage = ReadIndex();
  const QByteArray bytes = ReadBytes(ReadIndex());
  QString text;
  if (codePage == 1200) {
    // An odd last byte is dropped by the division, so the loop never reads past the end of bytes.
    text.resize(bytes.size() / 2);
    for (qsizetype i = 0; i < text.size(); ++i)
      text[i] = QChar(char16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8)));
  } else if (codePage == 65001) {
    text = QString::fromUtf8(bytes);
  } else {
    text = FromWin1252(bytes);
  }
  // The Windows-1252 copy that follows is not needed, but it must be passed over so that the
  // stream stands at the next value.
  Skip(ReadIndex());
  return text;
}

void TStreamHelper::StartWriteBlock() { PushStream(NewMemoryStream()); }

void TStreamHelper::FinishWriteBlock() {
  // The block is popped first so that the header and payload go to the stream below it. The local
  // pointer keeps its contents alive until they are encoded.
  std::unique_ptr<QIODevice> block = PopStream();
  if (!block) RaiseProjectError(Trans(QStringLiteral("A block was finished that was never started.")));
  WriteByte(CompressMethod);
  const qint64 lengthPos = FStream->pos();
  // The encoded length is known only once the codec has run, so a zero holds its place and is
  // overwritten later. With lengthPos 1 and end 15, the payload is 15 - 1 - 4 = 10 bytes.
  Write(std::int32_t(0));
  // Writing left the block at its end, and the codec copies from the current position, so without
  // the rewind the payload would be empty.
  if (!block->seek(0)) EndsEarly();
  RunBlockCodec(CompressBlockHook, CompressMethod, *block, *FStream);
  const qint64 end = FStream->pos();
  const qint64 length = end - lengthPos - 4;
  if (length > INT32_MAX) RaiseProjectError(Trans(QStringLiteral("The block is too large to be stored.")));
  Seek(lengthPos);
  Write(std::int32_t(length));
  // Patching the length moved the position back; later writes would overwrite the payload if it
  // were not returned to the end.
  Seek(end);
}

void TStreamHelper::StartReadBlock() {
  const std::uint8_t method = ReadByte();
  const std::int32_t length = Read<std::int32_t>();
  auto copy = NewMemoryStream();
  // Taking the whole payload at once confines the decoder to this block and leaves the outer
  // stream just behind it. FinishReadBlock can therefore simply pop, even when the block was read
  // only in part.
  WriteExactly(*copy, ReadBytes(length).constData(), length);
  copy->seek(0);
  if (method == 0) {
    PushStream(std::move(copy));
    return;
  }
  auto decoded = NewMemoryStream();
  RunBlockCodec(DecompressBlockHook, method, *copy, *decoded);
  decoded->seek(0);
  PushStream(std::move(decoded));
}

void TStreamHelper::FinishReadBlock() {
  if (!PopStream()) RaiseProjectError(Trans(QStringLiteral("A block was finished that was never started.")));
}

void TStreamHelper::SkipBlock() {
  ReadIndex();
  Skip(Read<std::int32_t>());
}

void TStreamHelper::SaveBlock(QIODevice& source) {
  if (!source.seek(0)) EndsEarly();
  const QByteArray bytes = source.readAll();
  if (bytes.size() != source.size()) EndsEarly();
  // No header is added, so bytes that LoadBlock copied out, header included, go back as a complete
  // block.
  WriteBytes(bytes);
}

void TStreamHelper::LoadBlock(QIODevice& dest) {
  const std::uint8_t method = ReadByte();
  const std::int32_t length = Read<std::int32_t>();
  const QByteArray payload = ReadBytes(length);
  // The five header bytes are rebuilt in the order they were read, with the length little-endian:
  // method 2 and length 300 give 02 2C 01 00 00. The payload was read beforehand, so a short
  // source leaves dest untouched.
  char header[5] = {char(method)};
  const auto len = std::uint32_t(length);
  for (int i = 0; i < 4; ++i) header[1 + i] = char(len >> (8 * i));
  WriteExactly(dest, header, 5);
  WriteExactly(dest, payload.constData(), payload.size());
}

namespace {

void CopyRest(QIODevice& source, QIODevice& dest) {
  const QByteArray bytes = source.readAll();
  if (dest.write(bytes) != bytes.size())
    throw EInOutError(Trans(QStringLiteral("The file cannot be written: %1").arg(dest.errorString())));
}

} // namespace

// Function addresses are constant initialisers, so both hooks are set before any dynamic
// initialisation runs.
TBlockCodecProc CompressBlockHook = CompressBlockStream;
TBlockCodecProc DecompressBlockHook = DecompressBlockStream;

void CompressBlockStream(int method, QIODevice& source, QIODevice& dest) {
  CheckMethod(method);
  if (method == 0) CopyRest(source, dest);
  else LzwEncode(source, dest);
}

void DecompressBlockStream(int method, QIODevice& source, QIODevice& dest) {
  CheckMethod(method);
  if (method == 0) CopyRest(source, dest);
  else LzwDecode(source, dest);
}

TExtendedBytes DoubleToExtended(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint16_t sign = (bits >> 63) ? 0x8000 : 0;
  const int exponent = int((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
  // Starting from the sign alone covers zero, which enters none of the branches below, so a
  // negative zero keeps its sign.
  std::uint16_t top = sign;
  std::uint64_t significand = 0;
  if (exponent == 0x7FF) {
    top |= 0x7FFF;
    significand = (std::uint64_t(1) << 63) | (fraction << 11);
    if (fraction != 0) significand |= std::uint64_t(1) << 62; // a quiet NaN stays quiet
  } else if (exponent != 0) {
    top |= std::uint16_t(exponent - 1023 + 16383);
    // The integer bit that a double implies is written out as bit 63, and the 52 fraction bits
    // move up directly below it. For 1.0 the significand is 1 << 63 and top is 0x3FFF.
    significand = (std::uint64_t(1) << 63) | (fraction << 11);
  } else if (fraction != 0) {
    // A denormal double is a normal extended value.
    const int highest = 63 - std::countl_zero(fraction);
    // The fraction counts units of 2^-1074, so its highest set bit gives the exponent. The
    // smallest denormal has fraction 1 and highest 0, giving a biased exponent of 15309.
    top |= std::uint16_t(highest - 1074 + 16383);
    significand = fraction << (63 - highest);
  }
  TExtendedBytes out{};
  for (int i = 0; i < 8; ++i) out[i] = std::uint8_t(significand >> (8 * i));
  out[8] = std::uint8_t(top);
  out[9] = std::uint8_t(top >> 8);
  return out;
}

namespace {

// m shifted right by count bits, rounded to nearest with ties to even.
std::uint64_t ShiftRounded(std::uint64_t m, int count) {
  if (count <= 0) return m;
  // Beyond 64 places the value is less than half a unit, so it rounds to zero. A count of exactly
  // 64 is handled apart below because shifting a 64-bit integer by 64 is undefined.
  if (count > 64) return 0;
  const std::uint64_t kept = count == 64 ? 0 : m >> count;
  const std::uint64_t rest = count == 64 ? m : m & ((std::uint64_t(1) << count) - 1);
  const std::uint64_t half = std::uint64_t(1) << (count - 1);
  // On a tie, an odd result goes up and an even one stays: 6 shifted by 2 is 1.5 and becomes 2,
  // while 10 shifted by 2 is 2.5 and also becomes 2.
  if (rest > half || (rest == half && (kept & 1))) return kept + 1;
  return kept;
}

} // namespace

double ExtendedToDouble(const TExtendedBytes& bytes) {
  std::uint64_t significand = 0;
  for (int i = 0; i < 8; ++i) significand |= std::uint64_t(bytes[i]) << (8 * i);
  const int top = bytes[8] | (bytes[9] << 8);
  const std::uint64_t sign = (top & 0x8000) ? std::uint64_t(1) << 63 : 0;
  const int exponent = top & 0x7FFF;
  const std::uint64_t infinity = std::uint64_t(0x7FF) << 52;
  if (exponent == 0x7FFF) {
    const std::uint64_t fraction = significand & ~(std::uint64_t(1) << 63);
    if (fraction == 0) return std::bit_cast<double>(sign | infinity);
    // Bit 51 is set because the shift may discard all the payload bits, and a NaN with an empty
    // fraction would turn into an infinity.
    return std::bit_cast<double>(sign | infinity | (std::uint64_t(1) << 51) | (fraction >> 11));
  }
  if (significand == 0) return std::bit_cast<double>(sign);
  // value = 1.f * 2^unbiased after moving the highest set bit to bit 63.
  const int shift = std::countl_zero(significand);
  const std::uint64_t m = significand << shift;
  // A stored exponent of 0 has the same scale as 1. Subtracting the shift makes up for the leading
  // zeros just removed from the significand.
  const int unbiased = (exponent == 0 ? 1 : exponent) - 16383 - shift;
  if (unbiased > 1023) return std::bit_cast<double>(sign | infinity);
  if (unbiased >= -1022) {
    std::uint64_t q = ShiftRounded(m, 11); // 53 bits with the integer bit
    int e = unbiased;
    // Rounding 53 one-bits up carries into a 54th bit. Halving q and raising the exponent keeps
    // the value, but may push it past the largest double, hence the second range check.
    if (q == (std::uint64_t(1) << 53)) {
      q >>= 1;
      ++e;
      if (e > 1023) return std::bit_cast<double>(sign | infinity);
    }
    return std::bit_cast<double>(sign | (std::uint64_t(e + 1023) << 52) | (q & ((std::uint64_t(1) << 52) - 1)));
  }
  // A denormal double: q units of 2^-1074; rounding up may reach the smallest normal,
  // whose bit pattern follows on naturally.
  return std::bit_cast<double>(sign | ShiftRounded(m, 63 - (unbiased + 1074)));
}

bool SameTextLocale(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  return CompareTextIgnoreCase(a, b) == 0;
}

int TickListPos(const QString& item, const QString& list) {
  // The backquotes around the item make it match whole entries only, so A is not found inside
  // `AB`. A failed search returns -1, which becomes 0; B in `A`B` is found at index 2 and gives 3.
  return int(list.indexOf(QLatin1Char('`') + item + QLatin1Char('`'), 0, Qt::CaseSensitive)) + 1;
}

bool InTickList(const QString& item, const QString& list) { return TickListPos(item, list) != 0; }

QString SplitNextToken(QString& source, const QString& delimiters, QChar& delimiter) {
  bool inAngle = false;
  for (qsizetype i = 0; i < source.size(); ++i) {
    const QChar c = source[i];
    if (inAngle) {
      if (c == QLatin1Char('>')) inAngle = false;
      continue;
    }
    // This test comes before the delimiter test, so a comma inside brackets does not split:
    // "<a,b>, c" yields "<a,b>" and leaves "c". An unclosed "<" shields the rest of the text,
    // which then becomes one token.
    if (c == QLatin1Char('<')) {
      inAngle = true;
    } else if (delimiters.contains(c)) {
      const QString token = source.left(i).trimmed();
      delimiter = c;
      source = source.mid(i + 1).trimmed();
      return token;
    }
  }
  const QString token = source.trimmed();
  source.clear();
  // The null delimiter tells the end of the text from a trailing delimiter, since both leave
  // source empty.
  delimiter = QChar(0);
  return token;
}

QString StripAngleBrackets(const QString& s) {
  QString out;
  bool open = false;
  for (const QChar c : s) {
    // Brackets are not counted as nested: in "<a<b>>" the first ">" closes both opening ones and
    // the second stays, giving "ab>".
    if (c == QLatin1Char('<')) {
      open = true;
    } else if (c == QLatin1Char('>') && open) {
      open = false;
    } else {
      out += c;
    }
  }
  return out;
}

QString AngleQuoteName(const QString& s) {
  if (s.startsWith(QLatin1Char('<'))) return s;
  const bool plain = std::all_of(s.begin(), s.end(), [](QChar c) {
    const auto low = char(c.unicode() & 0xFF);
    return (low >= '0' && low <= '9') || (low >= 'A' && low <= 'Z') || (low >= 'a' && low <= 'z') || low == '_';
  });
  return plain ? s : QLatin1Char('<') + s + QLatin1Char('>');
}

QString ReadQuotedLiteral(QString& source, QChar quote) {
  if (!source.startsWith(quote)) return {};
  QString value;
  qsizetype i = 1;
  while (i < source.size()) {
    if (source[i] == quote) {
      // Two quotes in a row add one to the value and continue; a single one ends the literal. If
      // no closing quote comes, the literal runs to the end and source becomes empty.
      if (i + 1 < source.size() && source[i + 1] == quote) {
        value += quote;
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    value += source[i++];
  }
  source = source.mid(i).trimmed();
  return value;
}

QString FloatToStrTrim(double value, int digits) {
  QString text = QString::number(value, 'f', digits);
  // Without this test, zero decimals would turn "100" into "1". With two decimals, 2.5 passes from
  // "2.50" to "2.5" and 3 from "3.00" to "3".
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  return text;
}

bool DuzoRectContains(const TDuzoRect& rect, const TDuzoPoint& point) {
  // The edges belong to the rectangle, and a point less than FloatTolerance outside still counts
  // as inside.
  return FloatLessOrEqual(rect.Left, point.X) && FloatLessOrEqual(point.X, rect.Right) &&
         FloatLessOrEqual(rect.Top, point.Y) && FloatLessOrEqual(point.Y, rect.Bottom);
}

bool IntersectDuzoRect(TDuzoRect& result, const TDuzoRect& a, const TDuzoRect& b) {
  // The result is written even when the function returns false. It is built as a temporary first,
  // so result may be the same object as a or b. Rectangles that merely touch give a zero width or
  // height and count as intersecting.
  result = {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  return FloatLessOrEqual(result.Left, result.Right) && FloatLessOrEqual(result.Top, result.Bottom);
}

QString ExtractNumericText(const QString& s) {
  const QString separator = QLocale::system().decimalPoint();
  QString out;
  bool digitSeen = false;
  bool separatorSeen = false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c.isDigit()) {
      out += c;
      digitSeen = true;
    } else if (!separatorSeen && s.mid(i, separator.size()) == separator) {
      out += separator;
      separatorSeen = true;
      // The separator may be longer than one character; the loop's own increment accounts for the
      // last of them.
      i += separator.size() - 1;
    } else if (c == QLatin1Char('-') && !digitSeen && !out.startsWith(QLatin1Char('-'))) {
      // The sign goes to the front even if a separator came first. With "." as the separator,
      // "a-1.2.3" gives "-1.23".
      out.prepend(c);
    }
  }
  return out;
}

QString PrintableText(const QString& text, bool keepLineBreaks) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c.isPrint() || (keepLineBreaks && (c == QLatin1Char('\r') || c == QLatin1Char('\n')))) {
      out += c;
      continue;
    }
    const bool byte = c.unicode() <= 0xFF;
    out += (byte ? QLatin1String("\\x") : QLatin1String("\\u")) +
           QString::number(c.unicode(), 16).toUpper().rightJustified(byte ? 2 : 4, QLatin1Char('0'));
  }
  return out;
}

double StrToFloatDefault(const QString& s, double fallback) {
  QString text = s;
  const QString separator = QLocale::system().decimalPoint();
  if (separator != QLatin1String(".")) {
    const qsizetype at = text.indexOf(separator);
    if (at >= 0) text.replace(at, separator.size(), QLatin1Char('.'));
  }
  bool ok = false;
  // Once the separator has been replaced, the C locale reads the text the same way whatever the
  // user's settings. Where the separator is a comma, both "1,5" and "1.5" give 1.5.
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  return ok ? value : fallback;
}

} // namespace qx
