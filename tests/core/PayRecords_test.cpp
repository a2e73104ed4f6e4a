/*
 * Checks that the payroll records in memory have the exact byte layout of the stored files. A
 * layout test turns a block of noise into a record, sets one field through a lambda, copies the
 * record out again and compares it with the same noise patched at the expected offset, so a
 * misplaced field and a stray write elsewhere both show up. The group test needs only addresses
 * inside the global EmployeeRec, whose contents play no part. The last tests feed short strings
 * and one-byte booleans content that does not fit or that a damaged file may hold.
 */
#include "core/PayRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A record as a file holds it, every byte (padding and reserved spans included) nonzero noise.
template <typename Record> Bytes FileBytes() {
  // The generator is seeded with the record's size, so repeated calls for one type give the same
  // noise. The values run from 1 to 255, so a byte that is cleared by mistake differs from the
  // original.
  Bytes bytes(sizeof(Record));
  std::mt19937 random(sizeof(Record));
  for (auto& byte : bytes) byte = std::uint8_t(random() % 255 + 1);
  return bytes;
}

template <typename Record> Record Read(const Bytes& bytes) {
  Record record;
  // Copying the bytes avoids the alignment and aliasing trouble of a pointer cast. It needs a
  // trivially copyable Record and at least sizeof record bytes in the vector.
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

template <typename Record> Bytes Write(const Record& record) {
  Bytes bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// Index of the first byte where a and b differ, -1 when they are equal.
std::ptrdiff_t FirstDifference(const Bytes& a, const Bytes& b) {
  // The four-iterator form stops at the end of the shorter range, so a difference in length counts
  // too: 3 bytes against the same 3 and a fourth give index 3, not -1.
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return ia == a.end() && ib == b.end() ? -1 : ia - a.begin();
}

// The stored forms, spelled out little-endian.
Bytes LittleEndian(std::uint64_t value, int width) {
  Bytes bytes;
  // Shifting takes the lowest byte first whatever the host's byte order: 54 in four bytes becomes
  // 36 00 00 00 in hexadecimal. The width may be at most 8, as a shift by 64 is undefined.
  for (int i = 0; i < width; ++i) bytes.push_back(std::uint8_t(value >> (8 * i)));
  return bytes;
}
Bytes Int32(std::int32_t v) { return LittleEndian(std::uint32_t(v), 4); }
// The bit pattern is stored, not a converted number; a plain cast would turn 812.5 into the
// integer 812.
Bytes Double(double v) { return LittleEndian(std::bit_cast<std::uint64_t>(v), 8); }
Bytes Utf16(char16_t c) { return LittleEndian(c, 2); }
const Bytes TrueByte{1};
// A short string of at most n characters holding the Windows-1252 bytes of text.
Bytes Short(int n, const std::string& text) {
  // One length byte, then n character bytes with zeros after the text: Short(4, "?x") is 02 3F 78
  // 00 00. The length byte is not cut to n, so callers pass text that fits.
  Bytes bytes(std::size_t(n) + 1, 0);
  bytes[0] = std::uint8_t(text.size());
  std::copy_n(text.begin(), std::min(text.size(), std::size_t(n)), bytes.begin() + 1);
  return bytes;
}

// The two std::function members hide the field's type, so strings, numbers and flags of one record
// fit in the same vector.
template <typename Record> struct FieldCase {
  const char* Field;
  std::size_t Offset;
  Bytes Stored;
  std::function<void(Record&)> Set;
  std::function<bool(const Record&)> ReadsBack;
};

// access is a generic lambda returning the field; value is what is stored through it.
template <typename Record, typename Access, typename Value>
FieldCase<Record> Field(const char* field, std::size_t offset, Bytes stored, Access access, Value value) {
  // The lambdas hold copies of access and value, so a case outlives this call. The field is
  // converted to the value's type before the comparison, so a short string is compared as a
  // QString.
  return {field, offset, std::move(stored), [=](Record& r) { access(r) = value; },
          [=](const Record& r) { return Value(access(r)) == value; }};
}

// Setting the field in a record read from a file changes exactly its bytes, to their stored
// form, and a record read from the result gives the value back.
template <typename Record> void ExpectStoredAtOffsets(const std::vector<FieldCase<Record>>& cases) {
  for (const FieldCase<Record>& c : cases) {
    SCOPED_TRACE(c.Field);
    const Bytes file = FileBytes<Record>();
    Record record = Read<Record>(file);
    c.Set(record);
    const Bytes written = Write(record);
    // The expectation is the whole record, not just the field, so a setter that also touches a
    // neighbour or padding fails here.
    Bytes expected = file;
    std::copy(c.Stored.begin(), c.Stored.end(), expected.begin() + std::ptrdiff_t(c.Offset));
    EXPECT_EQ(FirstDifference(written, expected), -1);
    EXPECT_TRUE(c.ReadsBack(Read<Record>(written)));
  }
}

template <typename Record> class PayRecordsRoundTrip : public testing::Test {};
using StoredRecords = testing::Types<CompanyData, EmployeeData, StateTaxData, CityTaxData, FederalTaxData>;
TYPED_TEST_SUITE(PayRecordsRoundTrip, StoredRecords);

TYPED_TEST(PayRecordsRoundTrip, UntouchedRecordWritesBackByteIdentical) {
  const Bytes file = FileBytes<TypeParam>();
  TypeParam buffer{};
  buffer = Read<TypeParam>(file); // the record set's copy into the global buffer and back
  EXPECT_EQ(FirstDifference(Write(buffer), file), -1);
}

TEST(PayRecords, CompanyFieldsAreStoredAtTheirOffsets) {
  using R = CompanyData;
  ExpectStoredAtOffsets<R>({
      Field<R>("Name", 0, Short(45, "Caf\xE9 No\xEBl"), [](auto& r) -> auto& { return r.Name; },
               QStringLiteral("Café Noël")),
      Field<R>("CurrentState", 3920, Int32(54), [](auto& r) -> auto& { return r.CurrentState; }, 54),
      Field<R>("DirDeposit", 3924, TrueByte, [](auto& r) -> auto& { return r.DirDeposit; }, true),
      Field<R>("F1094CBoxe row 12", 4646, Utf16(u'B'), [](auto& r) -> auto& { return r.F1094CBoxe[12]; }, u'B'),
      Field<R>("F940Amount line 18", 6360, Double(1234.56), [](auto& r) -> auto& { return r.F940Amount[17]; },
               1234.56),
      Field<R>("PPPPayDate slot 65", 11990, Short(10, "12/31/2021"),
               [](auto& r) -> auto& { return r.PPPPayDate[MaxPriorPeriods - 1]; }, QStringLiteral("12/31/2021")),
      Field<R>("F941_Amount line 48", 12112, Double(-0.01), [](auto& r) -> auto& { return r.F941_Amount[7]; },
               -0.01),
      Field<R>("F941ChkMark9", 13186, TrueByte, [](auto& r) -> auto& { return r.F941ChkMark9; }, true),
  });
}

TEST(PayRecords, EmployeeFieldsAreStoredAtTheirOffsets) {
  using R = EmployeeData;
  // The last cell of a two-dimensional array has an offset that depends on both dimensions, so a
  // wrong length shows there and not in the first cell.
  ExpectStoredAtOffsets<R>({
      Field<R>("EmployeeNum", 0, Int32(1001), [](auto& r) -> auto& { return r.EmployeeNum; }, 1001),
      Field<R>("LastName", 20, Short(18, "Mu\xF1oz"), [](auto& r) -> auto& { return r.LastName; },
               QStringLiteral("Muñoz")),
      Field<R>("Gender", 222, Utf16(u'F'), [](auto& r) -> auto& { return r.Gender; }, u'F'),
      Field<R>("Wages current", 912, Double(812.5), [](auto& r) -> auto& { return r.Wages[0]; }, 812.5),
      Field<R>("DICompWages YTD", 3304, Double(41000.0), [](auto& r) -> auto& { return r.DICompWages[3]; },
               41000.0),
      Field<R>("UserCafePlan item 6", 3457, TrueByte, [](auto& r) -> auto& { return r.UserCafePlan[0]; }, true),
      Field<R>("F1095CBoxe individual 13 December", 5449, TrueByte,
               [](auto& r) -> auto& { return r.F1095CBoxe[12][11]; }, true),
      Field<R>("PPPCheckNumber slot 65", 5712, Int32(10234),
               [](auto& r) -> auto& { return r.PPPCheckNumber[MaxPriorPeriods - 1]; }, 10234),
      Field<R>("PPPAmount item 72 slot 65", 43672, Double(99.99),
               [](auto& r) -> auto& { return r.PPPAmount[NumHistoryItems - 1][MaxPriorPeriods - 1]; }, 99.99),
  });
}

TEST(PayRecords, EmployeeAmountGroupsFollowRecordOrder) {
  // Each group is four doubles, 32 bytes, and the first starts at 912, where the test above finds
  // the current column of Wages. Code that walks the groups by number relies on this unbroken run.
  const auto* record = reinterpret_cast<const std::uint8_t*>(&EmployeeRec);
  for (int g = 0; g < NumAmountGroups; ++g)
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&EmployeeRec.AmountGroup(g)) - record, 912 + 32 * g)
        << "group " << g;
}

TEST(PayRecords, StateFieldsAreStoredAtTheirOffsets) {
  using R = StateTaxData;
  ExpectStoredAtOffsets<R>({
      Field<R>("StateCode", 0, Short(2, "NJ"), [](auto& r) -> auto& { return r.StateCode; }, QStringLiteral("NJ")),
      Field<R>("StateNum", 4, Int32(33), [](auto& r) -> auto& { return r.StateNum; }, 33),
      Field<R>("M_TaxRate row 12", 768, Double(10.75), [](auto& r) -> auto& { return r.M_TaxRate[11]; }, 10.75),
      Field<R>("AllowCafPlan", 917, TrueByte, [](auto& r) -> auto& { return r.AllowCafPlan; }, true),
  });
}

TEST(PayRecords, CityFieldsAreStoredAtTheirOffsets) {
  using R = CityTaxData;
  ExpectStoredAtOffsets<R>({
      Field<R>("CityName", 0, Short(6, "NONE"), [](auto& r) -> auto& { return r.CityName; }, QStringLiteral("NONE")),
      Field<R>("S_Over row 1", 8, Double(1000.0), [](auto& r) -> auto& { return r.S_Over[0]; }, 1000.0),
      Field<R>("StdDeductPct2", 724, Int32(5), [](auto& r) -> auto& { return r.StdDeductPct2; }, 5),
      Field<R>("AllowCafPlan", 733, TrueByte, [](auto& r) -> auto& { return r.AllowCafPlan; }, true),
  });
}

TEST(PayRecordsShortString, SetCutsToMaximumAndStoresWindows1252) {
  struct Case {
    QString Text;
    Bytes Stored;
    QString ReadBack;
  };
  const Case cases[] = {
      {QStringLiteral("Crème brûlée"), Short(4, "Cr\xE8m"), QStringLiteral("Crèm")},
      {QStringLiteral("€5"), Short(4, "\x80" "5"), QStringLiteral("€5")},
      {QStringLiteral("Ωx"), Short(4, "?x"), QStringLiteral("?x")}, // no Windows-1252 code
      // A character beyond the Basic Multilingual Plane counts once and is stored as one "?".
      {QString::fromUtf8("\U0001F600abcd"), Short(4, "?abc"), QStringLiteral("?abc")},
      {QString::fromUtf8("abc\U0001F600d"), Short(4, "abc?"), QStringLiteral("abc?")},
      {QString(), Short(4, ""), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    ShortString<4> stored;
    // The fill makes leftovers visible: Set has to write the length, the characters and zeros up
    // to the end, so the empty string must give five zero bytes.
    std::memset(&stored, 0xAA, sizeof stored);
    stored.Set(c.Text);
    Bytes bytes(sizeof stored);
    std::memcpy(bytes.data(), &stored, sizeof stored);
    EXPECT_EQ(bytes, c.Stored);
    EXPECT_EQ(stored.Get(), c.ReadBack);
  }
}

TEST(PayRecordsShortString, GetReadsAtMostMaximumFromADamagedLength) {
  // The length byte claims 200 characters where two are stored; Get has to limit it to 2 or it
  // would read past the object.
  const ShortString<2> stored{200, {'N', 'J'}};
  EXPECT_EQ(stored.Get(), QStringLiteral("NJ"));
}

TEST(PayRecordsByteBool, AnyNonZeroStoredByteReadsTrueAndWritesBackAsOne) {
  CompanyData company{};
  const auto offset = offsetof(CompanyData, PayrollPosted);
  for (const std::uint8_t stored : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(2), std::uint8_t(0xFF)}) {
    // The raw byte is written through a pointer because an assignment to the field would store a
    // normal 0 or 1.
    reinterpret_cast<std::uint8_t*>(&company)[offset] = stored; // as a damaged file may hold it
    EXPECT_EQ(bool(company.PayrollPosted), stored != 0) << int(stored);
  }
  // The loop leaves 0xFF in the byte, which already reads true; the assignment must still replace
  // it with 1.
  company.PayrollPosted = true;
  EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&company)[offset], 1);
}

} // namespace
} // namespace qx
