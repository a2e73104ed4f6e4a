/*
 * Turns the raw bytes of a data row into typed field values and printable text, and describes the
 * field classes for registration. A row opens with a directory of two 32-bit offsets per field,
 * the first to the native value and the second to ready-formatted text; the row methods check an
 * offset against the row's size before they read through it. A field reaches its row through the
 * view that is its parent, so it needs that parent before a value is read, and it picks its
 * directory entry by DataIndex. The base getters convert the formatted text, while the typed
 * fields read the native bytes and fall back to the null text.
 */
#include "report/project/RvDataField.h"

#include "report/project/RvData.h"
#include "report/project/RvDefine.h"

#include "platform/sys/Formats.h"
#include "platform/sys/Win1252.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace qx {

namespace {

using K = TTypeKindInfo;

// Only a whole number converts: " 42 " gives 42, but "12.5" gives 0, not 12. Fields with fractions
// therefore need their own GetAsInt64.
std::int64_t TextToInt64(const QString& text) {
  bool ok = false;
  const std::int64_t value = text.trimmed().toLongLong(&ok);
  return ok ? value : 0;
}

double TextToFloat(const QString& text) {
  double value = 0;
  return TryStrToFloat(text, value) ? value : 0;
}

// A date, time or date-time text as days; 0 when it is none.
TDateTimeValue TextToDateTime(const QString& text) {
  try {
    return StrToDateTime(text);
  } catch (const EConvertError&) {
    return 0;
  }
}

// value × 10000 to the nearest unit, a tie going to the even unit.
std::int64_t ToCurrencyUnits(double value) {
  const double scaled = std::nearbyint(value * 10000.0); // the default rounding mode is to even
  // The test is negated so that NaN, which fails every comparison, also ends in 0. The bound lies
  // just under the 64-bit maximum of about 9.223e18, because casting a double beyond that range is
  // undefined. For example 12.5 gives 125000, and 0.03125 scales to the tie 312.5 and gives 312.
  if (!(std::fabs(scaled) < 9.2e18)) return 0;
  return std::int64_t(scaled);
}

} // namespace

// ---- Rows ----

void TDuzoDataRow::Assign(QByteArrayView bytes) {
  // The bytes must not lie inside this row's own Data, since the resize may move or cut that
  // storage before the copy.
  Data.resize(bytes.size());
  if (!bytes.isEmpty()) std::memcpy(Data.data(), bytes.data(), std::size_t(bytes.size()));
}

// The clear leaves this row definitely empty, as a moved-from array has no promised content. An
// empty row has no directory, so its fields then read as null. Moving a row onto itself would lose
// its bytes.
void TDuzoDataRow::MoveTo(TDuzoDataRow& dest) {
  dest.Data = std::move(Data);
  Data.clear();
}

// Each field has 8 bytes in the directory: which 0 is the native offset, which 1 the formatted
// one. Field 2 has them at bytes 16 and 20. The answer is -1 where there is no entry; the offset
// itself is not checked here.
std::int32_t TDuzoDataRow::DirectoryEntry(int fieldIdx, int which) const {
  if (fieldIdx < 0) return -1;
  try {
    TByteReader in(Data);
    in.Seek(std::size_t(fieldIdx) * 8 + std::size_t(which) * 4);
    return in.ReadInt32();
  } catch (const EShortRead&) {
    return -1; // a directory shorter than the field list: the field has no entry
  }
}

const std::uint8_t* TDuzoDataRow::GetNativePtr(int fieldIdx, std::size_t need) const {
  const std::int32_t offset = DirectoryEntry(fieldIdx, 0);
  // The sum is made in 64 bits so that a large offset cannot wrap. In a 40-byte row, offset 36
  // with a need of 8 reaches 44 and is refused. The last test matters when need is 0, where an
  // offset equal to the size would pass the sum.
  if (offset < 0 || qint64(offset) + qint64(need) > Data.size() || offset >= Data.size()) return nullptr;
  return reinterpret_cast<const std::uint8_t*>(Data.constData()) + offset;
}

// The reader spans the whole row and merely starts at the value, so its Position() is an offset
// into Data, which GetNativeData relies on. It borrows the row's bytes and must not be used after
// the row changes.
std::optional<TByteReader> TDuzoDataRow::NativeValue(int fieldIdx, std::size_t need) const {
  const std::uint8_t* p = GetNativePtr(fieldIdx, need);
  if (!p) return std::nullopt;
  const auto* begin = reinterpret_cast<const std::uint8_t*>(Data.constData());
  return TByteReader(begin, std::size_t(Data.size()), std::size_t(p - begin));
}

bool TDuzoDataRow::IsNull(int fieldIdx) const { return !GetNativePtr(fieldIdx); }

// A string is a run of blocks, each a 32-bit kind, a 32-bit byte count and the bytes, ended by a
// kind of 0 or less. The first block of kind 2 (UTF-16) wins over kind 1 (Windows-1252) in
// whichever order they come. "Hi" may come as 2, 4 and four bytes, then 1, 2 and two bytes, then
// 0.
QString DecodeRowString(const std::uint8_t* data, std::size_t size) {
  QString text;
  bool haveUnicode = false;
  TByteReader in(data, size);
  try {
    for (;;) {
      const std::int32_t kind = in.ReadInt32();
      if (kind <= 0) break;
      const std::int32_t count = in.ReadInt32();
      if (count < 0) break;
      // Taking the bytes from the outer reader moves it past the block before the kind is looked
      // at, so a block of an unknown kind is skipped and the next one is still found.
      TByteReader block(in.ReadBytes(std::size_t(count)), std::size_t(count));
      if (kind == 2 && !haveUnicode) {
        // The count is in bytes and a UTF-16 unit takes two, so an odd last byte is dropped.
        text = block.ReadUtf16(std::size_t(count) / 2);
        haveUnicode = true;
      } else if (kind == 1 && !haveUnicode) {
        text = FromWin1252(block.ReadBlock(std::size_t(count)));
      }
    }
  } catch (const EShortRead&) {
    // A damaged string ends where its bytes do: the blocks read whole so far stand.
  }
  return text;
}

QString TDuzoDataRow::DecodeAt(std::int32_t offset) const {
  // The string's length is not known here, so the decoder gets everything up to the row's end and
  // stops at the end tag.
  if (offset < 0 || offset >= Data.size()) return {};
  return DecodeRowString(reinterpret_cast<const std::uint8_t*>(Data.constData()) + offset,
                         std::size_t(Data.size() - offset));
}

QString TDuzoDataRow::GetNativeStr(int fieldIdx) const { return DecodeAt(DirectoryEntry(fieldIdx, 0)); }

QString TDuzoDataRow::GetFormattedStr(int fieldIdx) const {
  const std::int32_t offset = DirectoryEntry(fieldIdx, 1);
  // Offset 0 is where the directory itself starts, so it can stand for "no formatted text";
  // without this test the directory would be decoded as a string.
  return offset == 0 ? QString() : DecodeAt(offset);
}

// The value is a 32-bit count followed by that many bytes, and the result leaves the count out. A
// null field, a negative count or one larger than the rest of the row gives an empty array, which
// looks the same as a value of length 0.
QByteArray TDuzoDataRow::GetNativeData(int fieldIdx) const {
  std::optional<TByteReader> in = NativeValue(fieldIdx, 4);
  if (!in) return {};
  const std::int32_t count = in->ReadInt32();
  if (count < 0 || std::size_t(count) > in->Remaining()) return {};
  return Data.mid(qsizetype(in->Position()), count);
}

// ---- Fields ----

const TDuzoClassInfo& TDuzoDataField::StaticClass() {
  using C = TDuzoDataField;
  // Static because its address goes into the property entry below, which lives as long as info.
  // The order matters: False is item 0 and True item 1, as in the bool values.
  static const QStringList BooleanNames = {"False", "True"};
  static const TDuzoClassInfo info{
      "TDuzoDataField",
      &TDuzoComponent::StaticClass(),
      {prop::Make("Calculated", K::Enumeration, &C::Calculated, &C::SetCalculated, 0, &BooleanNames),
       prop::Make("Description", K::UnicodeString, &C::Description, &C::SetDescription),
       prop::Make("FieldName", K::UnicodeString, &C::FieldName, &C::SetFieldName),
       prop::Make("FullName", K::UnicodeString, &C::FullName, &C::SetFullName),
       prop::Make("NullText", K::UnicodeString, &C::NullText, &C::SetNullText),
       prop::Make("Size", K::Integer, &C::Size, &C::SetSize, 10)},
      nullptr};
  return info;
}

TDuzoDataField::TDuzoDataField(TComponent* owner) : TDuzoComponent(owner) {}

void TDuzoDataField::SetParent(TDuzoComponent* value) {
  TDuzoComponent::SetParent(value);
  // A parent of another kind, or none, leaves FView null, and View() then throws until the field
  // is put under a data view.
  FView = dynamic_cast<TDuzoBaseDataView*>(value);
}

TDuzoBaseDataView& TDuzoDataField::View() const {
  if (!FView) throw EDuzoClass(Trans(QStringLiteral("Invalid class typecast")));
  return *FView;
}

const TDuzoDataRow& TDuzoDataField::Row() const { return View().ActiveDataRow(); }

void TDuzoDataField::SetFieldName(const QString& value) {
  if (value == FFieldName) return;
  // A full name that still equals the old field name without its brackets follows the new name;
  // one that was set differently stays. This has to run before FFieldName changes, as it compares
  // with the old name.
  if (FFullName == StripAngleBrackets(FFieldName)) FFullName = StripAngleBrackets(value);
  FFieldName = AngleQuoteName(value);
}

// The fewest bytes the native value must have in the row for the field not to be null; for counted
// types that is just the count.
std::size_t TDuzoDataField::NativeWidth() const { return std::size_t(DataSizeOfType(GetDataType())); }

// Emptiness is tested first, so no row is asked for when the view has none. A value cut short also
// counts as null: a float with only 6 bytes left in the row does.
bool TDuzoDataField::IsNull() const { return View().Empty() || !Row().GetNativePtr(DataIndex, NativeWidth()); }

QString TDuzoDataField::GetAsString() const { return Row().GetFormattedStr(DataIndex); }
std::int32_t TDuzoDataField::GetAsInteger() const { return std::int32_t(GetAsInt64()); }
// The getters here parse the formatted text from the row, so a type whose text carries a format or
// a fraction overrides them to read the native bytes.
std::int64_t TDuzoDataField::GetAsInt64() const { return TextToInt64(GetAsString()); }
double TDuzoDataField::GetAsFloat() const { return TextToFloat(GetAsString()); }
std::int64_t TDuzoDataField::GetAsCurrency() const { return ToCurrencyUnits(TextToFloat(GetAsString())); }
TDateTimeValue TDuzoDataField::GetAsDateTime() const { return TextToDateTime(GetAsString()); }
TDateTimeValue TDuzoDataField::GetAsDate() const { return std::trunc(GetAsDateTime()); }
TDateTimeValue TDuzoDataField::GetAsTime() const {
  const TDateTimeValue value = GetAsDateTime();
  return value - std::trunc(value);
}

// Counted types give their content without the count; the others give the native bytes just as the
// row stores them, such as 4 bytes for an integer. Without a value the result is empty.
QByteArray TDuzoDataField::GetAsBlob() const {
  const TRPDataType type = GetDataType();
  if (type == dtString || type == dtBlob || type == dtMemo || type == dtGraphic) return Row().GetNativeData(DataIndex);
  const int size = DataSize();
  std::optional<TByteReader> in = Row().NativeValue(DataIndex, std::size_t(size));
  return in ? in->ReadBlock(std::size_t(size)) : QByteArray();
}

// These widths must agree with what the typed getters read, since IsNull uses them to decide
// whether a value is there.
int DataSizeOfType(TRPDataType type) {
  switch (type) {
  case dtInteger: return 4;
  case dtBoolean: return 1;
  case dtFloat:
  case dtCurrency:
  case dtBCD:
  case dtDate:
  case dtTime:
  case dtDateTime:
  case dtInt64: return 8;
  default: return 4; // the leading count
  }
}

// Counted types answer with the count stored in the row, or 0 without an entry. The others answer
// with their fixed width even when the value is null.
int TDuzoDataField::DataSize() const {
  const TRPDataType type = GetDataType();
  if (type != dtString && type != dtBlob && type != dtMemo && type != dtGraphic) return DataSizeOfType(type);
  std::optional<TByteReader> in = Row().NativeValue(DataIndex, 4);
  return in ? in->ReadInt32() : 0;
}

const TDuzoClassInfo& TDuzoFormattedField::StaticClass() {
  using C = TDuzoFormattedField;
  static const TDuzoClassInfo info{"TDuzoFormattedField",
                                   &TDuzoDataField::StaticClass(),
                                   {prop::Make("DisplayFormat", K::UnicodeString, &C::DisplayFormat,
                                               &C::SetDisplayFormat)},
                                   nullptr};
  return info;
}

// Text fields.

QString TDuzoStringField::GetAsString() const {
  if (IsNull()) return NullText();
  // An empty formatted text is taken as none, and the native string is used instead.
  const QString formatted = Row().GetFormattedStr(DataIndex);
  return formatted.isEmpty() ? Row().GetNativeStr(DataIndex) : formatted;
}

// The content is read as UTF-16, so 5 bytes give 2 characters and the odd byte is ignored.
QString TDuzoBlobField::GetAsString() const {
  if (IsNull()) return NullText();
  const QByteArray bytes = Row().GetNativeData(DataIndex);
  return TByteReader(bytes).ReadUtf16(std::size_t(bytes.size()) / 2);
}

QString TDuzoGraphicField::GetAsString() const {
  const QString text = TDuzoBlobField::GetAsString();
  // The placeholder also appears for a null field whose null text is empty, because the inherited
  // getter returns that empty text.
  return text.isEmpty() ? QStringLiteral("(Graphic)") : text;
}

// Numbers.

std::int64_t TDuzoIntegerField::GetAsInt64() const {
  // Without a whole native value, or in an empty view, the number comes from the null text: "-1"
  // gives -1 and "n/a" gives 0. The other typed getters follow the same pattern.
  if (auto in = Row().NativeValue(DataIndex, 4); in && !View().Empty()) return in->ReadInt32();
  return TextToInt64(NullText());
}

std::int64_t TDuzoInt64Field::GetAsInt64() const {
  if (auto in = Row().NativeValue(DataIndex, 8); in && !View().Empty()) return in->ReadInt64();
  return TextToInt64(NullText());
}

QString TDuzoIntegerField::GetAsString() const {
  if (IsNull()) return NullText();
  // The field's own display format outranks the formatted text sent with the row; the plain number
  // is the last resort.
  if (!DisplayFormat().isEmpty()) return FormatFloat(DisplayFormat(), double(GetAsInt64()));
  const QString formatted = Row().GetFormattedStr(DataIndex);
  return formatted.isEmpty() ? QString::number(GetAsInt64()) : formatted;
}

double TDuzoFloatField::GetAsFloat() const {
  if (auto in = Row().NativeValue(DataIndex, 8); in && !View().Empty()) return in->ReadDouble();
  return TextToFloat(NullText());
}

std::int64_t TDuzoFloatField::GetAsInt64() const {
  // Cuts toward zero, so -2.7 gives -2. NaN and values too large for 64 bits give 0, since casting
  // them would be undefined.
  const double value = std::trunc(GetAsFloat());
  return std::fabs(value) < 9.2e18 ? std::int64_t(value) : 0;
}

std::int64_t TDuzoFloatField::GetAsCurrency() const { return ToCurrencyUnits(GetAsFloat()); }

QString TDuzoFloatField::GetAsString() const {
  if (IsNull()) return NullText();
  if (!DisplayFormat().isEmpty()) return FormatFloat(DisplayFormat(), GetAsFloat());
  const QString formatted = Row().GetFormattedStr(DataIndex);
  return formatted.isEmpty() ? FloatToStr(GetAsFloat()) : formatted;
}

std::int64_t TDuzoCurrencyField::GetAsCurrency() const {
  // The native value already counts ten-thousandths, so 12.5 is stored as 125000 and read without
  // rounding. Only the null text needs scaling.
  if (auto in = Row().NativeValue(DataIndex, 8); in && !View().Empty()) return in->ReadInt64();
  return ToCurrencyUnits(TextToFloat(NullText()));
}

QString TDuzoCurrencyField::GetAsString() const {
  if (IsNull()) return NullText();
  // FormatFloat is given whole currency, hence the division, while CurrToStr below takes the units
  // as they are.
  if (!DisplayFormat().isEmpty()) return FormatFloat(DisplayFormat(), double(GetAsCurrency()) / 10000.0);
  const QString formatted = Row().GetFormattedStr(DataIndex);
  return formatted.isEmpty() ? CurrToStr(GetAsCurrency()) : formatted;
}

// Booleans.

bool TDuzoBooleanField::GetAsBoolean() const {
  if (auto in = Row().NativeValue(DataIndex, 1); in && !View().Empty()) return in->ReadBool();
  // A null field is true exactly when its null text equals the true text, letter case included.
  return NullText() == FTextTrue;
}

QString TDuzoBooleanField::GetAsString() const {
  if (IsNull()) return NullText();
  const bool value = GetAsBoolean();
  // The field's own texts come first, then the row's formatted text, then the fixed English words.
  const QString& own = value ? FTextTrue : FTextFalse;
  if (!own.isEmpty()) return own;
  const QString formatted = Row().GetFormattedStr(DataIndex);
  if (!formatted.isEmpty()) return formatted;
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Dates and times.

TDateTimeValue TDuzoDateTimeField::GetAsDateTime() const {
  if (auto in = Row().NativeValue(DataIndex, 8); in && !View().Empty()) return in->ReadDouble();
  return TextToDateTime(NullText());
}

TDateTimeValue TDuzoDateTimeField::GetAsDate() const {
  // The qualified call always uses this class's reading of the native value, even if a derived
  // class has its own GetAsDateTime. The whole part is the day and the fraction the time: 45000.75
  // splits into 45000 and 0.75, which is 18:00.
  return std::trunc(TDuzoDateTimeField::GetAsDateTime());
}

TDateTimeValue TDuzoDateTimeField::GetAsTime() const {
  const TDateTimeValue value = TDuzoDateTimeField::GetAsDateTime();
  return value - std::trunc(value);
}

QString TDuzoDateTimeField::GetAsString() const {
  if (IsNull()) return NullText();
  if (!DisplayFormat().isEmpty()) return FormatDateTime(DisplayFormat(), PrintedValue());
  const QString formatted = Row().GetFormattedStr(DataIndex);
  return formatted.isEmpty() ? FormatDateTime(QStringLiteral("c"), PrintedValue()) : formatted;
}

// ---- Registration ----

namespace {

template <class T>
const TDuzoClassInfo& FieldClass(const char* name, const TDuzoClassInfo& parent,
                                 std::vector<TPropInfo> props = {}) {
  // Each T has its own static, built on the first call; later calls return the same object and
  // ignore their arguments. The last member is the factory that creates a field for an owner,
  // which the two base classes leave null.
  static const TDuzoClassInfo info{name, &parent, std::move(props),
                                   [](TComponent* owner) -> TPublished* { return new T(owner); }};
  return info;
}

} // namespace

// The class name also becomes the registered name through #Class, so renaming a class here changes
// the name it is registered under.
#define QX_FIELD_INFO(Class, Parent)                                                                                 \
  const TDuzoClassInfo& Class::StaticClass() { return FieldClass<Class>(#Class, Parent::StaticClass()); }
QX_FIELD_INFO(TDuzoStringField, TDuzoDataField)
QX_FIELD_INFO(TDuzoIntegerField, TDuzoFormattedField)
QX_FIELD_INFO(TDuzoInt64Field, TDuzoFormattedField)
QX_FIELD_INFO(TDuzoFloatField, TDuzoFormattedField)
QX_FIELD_INFO(TDuzoCurrencyField, TDuzoFormattedField)
QX_FIELD_INFO(TDuzoBCDField, TDuzoCurrencyField)
QX_FIELD_INFO(TDuzoDateTimeField, TDuzoFormattedField)
QX_FIELD_INFO(TDuzoDateField, TDuzoDateTimeField)
QX_FIELD_INFO(TDuzoTimeField, TDuzoDateTimeField)
QX_FIELD_INFO(TDuzoBlobField, TDuzoDataField)
QX_FIELD_INFO(TDuzoMemoField, TDuzoBlobField)
QX_FIELD_INFO(TDuzoGraphicField, TDuzoBlobField)
#undef QX_FIELD_INFO

const TDuzoClassInfo& TDuzoBooleanField::StaticClass() {
  using C = TDuzoBooleanField;
  // Written out because the macro passes no properties, and this class adds two of its own.
  return FieldClass<C>("TDuzoBooleanField", TDuzoDataField::StaticClass(),
                       {prop::Make("TextFalse", K::UnicodeString, &C::TextFalse, &C::SetTextFalse),
                        prop::Make("TextTrue", K::UnicodeString, &C::TextTrue, &C::SetTextTrue)});
}

// A new field class needs an entry in this list as well as its StaticClass. TDuzoDataField and
// TDuzoFormattedField are left out, as they have no factory.
void RegisterDataFieldClasses() {
  const std::vector<const TDuzoClassInfo*> classes{
      &TDuzoStringField::StaticClass(),   &TDuzoIntegerField::StaticClass(), &TDuzoInt64Field::StaticClass(),
      &TDuzoBooleanField::StaticClass(),  &TDuzoFloatField::StaticClass(),   &TDuzoCurrencyField::StaticClass(),
      &TDuzoBCDField::StaticClass(),      &TDuzoDateTimeField::StaticClass(), &TDuzoDateField::StaticClass(),
      &TDuzoTimeField::StaticClass(),     &TDuzoBlobField::StaticClass(),    &TDuzoMemoField::StaticClass(),
      &TDuzoGraphicField::StaticClass()};
  RegisterComponentClasses(QStringLiteral("RVCL"), classes);
  RegisterClassModules(QStringLiteral("RvData"), classes);
}

namespace {
// The variable exists only for its initialiser, which hands over the procedure during static
// initialisation; the comma operator supplies the value. The class descriptions are function-local
// statics, so they are built on first use, whatever order the program's units start in.
const bool DataFieldsQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterDataFieldClasses), true);
} // namespace

} // namespace qx
