/*
 * Turns one raw record of last year's company or employee file into this year's struct. A
 * TPriorRecord owns the bytes and answers reads by offset, raising EInOutError when a read comes
 * up short. Two constant tables say which fields move and where they go, each paired with a list
 * of this year's string widths, and CarryFields walks a table to fill a zeroed struct.
 * PriorCompanyToCurrent and PriorEmployeeToCurrent then set the few values that are not plain
 * copies. IsValidEmployee is a separate test on the raw record, which the employee conversion does
 * not make itself.
 */
#include "core/PayPriorYearRecords.h"

#include "common/ToolBox.h"
#include "platform/sys/Exception.h"
#include "platform/sys/Win1252.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace qx {

namespace {

// Being noreturn, it lets the catch blocks of At and Checked end without a value to return.
[[noreturn]] void OutsideRecord(int offset) {
  throw EInOutError(QString("A field at %1 lies outside last year's record.").arg(offset));
}

} // namespace

// The size test reads the member Bytes, since the parameter has been moved from by then. A record
// that is too long is refused like one that is too short.
TPriorRecord::TPriorRecord(QByteArray bytes, int size) : Bytes(std::move(bytes)) {
  if (Bytes.size() != size) throw EInOutError(QString("A record of last year's file is not %1 bytes long.").arg(size));
}

// The reader spans the whole record and merely starts at offset, so positions in it stay record
// offsets; ReadString relies on this when it seeks back.
TByteReader TPriorRecord::At(int offset) const {
  try {
    // A negative offset would become a huge std::size_t in the cast below, so it is sent down the
    // same error path first.
    if (offset < 0) throw EShortRead("a field", 0, 0, std::size_t(Bytes.size()));
    return TByteReader(Bytes.constData(), std::size_t(Bytes.size()), std::size_t(offset));
  } catch (const EShortRead&) {
    OutsideRecord(offset);
  }
}

// Each call makes a fresh reader, so no position carries over and reads may come in any order. The
// error names the offset where the field starts, not the byte where the data ran out.
template <class Read> auto TPriorRecord::Checked(int offset, Read read) const {
  TByteReader in = At(offset);
  try {
    return read(in);
  } catch (const EShortRead&) {
    OutsideRecord(offset);
  }
}

void TPriorRecord::ReadBlock(int offset, void* target, int count) const {
  // A negative count would turn into a huge unsigned length in the cast below.
  if (count < 0) OutsideRecord(offset);
  Checked(offset, [&](TByteReader& in) { in.ReadInto(target, std::size_t(count)); });
}

std::uint8_t TPriorRecord::ReadByte(int offset) const {
  return Checked(offset, [](TByteReader& in) { return in.ReadByte(); });
}

bool TPriorRecord::ReadBool(int offset) const { return ReadByte(offset) != 0; }

std::int32_t TPriorRecord::ReadInt32(int offset) const {
  return Checked(offset, [](TByteReader& in) { return in.ReadInt32(); });
}

double TPriorRecord::ReadDouble(int offset) const {
  return Checked(offset, [](TByteReader& in) { return in.ReadDouble(); });
}

QByteArray TPriorRecord::ReadString(int offset, int width) const {
  return Checked(offset, [&](TByteReader& in) {
    in.Skip(std::size_t(width) + 1); // the whole field must lie inside, whatever its length byte says
    // Skip left the reader behind the field, so it returns to the length byte before reading the
    // text.
    in.Seek(std::size_t(offset));
    // With width 10, a length byte of 200 gives 10 characters and a length byte of 4 gives 4.
    const int length = std::min<int>(in.ReadByte(), width);
    return in.ReadBlock(std::size_t(length));
  });
}

namespace {

enum class Kind { Str, Bool, Byte, Int, Double, Char };

// One carried field, or count fields stride bytes apart in both records: where it lies
// last year, where it goes this year, and for strings the width last year.
struct Carried {
  int From;
  std::size_t To;
  Kind Type;
  int Width = 0;
  // Count also covers runs of separate members that lie next to each other in the same order in
  // both records, such as UserEarnings1 to UserEarnings5; inserting a member into such a run
  // breaks the copy.
  int Count = 1;
  int Stride = 0;
};

// Bytes one element takes in the file; a string has its length byte in front of the characters.
int SizeOf(const Carried& f) {
  switch (f.Type) {
  case Kind::Str: return f.Width + 1;
  case Kind::Bool:
  case Kind::Byte: return 1;
  case Kind::Char: return 2;
  case Kind::Int: return 4;
  case Kind::Double: return 8;
  }
  return 0;
}

// Copies each field into target, which holds targetSize bytes; a string is cut to the
// width of this year's field (the room up to the next element or field).
void CarryFields(const TPriorRecord& prior, const Carried* fields, std::size_t count, void* target,
                 std::size_t targetSize, const std::size_t* targetWidths) {
  auto* out = static_cast<unsigned char*>(target);
  for (std::size_t i = 0; i < count; ++i) {
    const Carried& f = fields[i];
    // A single field has no stride. For a run, the same step is applied on both sides: element 1
    // of StateID is read at 349 + 17 = 366 and written 17 bytes after the first.
    const int stride = f.Count > 1 ? f.Stride : 0;
    for (int n = 0; n < f.Count; ++n) {
      const int from = f.From + n * stride;
      const std::size_t to = f.To + std::size_t(n * stride);
      if (f.Type == Kind::Str) {
        const QByteArray text = prior.ReadString(from, f.Width);
        const std::size_t width = targetWidths[i];
        const std::size_t length = std::min<std::size_t>(std::size_t(text.size()), width);
        // The room for the full target width is checked, not just the length of this text, so a
        // wrong table entry fails even when the string is short or empty.
        if (to + 1 + width > targetSize) throw EInOutError("A transferred field lies outside this year's record.");
        out[to] = static_cast<unsigned char>(length);
        std::memcpy(out + to + 1, text.constData(), length);
      } else {
        const int size = SizeOf(f);
        if (to + std::size_t(size) > targetSize) throw EInOutError("A transferred field lies outside this year's record.");
        // The bytes are copied unconverted, so numbers must have the same size and byte order in
        // both years' records.
        prior.ReadBlock(from, out + to, size);
        if (f.Type == Kind::Bool) out[to] = out[to] != 0; // a Boolean byte is 0 or 1
      }
    }
  }
}

// This year's offsets come from the structs and follow a layout change there, while last year's
// are fixed numbers in the tables.
#define TO(Record, field) offsetof(Record, field)
// The length byte is taken off, so a 46-byte ShortString<45> gives 45. For an array member sizeof
// would span all its elements, which is why the width lists name the element type for those.
#define WIDTH(Record, field) (sizeof(Record::field) - 1)

using C = CompanyData;
// Fields not listed, such as PayDate and LastChkNum, start the year as zero bytes. Strings move as
// stored bytes, so FilePassword keeps its stored form.
constexpr Carried CompanyFields[] = {
    {0, TO(C, Name), Kind::Str, 45},
    {46, TO(C, TradeName), Kind::Str, 45},
    {92, TO(C, Address), Kind::Str, 25},
    {118, TO(C, SuiteNum), Kind::Str, 6},
    {125, TO(C, City), Kind::Str, 20},
    {146, TO(C, State), Kind::Str, 2},
    {149, TO(C, ZipCode), Kind::Str, 10},
    {160, TO(C, ForeignAdr), Kind::Bool},
    {161, TO(C, ForeignCountry), Kind::Str, 20},
    {182, TO(C, ForeignProvCo), Kind::Str, 15},
    {198, TO(C, ForeignZipCode), Kind::Str, 10},
    {209, TO(C, CityStateZip), Kind::Str, 50},
    {260, TO(C, PhoneNumber), Kind::Str, 12},
    {273, TO(C, FaxNumber), Kind::Str, 12},
    {286, TO(C, EmailAddress), Kind::Str, 40},
    {327, TO(C, FederalID), Kind::Str, 10},
    {338, TO(C, FourCharID), Kind::Str, 4},
    {343, TO(C, AccountID), Kind::Str, 3},
    {347, TO(C, PayFrequencyFilter), Kind::Byte},
    {348, TO(C, DepositStat), Kind::Bool},
    {349, TO(C, StateID), Kind::Str, 16, StateCount, 17},
    {1267, TO(C, StateID2), Kind::Str, 16, StateCount, 17},
    {2192, TO(C, UnempTaxRate), Kind::Double, 0, StateCount, 8},
    {2624, TO(C, UnempMaxWage), Kind::Double, 0, StateCount, 8},
    {3056, TO(C, DisbTaxRate), Kind::Double, 0, StateCount, 8},
    {3488, TO(C, DisbMaxWage), Kind::Double, 0, StateCount, 8},
    {3920, TO(C, CurrentState), Kind::Int},
    {3924, TO(C, DirDeposit), Kind::Bool},
    {3925, TO(C, IncludeTips), Kind::Bool},
    {3926, TO(C, UserEarnings1), Kind::Str, 20, 5, 21},
    {4031, TO(C, UserDeduct1), Kind::Str, 20, 5, 21},
    {4136, TO(C, UserLib1), Kind::Str, 20, 5, 21},
    {4241, TO(C, FilePassword), Kind::Str, 12},
    {4254, TO(C, Designee), Kind::Bool},
    {4255, TO(C, DesigneeName), Kind::Str, 20},
    {4276, TO(C, DesigneePhone), Kind::Str, 12},
    {4289, TO(C, DesigneePIN), Kind::Str, 5},
    {4648, TO(C, F1094CPIVName), Kind::Str, 40, 30, 41},
    {5878, TO(C, F1094CPIVEIN), Kind::Str, 10, 30, 11},
    {6212, TO(C, F940StateCode), Kind::Str, 2},
    {8200, TO(C, F941StateCode), Kind::Str, 2},
    {9032, TO(C, FW3CtrlNum), Kind::Str, 10},
    {9240, TO(C, FW3Contact), Kind::Str, 30},
    {9271, TO(C, PayDateFrom), Kind::Str, 10},
    {9282, TO(C, PayDateTo), Kind::Str, 10},
    {9304, TO(C, StartChkNum), Kind::Int},
    {9320, TO(C, vpFullName), Kind::Double, 0, 12, 8},
    {9416, TO(C, PrintStub), Kind::Bool},
    {9424, TO(C, vpCheckStub), Kind::Double},
    {9432, TO(C, hpCheckStub), Kind::Double},
    {9440, TO(C, GenerateChk), Kind::Bool},
    {9441, TO(C, CheckPos), Kind::Byte},
    {9442, TO(C, BankName), Kind::Str, 40},
    {9483, TO(C, BankAddress1), Kind::Str, 40},
    {9524, TO(C, BankAddress2), Kind::Str, 40},
    {9565, TO(C, BankFraction), Kind::Str, 15},
    {9584, TO(C, ChkNumPos), Kind::Int},
    {9588, TO(C, BankRtn), Kind::Str, 9},
    {9598, TO(C, AccountNum), Kind::Str, 20},
    {11809, TO(C, SignerName), Kind::Str, 30},
    {11840, TO(C, SignerTitle), Kind::Str, 20},
    {11861, TO(C, PrintDate), Kind::Bool},
    {11862, TO(C, SignForm), Kind::Bool},
};
// This year's width of each string above (0 for other kinds).
constexpr std::size_t CompanyWidths[] = {
    WIDTH(C, Name), WIDTH(C, TradeName), WIDTH(C, Address), WIDTH(C, SuiteNum), WIDTH(C, City), WIDTH(C, State),
    WIDTH(C, ZipCode), 0, WIDTH(C, ForeignCountry), WIDTH(C, ForeignProvCo), WIDTH(C, ForeignZipCode),
    WIDTH(C, CityStateZip), WIDTH(C, PhoneNumber), WIDTH(C, FaxNumber), WIDTH(C, EmailAddress), WIDTH(C, FederalID),
    WIDTH(C, FourCharID), WIDTH(C, AccountID), 0, 0, sizeof(ShortString<16>) - 1, sizeof(ShortString<16>) - 1, 0, 0,
    0, 0, 0, 0, 0, WIDTH(C, UserEarnings1), WIDTH(C, UserDeduct1), WIDTH(C, UserLib1), WIDTH(C, FilePassword), 0,
    WIDTH(C, DesigneeName), WIDTH(C, DesigneePhone), WIDTH(C, DesigneePIN), sizeof(ShortString<40>) - 1,
    sizeof(ShortString<10>) - 1, WIDTH(C, F940StateCode), WIDTH(C, F941StateCode), WIDTH(C, FW3CtrlNum),
    WIDTH(C, FW3Contact), WIDTH(C, PayDateFrom), WIDTH(C, PayDateTo), 0, 0, 0, 0, 0, 0, 0, WIDTH(C, BankName),
    WIDTH(C, BankAddress1), WIDTH(C, BankAddress2), WIDTH(C, BankFraction), 0, WIDTH(C, BankRtn), WIDTH(C, AccountNum),
    WIDTH(C, SignerName), WIDTH(C, SignerTitle), 0, 0,
};
// Only the number of entries is compared, so a field added in the middle needs its width, or a 0,
// at the same position in the list.
static_assert(std::size(CompanyFields) == std::size(CompanyWidths));

using E = EmployeeData;
// The two years order some members differently: LastName comes before FirstName last year and
// after it this year, so they need entries of their own. The eight dates from 279 end just before
// the resignation date at 367, and the six salary amounts from 384 end just before the deceased
// flag at 432.
constexpr Carried EmployeeFields[] = {
    {4, TO(E, LastName), Kind::Str, 18},
    {23, TO(E, FirstName), Kind::Str, 15},
    {39, TO(E, Suffix), Kind::Str, 3},
    {43, TO(E, EmpFullName), Kind::Str, 40},
    {84, TO(E, Address), Kind::Str, 30},
    {115, TO(E, City), Kind::Str, 20},
    {136, TO(E, State), Kind::Str, 2},
    {139, TO(E, ZipCode), Kind::Str, 10},
    {150, TO(E, EmpCityStateZip), Kind::Str, 35},
    {186, TO(E, StateName), Kind::Str, 2},
    {192, TO(E, StateRecNum), Kind::Int},
    {196, TO(E, CityName), Kind::Str, 6},
    {204, TO(E, CityRecNum), Kind::Int},
    {208, TO(E, PhoneNumber), Kind::Str, 12},
    {222, TO(E, Gender), Kind::Char},
    {224, TO(E, SocSecNum), Kind::Str, 11},
    {236, TO(E, Department), Kind::Str, 20},
    {257, TO(E, Position), Kind::Str, 20},
    {278, TO(E, UnionEmp), Kind::Bool},
    {279, TO(E, DateOfBirth), Kind::Str, 10, 8, 11},
    {384, TO(E, CurrSalary), Kind::Double, 0, 6, 8},
    {433, TO(E, Comment1), Kind::Str, 60},
    {494, TO(E, Comment2), Kind::Str, 60},
    {555, TO(E, Frequency), Kind::Byte},
    {556, TO(E, Single), Kind::Bool, 0, 4, 1},
    {560, TO(E, RegularRate), Kind::Double},
    {568, TO(E, OverTimeRate), Kind::Double},
    {576, TO(E, OtherRateDesc), Kind::Str, 20},
    {600, TO(E, OtherRate), Kind::Double, 0, 10, 8},
    {680, TO(E, FedWithAllow), Kind::Int},
    {688, TO(E, FedAddTax), Kind::Double},
    {696, TO(E, StWithAllow), Kind::Int},
    {704, TO(E, StAddTax), Kind::Double, 0, 2, 8},
    {720, TO(E, CityWithAllow), Kind::Int},
    {728, TO(E, CityAddTax), Kind::Double, 0, 2, 8},
    {792, TO(E, GTLIAutoCalc), Kind::Bool},
    {800, TO(E, GTLIFaceAmt), Kind::Double, 0, 2, 8},
    {820, TO(E, FedExempt), Kind::Bool, 0, 9, 1},
    {836, TO(E, DirDeposit), Kind::Bool},
    {837, TO(E, BankAcctNum), Kind::Str, 17},
    {855, TO(E, BankRouting), Kind::Str, 9},
    {865, TO(E, EmployeeID), Kind::Str, 15},
    {881, TO(E, AccountType), Kind::Str, 8},
    {3296, TO(E, UserAmount), Kind::Double, 0, 15, 8},
    {3416, TO(E, UserAction), Kind::Byte, 0, 15, 1},
    {3431, TO(E, UserTaxExemp), Kind::Bool, 0, 10, 1},
    {3441, TO(E, UserCafePlan), Kind::Bool, 0, 5, 1},
    {3446, TO(E, UserTaxDefr), Kind::Bool, 0, 5, 1},
    {3576, TO(E, RDepCareBen), Kind::Double, 0, 20, 8},
    {3736, TO(E, FW2CtrlNum), Kind::Str, 10},
    {3935, TO(E, FW4Process), Kind::Bool},
    {3936, TO(E, FW4Box2c), Kind::Bool},
    {3940, TO(E, FW4Box3a), Kind::Int, 0, 3, 4},
    {3952, TO(E, FW4Box4a), Kind::Double, 0, 2, 8},
    {4160, TO(E, F1095CBoxa), Kind::Str, 40, 13, 41},
    {4898, TO(E, F1095CBoxb), Kind::Str, 11, 13, 12},
    {5114, TO(E, F1095CBoxc), Kind::Str, 10, 13, 11},
    {44016, TO(E, EmployeeAge), Kind::Int},
};
// Matched to EmployeeFields by position. For a run of strings, such as the eight dates, the width
// of the first member serves them all.
constexpr std::size_t EmployeeWidths[] = {
    WIDTH(E, LastName), WIDTH(E, FirstName), WIDTH(E, Suffix), WIDTH(E, EmpFullName), WIDTH(E, Address),
    WIDTH(E, City), WIDTH(E, State), WIDTH(E, ZipCode), WIDTH(E, EmpCityStateZip), WIDTH(E, StateName), 0,
    WIDTH(E, CityName), 0, WIDTH(E, PhoneNumber), 0, WIDTH(E, SocSecNum), WIDTH(E, Department), WIDTH(E, Position), 0,
    WIDTH(E, DateOfBirth), 0, WIDTH(E, Comment1), WIDTH(E, Comment2), 0, 0, 0, 0, WIDTH(E, OtherRateDesc), 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, WIDTH(E, BankAcctNum), WIDTH(E, BankRouting), WIDTH(E, EmployeeID), WIDTH(E, AccountType), 0,
    0, 0, 0, 0, 0, WIDTH(E, FW2CtrlNum), 0, 0, 0, 0, sizeof(ShortString<40>) - 1, sizeof(ShortString<11>) - 1,
    sizeof(ShortString<10>) - 1, 0,
};
static_assert(std::size(EmployeeFields) == std::size(EmployeeWidths));

#undef TO
#undef WIDTH

// Last year's offsets of values that are tested or calculated with rather than carried.
constexpr int ResignedAt = 367, DeceasedAt = 432, UserMaximaAt = 3456;
// Last year's year-to-date amount of user field k (1..15): earnings, deductions, liabilities.
int UserYearToDateAt(int k) {
  // The step of 32 bytes is one amount of four double columns, so the same column is picked from
  // consecutive amounts: k = 7 gives 1880 + 32 = 1912, and k = 12 gives 2264 + 32 = 2296.
  if (k <= 5) return 1272 + 32 * (k - 1);
  if (k <= 10) return 1880 + 32 * (k - 6);
  return 2264 + 32 * (k - 11);
}

} // namespace

CompanyData PriorCompanyToCurrent(const TPriorRecord& prior) {
  CompanyData c;
  // Clears padding and uncarried fields, and also the tail of each string, because CarryFields
  // writes only the length byte and the characters present.
  std::memset(&c, 0, sizeof c);
  CarryFields(prior, CompanyFields, std::size(CompanyFields), &c, sizeof c, CompanyWidths);
  // The flag is not in the table, and the zero left by memset would mean that an unposted payroll
  // exists.
  c.PayrollPosted = true;
  return c;
}

bool IsValidEmployee(const TPriorRecord& prior) {
  // The stored bytes are converted to text for the date test. A blank or malformed date counts as
  // not resigned, and any non-zero deceased byte excludes the employee.
  return !IsValidDateText(FromWin1252(prior.ReadString(ResignedAt, 10))) && !prior.ReadBool(DeceasedAt);
}

// Last year's resignation date and deceased flag are dropped, so a caller that wants such
// employees left out must test IsValidEmployee on the prior record first.
EmployeeData PriorEmployeeToCurrent(const TPriorRecord& prior, int employeeNum) {
  EmployeeData e;
  std::memset(&e, 0, sizeof e);
  CarryFields(prior, EmployeeFields, std::size(EmployeeFields), &e, sizeof e, EmployeeWidths);
  e.EmployeeNum = employeeNum;
  // The carried run of dates stops at DateSuspEnds, so this one is set here.
  e.DateResigned = EmptyDateText;
  e.Deceased = false;
  // For k = 3 the maximum is read at 3456 + 16 = 3472 and the amount paid at 1272 + 64 = 1336; a
  // maximum of 1200 with 450 paid leaves 750.
  for (int k = 1; k <= 15; ++k)
    e.UserMaxAmt[k - 1] = prior.ReadDouble(UserMaximaAt + 8 * (k - 1)) - prior.ReadDouble(UserYearToDateAt(k));
  return e;
}

} // namespace qx
