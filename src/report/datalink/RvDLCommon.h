#pragma once
// The contract between the report side and a data-link driver: the sixteen entry points a
// driver library exports by name, their packed parameter records (little-endian, wide
// strings as addresses of zero-terminated UTF-16 text, handles as int32), the row buffer a
// driver fills for the current row, and the field list it hands back.

#include "report/engine/composer/RpDefine.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qx {

// A wide string of the records: null or zero-terminated UTF-16.
using TDLWideStr = const char16_t*;

// The text of a wide string; empty for null.
QString FromDLWide(TDLWideStr text);
// The address of the text as a wide string; valid while the text lives unchanged.
inline TDLWideStr ToDLWide(const QString& text) { return reinterpret_cast<TDLWideStr>(text.utf16()); }

// A text in a fixed field of UTF-16 code units, zero-terminated (cut to fit).
template <std::size_t N>
void SetDLText(std::uint8_t (&dest)[N], const QString& text) {
  static_assert(N % 2 == 0);
  const std::size_t units = std::min(std::size_t(text.size()), N / 2 - 1);
  std::memcpy(dest, text.utf16(), units * 2);
  std::memset(dest + units * 2, 0, N - units * 2);
}
// The text of a fixed field, up to its zero or its end.
template <std::size_t N>
QString GetDLText(const std::uint8_t (&source)[N]) {
  QString text;
  for (std::size_t i = 0; i + 1 < N; i += 2) {
    const char16_t unit = char16_t(source[i] | (source[i + 1] << 8));
    if (unit == 0) break;
    text += QChar(unit);
  }
  return text;
}

// Result codes of the records.
inline constexpr std::int32_t DLSuccess = 0;
inline constexpr std::int32_t DLFailure = -1;
inline constexpr std::int32_t DLAccepted = 1;
// No handle.
inline constexpr std::int32_t DLNoHandle = -1;
// Most entries a table, field or transfer array holds.
inline constexpr std::int32_t DLMaxListCount = 10000;

#pragma pack(push, 1)

struct TDLInformation {
  std::int32_t Resultcode;
  std::uint8_t Installed;
  std::uint16_t VerMajor;
  std::uint16_t VerMinor;
  std::uint8_t InternalName[33 * 2]; // UTF-16 code units at odd offsets: read and written
  std::uint8_t DisplayName[256 * 2]; // through SetDLText and GetDLText
};

struct TDLConnectionConfigure {
  std::int32_t ResultCode;
  TDLWideStr DataSource;
  TDLWideStr Options;
  TDLWideStr UserName;
  TDLWideStr PassWord;
};

struct TDLConnectionOpen {
  std::int32_t Resultcode;
  TDLWideStr DataSource;
  TDLWideStr Options;
  TDLWideStr UserName;
  TDLWideStr Password;
  std::int32_t ConnectionHandle;
};

struct TDLConnectionClose {
  std::int32_t ResultCode;
  std::int32_t ConnectionHandle;
};

struct TDLTableItem {
  TDLWideStr Name;
};

struct TDLTables {
  std::int32_t ResultCode;
  std::int32_t ConnectionHandle;
  std::int32_t TableCount;
  TDLTableItem* TableList;
};

struct TDLFieldItem {
  TDLWideStr FieldName;
  std::uint8_t DataType; // a TRPDataType
  std::int32_t Width;
  TDLWideStr FullName;
  TDLWideStr Description;
};

struct TDLFields {
  std::int32_t ResultCode;
  std::int32_t ConnectionHandle;
  TDLWideStr TableName;
  std::int32_t FieldCount;
  TDLFieldItem* FieldList;
};

struct TDLResultSetOpen {
  std::int32_t ResultCode;
  std::int32_t ConnectionHandle;
  TDLWideStr QueryCommand;
  std::int32_t ResultSetHandle;
  std::int32_t FieldCount;
  TDLFieldItem* FieldList;
};

// The record of the calls that carry nothing but a result set handle.
struct TDLResultSetCall {
  std::int32_t ResultCode;
  std::int32_t ResultSetHandle;
};

struct TDLResultSetEOF {
  std::int32_t ResultCode;
  std::int32_t ResultSetHandle;
  std::uint8_t Eof;
};

struct TDLResultSetRow {
  std::int32_t ResultCode;
  std::int32_t ResultSetHandle;
  std::int32_t TransferCount;
  const std::uint8_t* TransferList;
  const std::uint8_t* RowBuffer;
  std::int32_t RowBufSize;
};

struct TDLErrorText {
  std::int32_t ConnectionHandle;
  std::int32_t ResultSetHandle;
  TDLWideStr ErrorText;
};

struct TDLResultSetConfigure {
  std::int32_t ResultCode;
  std::int32_t ConnectionHandle;
  TDLWideStr QueryCommand;
  TDLWideStr QueryStruct;
};

using TDLEntryProc = void (*)(void* params);

// Passed to "ConfigureQuery" of the query-configuration library.
struct ConfigureQueryParams {
  std::int32_t Result;
  std::int32_t ConnectionHandle;
  TDLWideStr QueryCommand;
  TDLWideStr QueryStruct;
  // DataGetTables, DataGetFields, DataConnectionClose, DataConnectionConfigure,
  // DataConnectionOpen, DataGetErrorText, DataInformation, DataResultSetClose,
  // DataResultSetEOF, DataResultSetFirst, DataResultSetGetRow, DataResultSetNext,
  // DataResultSetOpen, DataResultSetSetFilter, DataResultSetSetSort.
  TDLEntryProc Procs[15];
};

#pragma pack(pop)

using TDLResultSetClose = TDLResultSetCall;
using TDLResultSetFirst = TDLResultSetCall;
using TDLResultSetNext = TDLResultSetCall;
using TDLResultSetFilter = TDLResultSetCall;
using TDLResultSetSort = TDLResultSetCall;
using TConfigureQueryProc = bool (*)(ConfigureQueryParams* params);

static_assert(sizeof(TDLInformation) == 587 && offsetof(TDLInformation, Installed) == 4 &&
              offsetof(TDLInformation, VerMajor) == 5 && offsetof(TDLInformation, VerMinor) == 7 &&
              offsetof(TDLInformation, InternalName) == 9 && offsetof(TDLInformation, DisplayName) == 75);
static_assert(sizeof(TDLConnectionConfigure) == 36 && offsetof(TDLConnectionConfigure, DataSource) == 4 &&
              offsetof(TDLConnectionConfigure, Options) == 12 && offsetof(TDLConnectionConfigure, UserName) == 20 &&
              offsetof(TDLConnectionConfigure, PassWord) == 28);
static_assert(sizeof(TDLConnectionOpen) == 40 && offsetof(TDLConnectionOpen, DataSource) == 4 &&
              offsetof(TDLConnectionOpen, Options) == 12 && offsetof(TDLConnectionOpen, UserName) == 20 &&
              offsetof(TDLConnectionOpen, Password) == 28 && offsetof(TDLConnectionOpen, ConnectionHandle) == 36);
static_assert(sizeof(TDLConnectionClose) == 8 && offsetof(TDLConnectionClose, ConnectionHandle) == 4);
static_assert(sizeof(TDLTables) == 20 && offsetof(TDLTables, ConnectionHandle) == 4 &&
              offsetof(TDLTables, TableCount) == 8 && offsetof(TDLTables, TableList) == 12);
static_assert(sizeof(TDLTableItem) == 8);
static_assert(sizeof(TDLFields) == 28 && offsetof(TDLFields, ConnectionHandle) == 4 &&
              offsetof(TDLFields, TableName) == 8 && offsetof(TDLFields, FieldCount) == 16 &&
              offsetof(TDLFields, FieldList) == 20);
static_assert(sizeof(TDLFieldItem) == 29 && offsetof(TDLFieldItem, DataType) == 8 &&
              offsetof(TDLFieldItem, Width) == 9 && offsetof(TDLFieldItem, FullName) == 13 &&
              offsetof(TDLFieldItem, Description) == 21);
static_assert(sizeof(TDLResultSetOpen) == 32 && offsetof(TDLResultSetOpen, ConnectionHandle) == 4 &&
              offsetof(TDLResultSetOpen, QueryCommand) == 8 && offsetof(TDLResultSetOpen, ResultSetHandle) == 16 &&
              offsetof(TDLResultSetOpen, FieldCount) == 20 && offsetof(TDLResultSetOpen, FieldList) == 24);
static_assert(sizeof(TDLResultSetCall) == 8 && offsetof(TDLResultSetCall, ResultSetHandle) == 4);
static_assert(sizeof(TDLResultSetEOF) == 9 && offsetof(TDLResultSetEOF, Eof) == 8);
static_assert(sizeof(TDLResultSetRow) == 32 && offsetof(TDLResultSetRow, TransferCount) == 8 &&
              offsetof(TDLResultSetRow, TransferList) == 12 && offsetof(TDLResultSetRow, RowBuffer) == 20 &&
              offsetof(TDLResultSetRow, RowBufSize) == 28);
static_assert(sizeof(TDLErrorText) == 16 && offsetof(TDLErrorText, ResultSetHandle) == 4 &&
              offsetof(TDLErrorText, ErrorText) == 8);
static_assert(sizeof(TDLResultSetConfigure) == 24 && offsetof(TDLResultSetConfigure, ConnectionHandle) == 4 &&
              offsetof(TDLResultSetConfigure, QueryCommand) == 8 && offsetof(TDLResultSetConfigure, QueryStruct) == 16);
static_assert(sizeof(ConfigureQueryParams) == 144 && offsetof(ConfigureQueryParams, Procs) == 24);

// The entry points by export name, in the order of the parameter records.
enum TDLEntry : std::uint8_t {
  deInformation, deGetErrorText, deConnectionConfigure, deConnectionOpen, deConnectionClose, deGetTables,
  deGetFields, deResultSetOpen, deResultSetClose, deResultSetFirst, deResultSetNext, deResultSetEOF,
  deResultSetGetRow, deResultSetSetFilter, deResultSetSetSort, deResultSetConfigure, deEntryCount
};
inline constexpr std::array<const char*, deEntryCount> DLExportNames{
    "DataInformation",      "DataGetErrorText",    "DataConnectionConfigure", "DataConnectionOpen",
    "DataConnectionClose",  "DataGetTables",       "DataGetFields",           "DataResultSetOpen",
    "DataResultSetClose",   "DataResultSetFirst",  "DataResultSetNext",       "DataResultSetEOF",
    "DataResultSetGetRow",  "DataResultSetSetFilter", "DataResultSetSetSort", "DataResultSetConfigure"};

// The row block of the current row: per column the native-value offset (-1 for null) and
// the formatted-text offset (0 for none) from the block start, then the values. It starts
// at 4096 bytes and grows by what a write needs plus AddPad.
class TDLBuffer {
public:
  TDLBuffer();
  // Starts a row of that many columns with a zeroed offset table.
  void Init(int fieldCount);
  void WriteNullData();
  void WriteStrData(QStringView formatData, QStringView nativeData);
  // The same for text that is all ASCII, without a formatted text: its bytes are its ANSI
  // bytes and, widened, its UTF-16.
  void WriteAsciiStrData(QLatin1StringView nativeData);
  void WriteLongData(const QString& formatData, std::int32_t nativeData);
  void WriteInt64Data(const QString& formatData, std::int64_t nativeData);
  void WriteBoolData(const QString& formatData, bool nativeData);
  void WriteFloatData(const QString& formatData, double nativeData);
  // Currency and BCD values travel as the currency integer: units of 1/10000.
  void WriteCurrData(const QString& formatData, std::int64_t nativeData);
  void WriteBCDData(const QString& formatData, std::int64_t nativeData) { WriteCurrData(formatData, nativeData); }
  // Days since 1899-12-30, the time as the fraction.
  void WriteDateTimeData(const QString& formatData, double nativeData);
  void WriteBlobData(const void* buffer, std::int32_t len);

  int AddPad = 4096;
  int FieldCount() const { return FFieldCount; }
  // Bytes written.
  int BufferSize() const { return int(FRowBufPtr); }
  // Bytes allocated.
  int Capacity() const { return int(FRowBufSize); }
  const std::uint8_t* Buffer() const { return FRowBuf.get(); }

private:
  void Room(std::size_t count);
  void Put(const void* data, std::size_t count);
  void PutString(QStringView text);
  void PutString(QLatin1StringView ascii);
  // A string value: its UTF-16 bytes, then its ANSI bytes, each under its tag and count.
  // putUnicode and putAnsi write them at the pointer they are given and answer the count.
  template <class PutUnicode, class PutAnsi> void PutStringValue(PutUnicode putUnicode, PutAnsi putAnsi);
  void SetSlot(int slot, std::int32_t value);
  // Writes the formatted text when asked, then the native value of nativeSize bytes through
  // putNative, and moves to the next column.
  template <class PutNative>
  void WriteValue(QStringView formatData, bool withFormat, std::size_t nativeSize, PutNative putNative);
  template <class T> void WriteNumber(const QString& formatData, bool withFormat, T value);

  std::unique_ptr<std::uint8_t[]> FRowBuf;
  std::size_t FRowBufSize = 4096;
  std::size_t FRowBufPtr = 0;
  int FFieldIndex = 0;
  int FFieldCount = 0;
};

// The field list a driver hands back: the items and the strings they point at.
class TDLFieldListManager {
public:
  // Drops the previous list; 0 leaves no list.
  void AllocFieldList(int count);
  // The full name is left null when it equals the field name, letter case ignored.
  void SetFieldItem(int index, const QString& fieldName, TRPDataType dataType, int width, const QString& fullName,
                    const QString& description);
  int FieldCount() const { return int(FItems.size()); }
  TDLFieldItem* FieldList() { return FItems.empty() ? nullptr : FItems.data(); }

private:
  struct ItemText {
    std::u16string FieldName, FullName, Description;
  };
  std::vector<TDLFieldItem> FItems;
  std::vector<ItemText> FTexts;
};

} // namespace qx
