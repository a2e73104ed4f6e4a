#include "platform/sys/Win1252.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(Win1252, MapsTheHighControlRangeBothWays) {
  struct Case {
    char16_t Unicode;
    unsigned char Byte;
  };
  const Case cases[] = {{u'A', 0x41}, {u'é', 0xE9}, {u'ÿ', 0xFF}, {0x20AC, 0x80}, {0x2019, 0x92}, {0x0178, 0x9F},
                        {0x81, 0x81}, {0x9D, 0x9D}};
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<unsigned char>(ToWin1252Char(QChar(c.Unicode))), c.Byte) << int(c.Unicode);
    EXPECT_EQ(FromWin1252Char(c.Byte).unicode(), c.Unicode) << int(c.Byte);
  }
}

TEST(Win1252, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(ToWin1252(QString::fromUtf8("a\u4e2d\u0100b")), QByteArray("a??b"));
  // A character beyond the Basic Multilingual Plane is one character, so one '?'; a lone
  // surrogate half is one too.
  EXPECT_EQ(ToWin1252(QString::fromUtf8("a\U0001F600b")), QByteArray("a?b"));
  EXPECT_EQ(ToWin1252(QString(QChar(0xD83D)) + "b" + QChar(0xDE00)), QByteArray("?b?"));
}

TEST(Win1252, RoundTripsEveryByte) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(char(b));
  EXPECT_EQ(ToWin1252(FromWin1252(all)), all);
}

} // namespace
} // namespace qx
