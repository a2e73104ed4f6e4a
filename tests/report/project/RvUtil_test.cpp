/*
 * Checks the binary stream helper, the ten-byte float conversion and the text routines against
 * exact bytes and values. The stream tests mostly write through one MemoryHelper, compare the
 * bytes, then read them back through a second one opened on the same data. Blocks may nest, and
 * finishing one closes the innermost open block. The block codecs are global hooks, which one test
 * replaces and puts back.
 */
#include "report/project/RvUtil.h"

#include "report/project/RvDefine.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qx {
namespace {

// A memory stream with a helper over it.
struct MemoryHelper {
  MemoryHelper() { Buffer.open(QIODevice::ReadWrite); }
  // QBuffer ignores setData while it is open, so the data goes in before open.
  explicit MemoryHelper(const QByteArray& data) {
    Buffer.setData(data);
    Buffer.open(QIODevice::ReadOnly);
  }
  QByteArray Hex() const { return Buffer.data().toHex(' '); }
  QBuffer Buffer;
  // Must stay below Buffer: members are initialised in declaration order and the helper is built
  // from the buffer. The buffer is opened only afterwards, in the constructor body.
  TStreamHelper Helper{Buffer};
};

TEST(RvUtil, IndexFormTakesOneToFourBytes) {
  // The values sit on both sides of each change of length. The leading bits of the first byte give
  // the length and the rest is the value, high byte first: 128 is 80 80 and 16384 is c0 40 00.
  // That leaves 7, 14, 21 or 29 bits for the value.
  const struct {
    int Value;
    const char* Hex;
  } cases[] = {{0, "00"},          {127, "7f"},          {128, "80 80"},          {16383, "bf ff"},
               {16384, "c0 40 00"}, {2097151, "df ff ff"}, {2097152, "e0 20 00 00"}, {MaxIndexValue, "ff ff ff ff"}};
  for (const auto& c : cases) {
    MemoryHelper out;
    out.Helper.WriteIndex(c.Value);
    EXPECT_EQ(out.Hex(), c.Hex) << c.Value;
    MemoryHelper in(out.Buffer.data());
    EXPECT_EQ(in.Helper.ReadIndex(), c.Value);
    // Shows that the reader took exactly the bytes the writer produced.
    EXPECT_TRUE(in.Helper.Empty());
  }
  MemoryHelper out;
  EXPECT_THROW(out.Helper.WriteIndex(MaxIndexValue + 1), EDuzoException);
}

TEST(RvUtil, StringsKeepAUnicodeCopyOnlyWhenTheCodePageLosesCharacters) {
  // A plain string is its length in index form followed by one byte per character. The last row
  // has the marker where the length would stand, later the character as UTF-16 with the low byte
  // first (a9 03), and at the end the plain copy with its own length, 01 3f.
  const struct {
    QString Text;
    const char* Hex; // the start of what is written
  } cases[] = {
      {QString(), "00"},
      {QStringLiteral("Report1"), "07 52 65 70 6f 72 74 31"},
      {QStringLiteral("Caf\u00e9 \u20ac"), "06 43 61 66 e9 20 80"},     // all in Windows-1252
      {QStringLiteral("\u03a9"), "bf ed 84 b0 02 a9 03 01 3f"},        // Unicode copy, then "?"
  };
  for (const auto& c : cases) {
    MemoryHelper out;
    out.Helper.WriteString(c.Text);
    EXPECT_EQ(out.Hex(), c.Hex) << c.Text.toStdString();
    MemoryHelper in(out.Buffer.data());
    EXPECT_EQ(in.Helper.ReadString(), c.Text);
    EXPECT_TRUE(in.Helper.Empty());
  }
  // A plain copy as long as the marker is written with its Unicode copy in front, so it
  // reads back instead of being taken for the marker.
  const QString marker(UnicodeStringMarker, QLatin1Char('x'));
  MemoryHelper out;
  out.Helper.WriteString(marker);
  MemoryHelper in(out.Buffer.data());
  EXPECT_EQ(in.Helper.ReadString(), marker);
}

TEST(RvUtil, NumbersAreLittleEndianAndShortReadsRaise) {
  // The four values take 2, 4, 8 and 1 bytes, low byte first: -2 is fe ff and 1.0 ends in f0 3f.
  // After these 15 bytes the stream is used up, so one more read raises.
  MemoryHelper out;
  out.Helper.Write(std::int16_t(-2));
  out.Helper.Write(std::int32_t(0x01020304));
  out.Helper.Write(1.0);
  out.Helper.Write(true);
  EXPECT_EQ(out.Hex(), "fe ff 04 03 02 01 00 00 00 00 00 00 f0 3f 01");
  MemoryHelper in(out.Buffer.data());
  EXPECT_EQ(in.Helper.Read<std::int16_t>(), -2);
  EXPECT_EQ(in.Helper.Read<std::int32_t>(), 0x01020304);
  EXPECT_EQ(in.Helper.Read<double>(), 1.0);
  EXPECT_TRUE(in.Helper.Read<bool>());
  EXPECT_THROW(in.Helper.Read<std::int32_t>(), EInOutError);
  // A length beyond the stream raises before anything is allocated.
  MemoryHelper huge(QByteArray::fromHex("ff ff ff ff"));
  EXPECT_THROW(huge.Helper.ReadString(), EInOutError);
  // A stored block that claims 2147483647 bytes and has one.
  MemoryHelper block(QByteArray::fromHex("00 ff ff ff 7f 01"));
  EXPECT_THROW(block.Helper.StartReadBlock(), EInOutError);
}

TEST(RvUtil, BlocksNestAndRoundTripStoredAndCompressed) {
  for (const std::uint8_t method : {std::uint8_t(0), std::uint8_t(2)}) {
    MemoryHelper out;
    out.Helper.CompressMethod = method;
    out.Helper.StartWriteBlock();
    out.Helper.WriteString(QStringLiteral("outer"));
    out.Helper.StartWriteBlock();
    out.Helper.Write(std::int32_t(42));
    out.Helper.FinishWriteBlock();
    out.Helper.FinishWriteBlock();
    out.Helper.WriteByte(7);
    if (method == 0) {
      // A block is a method byte, a four-byte length and the payload. The outer length 0f is 15: 6
      // bytes for the string plus 9 for the inner block, which has 5 bytes of header and 4 of
      // data. The final 07 lies outside both.
      EXPECT_EQ(out.Hex(), "00 0f 00 00 00 05 6f 75 74 65 72 00 04 00 00 00 2a 00 00 00 07");
    }

    MemoryHelper in(out.Buffer.data());
    in.Helper.StartReadBlock();
    EXPECT_EQ(in.Helper.ReadString(), "outer");
    in.Helper.StartReadBlock();
    EXPECT_EQ(in.Helper.Read<std::int32_t>(), 42);
    // Empty speaks of the innermost open block: the stream itself still holds the 7.
    EXPECT_TRUE(in.Helper.Empty());
    in.Helper.FinishReadBlock();
    in.Helper.FinishReadBlock();
    EXPECT_EQ(in.Helper.ReadByte(), 7);

    MemoryHelper skip(out.Buffer.data());
    // Skipping passes over the outer block with the nested one inside it and stops at the 7.
    skip.Helper.SkipBlock();
    EXPECT_EQ(skip.Helper.ReadByte(), 7);
  }
  // The method byte is refused even though the block has no payload.
  MemoryHelper unknown(QByteArray::fromHex("05 00 00 00 00"));
  try {
    unknown.Helper.StartReadBlock();
    FAIL() << "no error";
  } catch (const EDuzoException& e) {
    EXPECT_EQ(e.message(), "Unknown compression method 5");
  }
}

// A codec that records the methods it is asked for and copies the payload.
std::vector<int> CodecCalls;
// Serves both directions, since undoing a plain copy is again a plain copy.
void RecordingCodec(int method, QIODevice& source, QIODevice& dest) {
  CodecCalls.push_back(method);
  dest.write(source.readAll());
}

TEST(RvUtil, BlocksGoThroughTheCodecHooks) {
  // The hooks are global and other tests need the real codecs, so both are kept here and restored
  // at the end.
  const TBlockCodecProc compress = CompressBlockHook;
  const TBlockCodecProc decompress = DecompressBlockHook;
  CompressBlockHook = RecordingCodec;
  DecompressBlockHook = RecordingCodec;
  MemoryHelper out;
  out.Helper.CompressMethod = 7;
  out.Helper.StartWriteBlock();
  out.Helper.WriteByte(9);
  out.Helper.FinishWriteBlock();
  MemoryHelper in(out.Buffer.data());
  in.Helper.StartReadBlock();
  EXPECT_EQ(in.Helper.ReadByte(), 9);
  // One call for writing and one for reading. The reading helper was never told the method, so its
  // 7 comes from the stream.
  EXPECT_EQ(CodecCalls, (std::vector<int>{7, 7}));

  // Without a codec even a stored block cannot be written.
  CompressBlockHook = nullptr;
  MemoryHelper none;
  none.Helper.StartWriteBlock();
  // Starting a block needs no codec; the payload goes through it when the block is finished.
  EXPECT_THROW(none.Helper.FinishWriteBlock(), EDuzoException);
  CompressBlockHook = compress;
  DecompressBlockHook = decompress;
}

TEST(RvUtil, TenByteFloatsConvertExactlyAndRoundToEven) {
  // Eight bytes hold the significand with its leading 1 stored, then two hold the sign and the
  // exponent biased by 16383, all low byte first. 8.5 is 1.0625 times 2^3, hence 88 as the top
  // significand byte and 4002 hex as the exponent.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(DoubleToExtended(8.5).data()), 10).toHex(' '),
            "00 00 00 00 00 00 00 88 02 40");
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(DoubleToExtended(1.0).data()), 10).toHex(' '),
            "00 00 00 00 00 00 00 80 ff 3f");
  const double inf = std::numeric_limits<double>::infinity();
  for (const double v : {0.0, -0.0, 1.0, -8.5, 0.1, 1e308, std::numeric_limits<double>::denorm_min(),
                         std::numeric_limits<double>::min() / 3, inf, -inf}) {
    const double back = ExtendedToDouble(DoubleToExtended(v));
    EXPECT_EQ(back, v);
    // Zero and negative zero compare equal, so the sign needs its own check.
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
  EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(std::nan("")))));

  // 1 + 2^-53 exactly between 1 and the next double: ties to even gives 1; a hair more
  // rounds up.
  TExtendedBytes tie = DoubleToExtended(1.0);
  tie[1] = 0x04; // significand bit 10: 2^-53
  EXPECT_EQ(ExtendedToDouble(tie), 1.0);
  // Adds 2^-63, the lowest bit of the significand, which breaks the tie.
  tie[0] = 0x01;
  EXPECT_EQ(ExtendedToDouble(tie), std::nextafter(1.0, 2.0));
  // Beyond the double range: an infinity; far below: zero.
  TExtendedBytes big = DoubleToExtended(1.0);
  // Exponent 43ff hex is 1024 above the bias, and 2^1024 is just past the largest double.
  big[8] = 0xFF;
  big[9] = 0x43;
  EXPECT_EQ(ExtendedToDouble(big), inf);
  TExtendedBytes tiny = DoubleToExtended(-1.0);
  // Exponent 3000 hex with the sign bit set makes -2^-4095, far below the smallest denormal,
  // 2^-1074. The zero that results keeps the sign.
  tiny[8] = 0x00;
  tiny[9] = 0x80 | 0x30;
  EXPECT_EQ(ExtendedToDouble(tiny), 0.0);
  EXPECT_TRUE(std::signbit(ExtendedToDouble(tiny)));
  // Half the smallest denormal ties to zero; a little more rounds to the smallest denormal.
  const double half = ExtendedToDouble([] {
    TExtendedBytes b = DoubleToExtended(std::numeric_limits<double>::denorm_min());
    // One less in the exponent halves the value to 2^-1075. The low byte is above zero here, so
    // nothing has to be borrowed from byte 9.
    b[8] = std::uint8_t(b[8] - 1);
    return b;
  }());
  EXPECT_EQ(half, 0.0);
}

TEST(RvUtil, TextRoutines) {
  QString source = QStringLiteral("<a|b> x | y | z");
  QChar delimiter;
  // The delimiter inside angle brackets does not split. The token and the remainder both lose the
  // spaces around the delimiter.
  EXPECT_EQ(SplitNextToken(source, QStringLiteral("|"), delimiter), "<a|b> x");
  EXPECT_EQ(delimiter, QLatin1Char('|'));
  EXPECT_EQ(source, "y | z");
  source = QStringLiteral(" last ");
  EXPECT_EQ(SplitNextToken(source, QStringLiteral("|"), delimiter), "last");
  EXPECT_TRUE(source.isEmpty());
  // With no delimiter left, the whole source becomes the token and the delimiter is reported as 0.
  EXPECT_EQ(delimiter, QChar(0));

  EXPECT_EQ(AngleQuoteName(QStringLiteral("Data View1")), "<Data View1>");
  EXPECT_EQ(AngleQuoteName(QStringLiteral("DataView_1")), "DataView_1");
  EXPECT_EQ(AngleQuoteName(QStringLiteral("<x y>")), "<x y>");
  // Brackets go wherever they stand, not just as a pair around the text.
  EXPECT_EQ(StripAngleBrackets(QStringLiteral("a>b<c>d")), "a>bcd");

  QString quoted = QStringLiteral("'it''s' + rest");
  EXPECT_EQ(ReadQuotedLiteral(quoted, QLatin1Char('\'')), "it's");
  // The space after the closing quote is consumed along with the literal.
  EXPECT_EQ(quoted, "+ rest");

  EXPECT_EQ(FloatToStrTrim(2.5, 3), "2.5");
  EXPECT_EQ(FloatToStrTrim(3, 2), "3");
  // Only zeros of the fraction are trimmed; the last zero of 120 belongs to the whole part.
  EXPECT_EQ(FloatToStrTrim(120, 0), "120");

  EXPECT_EQ(TickListPos(QStringLiteral("B"), QStringLiteral("`A`B`")), 3);
  // The list lookup respects case, unlike the locale comparison below.
  EXPECT_FALSE(InTickList(QStringLiteral("b"), QStringLiteral("`A`B`")));
  EXPECT_TRUE(SameTextLocale(QStringLiteral("abc"), QStringLiteral("ABC")));
  EXPECT_FALSE(SameTextLocale(QString(), QStringLiteral(" ")));
}

} // namespace
} // namespace qx
