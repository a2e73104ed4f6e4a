/*
 * Checks a bounds-checked reader over a byte array, and its counterparts for a QIODevice, against
 * small hand-written byte strings. A successful read moves the position on by its size, so the
 * order of calls in each test decides which bytes the next one sees. A read that does not fit
 * throws EShortRead, whose fields say what was wanted, where, how much it needed and how much was
 * left. The position must then be what it was before, which the tests check after the throw.
 */
#include "platform/sys/ByteReader.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <limits>

namespace qx {
namespace {

TEST(ByteReader, ReadsEachTypeLittleEndianAndMovesOn) {
  const QByteArray bytes = QByteArray::fromHex("7f"                   // byte
                                               "01"                   // bool
                                               "3412"                 // uint16 0x1234
                                               "feff"                 // int16 -2
                                               "78563412"             // int32 0x12345678
                                               "ffffffff"             // uint32
                                               "0100000000000080"     // int64 min + 1
                                               "0000c03f"             // single 1.5
                                               "000000000000f83f"     // double 1.5
                                               "41006901");           // UTF-16 "A", U+0169
  TByteReader in(bytes);
  EXPECT_EQ(in.ReadByte(), 0x7F);
  EXPECT_TRUE(in.ReadBool());
  EXPECT_EQ(in.ReadUInt16(), 0x1234);
  EXPECT_EQ(in.ReadInt16(), -2);
  EXPECT_EQ(in.ReadInt32(), 0x12345678);
  EXPECT_EQ(in.ReadUInt32(), 0xFFFFFFFFu);
  EXPECT_EQ(in.ReadInt64(), std::numeric_limits<std::int64_t>::min() + 1);
  EXPECT_EQ(in.ReadSingle(), 1.5f);
  // The reads so far took 1 + 1 + 2 + 2 + 4 + 4 + 8 + 4 = 26 bytes; a new field put above this
  // line changes the sum.
  EXPECT_EQ(in.Position(), 26u);
  EXPECT_EQ(in.ReadDouble(), 1.5);
  // The count is in UTF-16 units, not bytes: 2 units take the last 4 bytes.
  EXPECT_EQ(in.ReadUtf16(2), QString::fromUtf8("A\u0169"));
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ByteReader, AShortReadNamesWhatWasShortAndLeavesThePosition) {
  struct Case {
    const char* Name;
    void (*Read)(TByteReader&);
    const char* What;
    // In bytes, even where the call counts units: ReadUtf16(3) needs 6.
    std::size_t Needed;
  };
  const Case cases[] = {
      {"byte", [](TByteReader& in) { in.ReadByte(); }, "a byte", 1},
      {"int16", [](TByteReader& in) { in.ReadInt16(); }, "a 16-bit integer", 2},
      {"int32", [](TByteReader& in) { in.ReadInt32(); }, "a 32-bit integer", 4},
      {"int64", [](TByteReader& in) { in.ReadInt64(); }, "a 64-bit integer", 8},
      {"single", [](TByteReader& in) { in.ReadSingle(); }, "a single", 4},
      {"double", [](TByteReader& in) { in.ReadDouble(); }, "a double", 8},
      {"block", [](TByteReader& in) { in.ReadBlock(5); }, "a block", 5},
      {"skip", [](TByteReader& in) { in.Skip(5, "a picture"); }, "a picture", 5},
      {"text", [](TByteReader& in) { in.ReadUtf16(3); }, "a UTF-16 text", 6},
  };
  const QByteArray bytes(8, '\x01');
  for (const Case& c : cases) {
    TByteReader in(bytes);
    // Leaves one byte too few: for the text, Seek(3) leaves 5 of the 6 needed; for a single byte,
    // Seek(8) leaves none.
    in.Seek(bytes.size() - (c.Needed == 1 ? 0 : c.Needed - 1));
    const std::size_t at = in.Position();
    try {
      c.Read(in);
      ADD_FAILURE() << c.Name << " read past the end";
    } catch (const EShortRead& e) {
      EXPECT_STREQ(e.What, c.What) << c.Name;
      EXPECT_EQ(e.At, at) << c.Name;
      EXPECT_EQ(e.Needed, c.Needed) << c.Name;
      EXPECT_EQ(e.Left, bytes.size() - at) << c.Name;
      EXPECT_TRUE(e.message().contains(QLatin1String(c.What))) << c.Name;
    }
    EXPECT_EQ(in.Position(), at) << c.Name;
  }
}

TEST(ByteReader, AHugeCountFromTheDataIsRefusedBeforeAnyAllocation) {
  const QByteArray bytes(4, '\0');
  TByteReader in(bytes);
  EXPECT_THROW(in.ReadBlock(std::numeric_limits<std::size_t>::max()), EShortRead);
  // Doubling this count to get bytes wraps to 0, so a length check made after the multiplication
  // would let it through.
  EXPECT_THROW(in.ReadUtf16(std::numeric_limits<std::size_t>::max() / 2 + 1), EShortRead);
  EXPECT_EQ(in.Position(), 0u);
}

TEST(ByteReader, SeeksWithinTheBytesAndTheirEndButNotBeyond) {
  const QByteArray bytes = QByteArray::fromHex("0a0b0c");
  TByteReader in(bytes);
  in.Seek(2);
  EXPECT_EQ(in.ReadByte(), 0x0C);
  // The end itself is a valid position, one past the last byte; 4 is the first that is refused.
  in.Seek(3);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_THROW(in.Seek(4), EShortRead);
  EXPECT_EQ(in.Position(), 3u);
  EXPECT_THROW(TByteReader(bytes.constData(), 3, 4), EShortRead);
  TByteReader empty;
  EXPECT_TRUE(empty.AtEnd());
  EXPECT_THROW(empty.ReadByte(), EShortRead);
}

TEST(ByteReader, StreamBlocksAreCheckedAgainstWhatIsLeftOfTheStream) {
  QByteArray data = QByteArray::fromHex("0102030405");
  QBuffer stream(&data);
  ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
  // Starting at 1 shows that At below is the position in the stream, 3, and not the 2 bytes read
  // since.
  ASSERT_TRUE(stream.seek(1));
  EXPECT_EQ(ReadStreamBlock(stream, 2), QByteArray::fromHex("0203"));
  EXPECT_EQ(ReadStreamBlock(stream, 0), QByteArray());
  try {
    ReadStreamBlock(stream, 3, "a header");
    ADD_FAILURE() << "read past the end";
  } catch (const EShortRead& e) {
    EXPECT_STREQ(e.What, "a header");
    EXPECT_EQ(e.At, 3u);
    EXPECT_EQ(e.Left, 2u);
  }
  EXPECT_EQ(stream.pos(), 3);
  EXPECT_THROW(ReadStreamBlock(stream, -1), EShortRead);
  // Added to position 3 this count would overflow, so it has to be compared with what is left.
  EXPECT_THROW(ReadStreamBlock(stream, std::numeric_limits<qint64>::max()), EShortRead);
  char two[2];
  // Succeeds only because the refused reads above consumed nothing: the last two bytes are still
  // there.
  ReadStreamExactly(stream, two, 2);
  EXPECT_EQ(QByteArray(two, 2), QByteArray::fromHex("0405"));
}

} // namespace
} // namespace qx
