/*
 * Lays out one row of column values as a single block of bytes, and keeps a field list whose
 * records point at strings it owns. A row begins with Init, which zeroes a table of two offsets
 * per column. The Write calls then fill the columns from left to right, reserving space before
 * they store anything and advancing a shared column index. The table holds offsets, not addresses,
 * so the block can move when it grows. The field list is sized first and its items are set
 * afterwards.
 */
#include "report/datalink/RvDLCommon.h"

#include "platform/sys/Win1252.h"

#include <QtEndian>

#include <cstring>

namespace qx {

QString FromDLWide(TDLWideStr text) {
  if (!text) return {};
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return QString(reinterpret_cast<const QChar*>(text), qsizetype(length));
}

// ---- TDLBuffer ----

namespace {

// Tags of the parts of a string value.
constexpr std::int32_t TagEnd = 0;
constexpr std::int32_t TagAnsi = 1;
constexpr std::int32_t TagUnicode = 2;

} // namespace

TDLBuffer::TDLBuffer() : FRowBuf(std::make_unique<std::uint8_t[]>(4096)) {}

// Ensures count more bytes fit behind FRowBufPtr. At position 4000, with 200 bytes needed and
// AddPad at 4096, the new size is 8296. Growing moves the block, so an address taken earlier from
// Buffer() no longer holds.
void TDLBuffer::Room(std::size_t count) {
  if (FRowBufPtr + count <= FRowBufSize) return;
  const std::size_t size = FRowBufPtr + count + std::size_t(AddPad);
  auto grown = std::make_unique<std::uint8_t[]>(size);
  std::memcpy(grown.get(), FRowBuf.get(), FRowBufPtr);
  FRowBuf = std::move(grown);
  FRowBufSize = size;
}

void TDLBuffer::Put(const void* data, std::size_t count) {
  std::memcpy(FRowBuf.get() + FRowBufPtr, data, count);
  FRowBufPtr += count;
}

// Slot 0 is the native offset and slot 1 the formatted one: column 2, slot 1 lies at byte 2 * 8 +
// 4 = 20.
void TDLBuffer::SetSlot(int slot, std::int32_t value) {
  qToLittleEndian(value, FRowBuf.get() + std::size_t(FFieldIndex) * 8 + std::size_t(slot) * 4);
}

void TDLBuffer::Init(int fieldCount) {
  FFieldCount = fieldCount;
  // Reset before Room, so that a growing block copies nothing of the previous row.
  FRowBufPtr = 0;
  const std::size_t table = std::size_t(fieldCount) * 8;
  Room(table);
  std::memset(FRowBuf.get(), 0, table);
  FRowBufPtr = table;
  FFieldIndex = 0;
}

template <class PutUnicode, class PutAnsi> void TDLBuffer::PutStringValue(PutUnicode putUnicode, PutAnsi putAnsi) {
  // Each count goes in place after its tag once the bytes behind it are known.
  const auto put = [this](std::int32_t tag, auto putBytes) {
    // This address holds while putBytes runs because WriteValue has already reserved the space and
    // nothing in here reallocates.
    std::uint8_t* head = FRowBuf.get() + FRowBufPtr;
    FRowBufPtr += 8;
    const std::size_t bytes = putBytes(FRowBuf.get() + FRowBufPtr);
    FRowBufPtr += bytes;
    qToLittleEndian(tag, head);
    qToLittleEndian(std::int32_t(bytes), head + 4);
  };
  put(TagUnicode, putUnicode);
  put(TagAnsi, putAnsi);
  const std::int32_t end = qToLittleEndian(TagEnd);
  Put(&end, sizeof end);
}

void TDLBuffer::PutString(QStringView text) {
  PutStringValue(
      [text](std::uint8_t* to) {
        qToLittleEndian<char16_t>(text.utf16(), text.size(), to);
        return std::size_t(text.size()) * 2;
      },
      [text](std::uint8_t* to) { return std::size_t(ToWin1252(text, reinterpret_cast<char*>(to))); });
}

void TDLBuffer::PutString(QLatin1StringView ascii) {
  const std::size_t size = std::size_t(ascii.size());
  PutStringValue(
      [&](std::uint8_t* to) {
        for (std::size_t i = 0; i < size; ++i) qToLittleEndian(char16_t(ascii.data()[i]), to + 2 * i);
        return size * 2;
      },
      [&](std::uint8_t* to) {
        std::memcpy(to, ascii.data(), size);
        return size;
      });
}

namespace {

// Room a string value takes: its tags and counts, then per character its UTF-16 bytes and
// at most two ANSI bytes (one for ASCII).
constexpr std::size_t StringTagBytes = 20;
// The 20 bytes are two tags with their counts, 8 each, and the end tag of 4. For "abc" this
// reserves 32 bytes, of which 29 are used.
std::size_t StringRoom(QStringView text) { return StringTagBytes + std::size_t(text.size()) * 4; }
std::size_t StringRoom(QLatin1StringView ascii) { return StringTagBytes + std::size_t(ascii.size()) * 3; }

} // namespace

// In a row of one column, the text "1.234" with the 32-bit value 1234 puts the text at offset 8,
// where it takes 16 + 10 + 5 + 4 = 35 bytes. The number follows at 43 and the row ends at 47.
template <class PutNative>
void TDLBuffer::WriteValue(QStringView formatData, bool withFormat, std::size_t nativeSize, PutNative putNative) {
  Room((withFormat ? StringRoom(formatData) : 0) + nativeSize);
  if (withFormat) {
    SetSlot(1, std::int32_t(FRowBufPtr));
    PutString(formatData);
  }
  SetSlot(0, std::int32_t(FRowBufPtr));
  putNative();
  ++FFieldIndex;
}

template <class T> void TDLBuffer::WriteNumber(const QString& formatData, bool withFormat, T value) {
  const T stored = qToLittleEndian(value);
  WriteValue(formatData, withFormat, sizeof stored, [&] { Put(&stored, sizeof stored); });
}

// The format slot keeps its zero from Init. The index still advances, or the next value would land
// in this column.
void TDLBuffer::WriteNullData() {
  SetSlot(0, -1);
  ++FFieldIndex;
}

void TDLBuffer::WriteStrData(QStringView formatData, QStringView nativeData) {
  WriteValue(formatData, !formatData.isEmpty() && formatData != nativeData, StringRoom(nativeData),
             [&] { PutString(nativeData); });
}

void TDLBuffer::WriteAsciiStrData(QLatin1StringView nativeData) {
  WriteValue({}, false, StringRoom(nativeData), [&] { PutString(nativeData); });
}

// A text that is just the plain decimal form is left out to save space: for 1234, "1234" is
// dropped and "1,234" is stored.
void TDLBuffer::WriteLongData(const QString& formatData, std::int32_t nativeData) {
  WriteNumber(formatData, !formatData.isEmpty() && formatData != QString::number(nativeData), nativeData);
}

void TDLBuffer::WriteInt64Data(const QString& formatData, std::int64_t nativeData) {
  WriteNumber(formatData, !formatData.isEmpty() && formatData != QString::number(nativeData), nativeData);
}

void TDLBuffer::WriteBoolData(const QString& formatData, bool nativeData) {
  WriteNumber(formatData, !formatData.isEmpty(), std::uint8_t(nativeData ? 1 : 0));
}

void TDLBuffer::WriteFloatData(const QString& formatData, double nativeData) {
  WriteNumber(formatData, !formatData.isEmpty(), nativeData);
}

void TDLBuffer::WriteCurrData(const QString& formatData, std::int64_t nativeData) {
  WriteNumber(formatData, !formatData.isEmpty(), nativeData);
}

void TDLBuffer::WriteDateTimeData(const QString& formatData, double nativeData) {
  WriteNumber(formatData, !formatData.isEmpty(), nativeData);
}

void TDLBuffer::WriteBlobData(const void* buffer, std::int32_t len) {
  // A negative length counts as an empty blob, which is a count of 0 without bytes and differs
  // from null.
  const std::size_t size = len > 0 ? std::size_t(len) : 0;
  WriteValue(QString(), false, 4 + size, [&] {
    const std::int32_t count = qToLittleEndian(std::int32_t(size));
    Put(&count, sizeof count);
    if (size) Put(buffer, size);
  });
}
// ---- TDLFieldListManager ----

void TDLFieldListManager::AllocFieldList(int count) {
  FItems.assign(std::size_t(count > 0 ? count : 0), TDLFieldItem{});
  // Both vectors get their full size here, because the items point into these strings and a later
  // resize could move them.
  FTexts.assign(FItems.size(), ItemText{});
}

void TDLFieldListManager::SetFieldItem(int index, const QString& fieldName, TRPDataType dataType, int width,
                                       const QString& fullName, const QString& description) {
  // An index outside the allocated list raises here, which also covers the unchecked access to
  // FTexts, as both have the same size.
  TDLFieldItem& item = FItems.at(std::size_t(index));
  ItemText& text = FTexts[std::size_t(index)];
  // Clears what an earlier call left, so FullName is null unless it is set below.
  item = TDLFieldItem{};
  text.FieldName = fieldName.toStdU16String();
  item.FieldName = text.FieldName.c_str();
  item.DataType = dataType;
  item.Width = width;
  if (fullName.compare(fieldName, Qt::CaseInsensitive) != 0) {
    text.FullName = fullName.toStdU16String();
    item.FullName = text.FullName.c_str();
  }
  text.Description = description.toStdU16String();
  item.Description = text.Description.c_str();
}

} // namespace qx
