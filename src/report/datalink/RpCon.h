#pragma once
// TRvCustomConnection: the application side of the data channel. A connection offers one set
// of rows to reports under its component name: it declares columns, writes rows and keeps a
// local filter in the shared buffer, through its virtual operations or its events. A report
// of this process reaches it through DataConnectManager; a report of another process through
// its worker thread, which hands every command to the thread that owns the connection. A
// request comes from another process: every read from it is bounded by the buffer, and every
// write makes room first, moving the message into a growth buffer when it outgrows its own.

#include "report/engine/composer/RpDefine.h"
#include "report/project/RvDataComm.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qx {

class TRvCustomConnection;
class TDataConnectThread;

// Scoped: the preview's ruler types use the name rtNone too.
enum class TRuntimeVisibility : std::uint8_t { rtNone, rtDeveloper, rtEndUser };

using TRPConnectorEvent = std::function<void(TRvCustomConnection& connection)>;
using TRPEOFEvent = std::function<void(TRvCustomConnection& connection, bool& eof)>;
using TRPValidateRowEvent = std::function<void(TRvCustomConnection& connection, bool& validRow)>;

// The size of a stored filter value per column type.
inline constexpr std::array<int, 13> DataTypeSizes{8, 4, 1, 8, 8, 8, 8, 8, 8, 0, 0, 0, 8};

// One declared column, in declaration order, with the filter value set for it.
class TDataConnectFieldDef {
public:
  TRPDataType DataType = dtString;
  QString FieldName;  // the column's own name, before aliasing
  bool Included = true;
  int FieldIndex = -1; // among the included columns; an excluded one has its predecessor's
  QString StrData;
  std::array<std::uint8_t, 8> BinData{};
  int DataSize = 0; // 0: no filter
};

// The channel's values (TChannelValues) are written and read at the current place: reads
// beyond the buffer raise EReportPrinter; writes grow the message into a growth buffer.
class TRvCustomConnection : public TRpComponent,
                            public TDuzoConnectionEnd,
                            public TChannelValues<TRvCustomConnection> {
public:
  explicit TRvCustomConnection(TComponent* owner);
  ~TRvCustomConnection() override;

  // Lines "Column=Alias"; an empty alias leaves the column out.
  QStringList FieldAliasList;
  bool LocalFilter = true;
  TRuntimeVisibility RuntimeVisibility() const { return FRTVisible; }
  // Developer or end-user visibility makes the connection reachable from other processes:
  // its worker thread starts and listens under the component name, so name it first.
  void SetRuntimeVisibility(TRuntimeVisibility value);

  TRPConnectorEvent OnFirst, OnNext, OnGetCols, OnGetRow, OnSetFilter, OnGetSorts, OnSetSort, OnOpen, OnRestore;
  TRPEOFEvent OnEOF;
  TRPValidateRowEvent OnValidateRow;

  int DataIndex = 0;
  int DataRows = 0;
  QString FilterFieldName, FilterFieldOp, FilterFieldData;

  // Columns, from DoGetCols or OnGetCols.
  void WriteField(const QString& name, TRPDataType dataType, int width, const QString& fullName,
                  const QString& description);
  // Row values, from DoGetRow or OnGetRow: one call per declared column, in order.
  void WriteStrData(const QString& formatData, const QString& nativeData);
  void WriteIntData(const QString& formatData, std::int32_t nativeData);
  void WriteInt64Data(const QString& formatData, std::int64_t nativeData);
  void WriteBoolData(const QString& formatData, bool nativeData);
  void WriteFloatData(const QString& formatData, double nativeData);
  // Currency and BCD: the amount in units of 1/10000.
  void WriteCurrData(const QString& formatData, std::int64_t nativeData);
  void WriteBCDData(const QString& formatData, std::int64_t nativeData);
  void WriteDateTimeData(const QString& formatData, double nativeData);
  void WriteBlobData(const void* buffer, std::int32_t length);
  void WriteNullData();

  // The next filter item of a request; false at its end.
  bool GetFilterItem();
  bool ReadFilterItem(QString& fieldName, QString& fieldOp, QString& fieldData);
  // The definition of the column's own name (ignoring case), or null.
  TDataConnectFieldDef* FindFieldDef(const QString& fieldName);
  // The definition of the value to be written next, or null past the last.
  TDataConnectFieldDef* CurrentFieldDef();
  const std::vector<TDataConnectFieldDef>& FieldDefList() const { return FFieldDefList; }

  void ClearBuffer();
  void FixupBufferHeader();
  void ClearBufferHeader();
  bool GetEOF();
  // The growth buffer in use: 0 none, 1 or 2.
  int CurrentFileMap() const { return FCurrentFileMap; }

  void ExecFirst();
  void ExecNext();
  void ExecEOF();
  void ExecGetCols();
  void ExecGetRow();
  void ExecSetFilter();
  void ExecGetSorts();
  void ExecSetSort();
  void ExecOpen();
  void ExecRestore();
  bool ExecValidateRow();
  // Runs the command handler of a command 1 to 10; false for any other number.
  bool ExecCommand(int command);
  bool RunCommand(int command) override;

protected:
  virtual void DoFirst();
  virtual void DoNext();
  virtual bool DoEOF();
  virtual void DoGetCols();
  virtual void DoGetRow();
  virtual void DoSetFilter() {}
  virtual void DoGetSorts();
  virtual void DoSetSort() {}
  virtual void DoOpen();
  virtual void DoRestore() {}
  virtual bool DoValidateRow() { return true; }

private:
  friend class TDataConnectThread;
  friend class TChannelValues<TRvCustomConnection>;
  // Makes room for count more bytes, moving the message into a growth buffer when needed.
  void EnsureBufferSpace(std::size_t count);
  std::uint8_t* Room(std::size_t count);
  TByteReader Input() const { return TByteReader(FileBuf, CurrentMapSize, FilePtr); }
  void ReadUpTo(std::size_t position) { FilePtr = position; }
  [[noreturn]] void ShortRead() const;
  void ReleaseGrowthBuffer();
  void WriteConnectInfo();
  // The definition the next value belongs to; raises past the last.
  TDataConnectFieldDef& FieldForValue();
  void CheckFieldType(const TDataConnectFieldDef& def, std::initializer_list<TRPDataType> types) const;
  // Whether the current row has failed the local filter, testing the value when the row
  // was still valid: native holds its bytes as written, text the string of a string value.
  bool FilterRejects(const TDataConnectFieldDef& def, const QByteArray& native, const QString* text);
  // The common path of the typed writers: the native value's bytes, preceded by the
  // formatted text when there is one.
  void WriteValue(std::initializer_list<TRPDataType> types, const QString* formatted, const QByteArray& native,
                  const QString* text = nullptr);
  void SetNativeOffset(std::int32_t offset);
  void SetFormattedOffset();
  void NextField();
  void ClearFieldFilters();

  std::shared_ptr<TSharedMemory> NormFileMap;
  std::uint8_t* NormFileBuf = nullptr;
  std::shared_ptr<TSharedMemory> AltFileMap;
  std::size_t CurrentMapSize = DataBufferSize;
  std::uint8_t FCurrentFileMap = 0;
  std::uint8_t* FileBuf = nullptr;
  std::size_t FilePtr = 8;       // offset in the buffer in use
  std::size_t RowHeaderPtr = 0;  // offset of the current row's offset table
  std::vector<TDataConnectFieldDef> FFieldDefList;
  int FieldIdx = 0;
  int IncludedFieldIdx = 0;
  bool LocalFilterValid = true;
  TRuntimeVisibility FRTVisible = TRuntimeVisibility::rtDeveloper;
  std::unique_ptr<TDataConnectThread> Thread;
};

// The live connections of the process, by component name.
class TDataConnectManager {
public:
  void AddConnection(TRvCustomConnection* connection);
  void RemoveConnection(TRvCustomConnection* connection);
  // The first connection whose name equals the name, ignoring case; null when none.
  TRvCustomConnection* FindConnection(const QString& connectName) const;

private:
  std::vector<TRvCustomConnection*> FConnectList;
};

extern TDataConnectManager DataConnectManager;

} // namespace qx
