/*
 * Checks the binary layout of rows and field lists. Most tests write values into a TDLBuffer and
 * hand its bytes to a TDuzoDataRow, so the writer and the reader are held to the same format;
 * others compare the bytes themselves. Init must come before the writes, with the number of
 * columns that follow.
 */
#include "report/datalink/RvDLCommon.h"

#include "report/project/RvDataField.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace qx {
namespace {

TDuzoDataRow RowOf(const TDLBuffer& buffer) {
  TDuzoDataRow row;
  // The QByteArray copies the bytes, so the row stays readable after the buffer is started over or
  // destroyed.
  row.Assign(QByteArray(reinterpret_cast<const char*>(buffer.Buffer()), buffer.BufferSize()));
  return row;
}

std::int32_t Int32At(const TDuzoDataRow& row, int column) {
  return qFromLittleEndian<std::int32_t>(row.GetNativePtr(column, 4));
}

TEST(DLBuffer, AWideRowGrowsTheBufferBeforeItsOffsetTableAndReadsBackWhole) {
  TDLBuffer buffer;
  buffer.Init(600); // 4800 bytes of offsets alone
  for (int i = 0; i < 600; ++i) {
    if (i % 3 == 0) buffer.WriteLongData(QString(), i);
    else if (i % 3 == 1) buffer.WriteStrData(QString(), QStringLiteral("Column %1 é€").arg(i));
    else buffer.WriteNullData();
  }
  EXPECT_GT(buffer.Capacity(), 4096);
  const TDuzoDataRow row = RowOf(buffer);
  // Samples all three kinds of column at the start, the middle and the end, where a wrong offset
  // after growing would show.
  for (int i : {0, 1, 2, 297, 298, 299, 597, 598, 599}) {
    if (i % 3 == 0) EXPECT_EQ(Int32At(row, i), i);
    else if (i % 3 == 1) EXPECT_EQ(row.GetNativeStr(i), QStringLiteral("Column %1 é€").arg(i));
    else EXPECT_TRUE(row.IsNull(i));
  }
  // A second row starts over in the same buffer.
  buffer.Init(1);
  buffer.WriteLongData(QString(), 7);
  // One offset entry of 8 bytes and the 4 bytes of the integer: nothing of the 600 columns before
  // is left.
  EXPECT_EQ(buffer.BufferSize(), 12);
  EXPECT_EQ(Int32At(RowOf(buffer), 0), 7);
}

// A string is its UTF-16 block, its ANSI block (a surrogate pair is one "?") and an end tag;
// the next column follows it.
TEST(DLBuffer, AStringHoldsItsUnicodeAndAnsiFormsInBlocks) {
  TDLBuffer buffer;
  buffer.Init(2);
  buffer.WriteStrData(QString(), QString::fromUtf8("a\u20ac\U0001F600"));
  buffer.WriteLongData(QString(), 9);
  const TDuzoDataRow row = RowOf(buffer);
  // The text has three characters but four UTF-16 units, as the last is a surrogate pair: tag 2,
  // length 8, then the units in little-endian order. The ANSI block is tag 1, length 3, with the
  // euro sign as 0x80. With the four zero bytes of the end tag that makes 31 bytes; the literal's
  // own closing zero is left out by the "- 1".
  const char expected[] = "\2\0\0\0\x8\0\0\0a\0\xAC\x20\x3D\xD8\0\xDE"
                          "\1\0\0\0\3\0\0\0a\x80?"
                          "\0\0\0\0";
  const auto* string = reinterpret_cast<const char*>(row.GetNativePtr(0, sizeof expected - 1));
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(QByteArray(string, sizeof expected - 1), QByteArray(expected, sizeof expected - 1));
  EXPECT_EQ(row.GetNativePtr(1), reinterpret_cast<const std::uint8_t*>(string) + sizeof expected - 1);
  EXPECT_EQ(Int32At(row, 1), 9);
}

// ASCII text written as such gives the same bytes as written as any text.
TEST(DLBuffer, AsciiTextGivesTheBytesOfAnyText) {
  // Includes the empty text and \x7f, the highest ASCII code.
  for (const char* text : {"", "a", "Employee 12345", "~\t\x7f"}) {
    TDLBuffer general, ascii;
    for (TDLBuffer* b : {&general, &ascii}) {
      b->Init(2);
      if (b == &general) b->WriteStrData(QString(), QString::fromLatin1(text));
      else b->WriteAsciiStrData(QLatin1StringView(text));
      // A column after the text brings its offset into the comparison too.
      b->WriteLongData(QString(), 9);
    }
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ascii.Buffer()), ascii.BufferSize()),
              QByteArray(reinterpret_cast<const char*>(general.Buffer()), general.BufferSize()))
        << text;
  }
}

TEST(DLBuffer, AFormattedTextIsWrittenOnlyWhereItAddsToTheValue) {
  struct Case {
    const char* Name;
    void (*Write)(TDLBuffer&);
    const char* Formatted; // "" when none is written
  };
  // Strings and integers leave out a formatted text equal to the value's plain text, so "42" is
  // dropped for 42 but "0042" is kept. Floats and currency keep theirs even when it adds nothing,
  // as "1.5" for 1.5 shows.
  const Case cases[] = {
      {"string, none", [](TDLBuffer& b) { b.WriteStrData(u"", u"abc"); }, ""},
      {"string, same", [](TDLBuffer& b) { b.WriteStrData(u"abc", u"abc"); }, ""},
      {"string, other", [](TDLBuffer& b) { b.WriteStrData(u"ABC", u"abc"); }, "ABC"},
      {"integer, its decimal text", [](TDLBuffer& b) { b.WriteLongData("42", 42); }, ""},
      {"integer, padded", [](TDLBuffer& b) { b.WriteLongData("0042", 42); }, "0042"},
      {"int64, its decimal text", [](TDLBuffer& b) { b.WriteInt64Data("-5000000000", -5000000000); }, ""},
      {"float, any text", [](TDLBuffer& b) { b.WriteFloatData("1.5", 1.5); }, "1.5"},
      {"currency, any text", [](TDLBuffer& b) { b.WriteCurrData("$1.00", 10000); }, "$1.00"},
  };
  for (const Case& c : cases) {
    TDLBuffer buffer;
    buffer.Init(1);
    c.Write(buffer);
    EXPECT_EQ(RowOf(buffer).GetFormattedStr(0), QString::fromUtf8(c.Formatted)) << c.Name;
  }
}

TEST(DLFieldList, AFullNameEqualToTheFieldNameIsDeliveredAsNil) {
  TDLFieldListManager fields;
  fields.AllocFieldList(2);
  // "WAGE" differs from "Wage" only in case, which counts as equal, so no full name is delivered.
  // The second item's full name really differs and is kept.
  fields.SetFieldItem(0, "Wage", dtCurrency, 8, "WAGE", "Hourly wage");
  fields.SetFieldItem(1, "Wage2", dtCurrency, 8, "Overtime wage", "");
  const TDLFieldItem* list = fields.FieldList();
  const TDLWideStr fullName = list[0].FullName; // a packed member is read by value
  EXPECT_EQ(fullName, nullptr);
  EXPECT_EQ(FromDLWide(list[0].FieldName), "Wage");
  EXPECT_EQ(FromDLWide(list[0].Description), "Hourly wage");
  EXPECT_EQ(list[0].DataType, dtCurrency);
  EXPECT_EQ(FromDLWide(list[1].FullName), "Overtime wage");
  // Asking for no fields drops the earlier list and leaves a null pointer, so the items are read
  // before this.
  fields.AllocFieldList(0);
  EXPECT_EQ(fields.FieldList(), nullptr);
}

} // namespace
} // namespace qx
