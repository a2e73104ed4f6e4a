#pragma once
// Data rows (one buffer per record: a field directory, native values and preformatted
// texts) and the data field components that read their view's current row and convert the
// value to text, numbers, dates, currency or raw bytes. A row comes from a data source that
// may be another process: every offset and length in it is checked, and a value that does
// not lie inside the row reads as null.

#include "report/project/RvClass.h"
#include "report/project/RvDataComm.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace qx {

class TDuzoBaseDataView;

enum TDataRowType : std::uint8_t { rtFirst, rtMiddle, rtLast };

class TDuzoDataRow {
public:
  // A buffer of that many bytes, zero-filled.
  void Init(std::size_t size) { Data = QByteArray(qsizetype(size), '\0'); }
  // Copies the bytes, which may live in a buffer the caller reuses; the row's own storage
  // is reused when nothing else shares it.
  void Assign(QByteArrayView bytes);
  void Clear() { Data.clear(); }
  // Gives dest this row's buffer and clears this row.
  void MoveTo(TDuzoDataRow& dest);
  bool HasData() const { return !Data.isEmpty(); }
  qsizetype DataSize() const { return Data.size(); }
  const QByteArray& Bytes() const { return Data; }

  // The native value of the field with at least `need` bytes inside the row; null when the
  // field is null, has no entry or does not fit.
  const std::uint8_t* GetNativePtr(int fieldIdx, std::size_t need = 0) const;
  // The same place as a reader of the row from there on; empty where GetNativePtr is null.
  std::optional<TByteReader> NativeValue(int fieldIdx, std::size_t need = 0) const;
  bool IsNull(int fieldIdx) const;
  // The decoded string at the native or formatted place; "" when there is none.
  QString GetNativeStr(int fieldIdx) const;
  QString GetFormattedStr(int fieldIdx) const;
  // The counted bytes of a blob, memo or graphic; empty for a null value.
  QByteArray GetNativeData(int fieldIdx) const;

  TDataRowType DataRowType = rtMiddle;
  TDuzoDataRow* Next = nullptr;

private:
  std::int32_t DirectoryEntry(int fieldIdx, int which) const;
  QString DecodeAt(std::int32_t offset) const;
  QByteArray Data;
};

// Decodes an encoded string (kind 2 UTF-16, kind 1 ANSI, ended by a kind ≤ 0) of at most
// `size` bytes.
QString DecodeRowString(const std::uint8_t* data, std::size_t size);

// The width of a native value of the type (a counted value: its count).
int DataSizeOfType(TRPDataType type);

using TDateTimeValue = double; // days since 1899-12-30, time as fraction

class TDuzoDataField : public TDuzoComponent {
public:
  explicit TDuzoDataField(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  virtual TRPDataType GetDataType() const { return dtString; }
  virtual QString GetAsString() const;
  virtual bool GetAsBoolean() const { return GetAsInteger() != 0; }
  virtual std::int32_t GetAsInteger() const;
  virtual std::int64_t GetAsInt64() const;
  virtual double GetAsFloat() const;
  // Units of 1/10000.
  virtual std::int64_t GetAsCurrency() const;
  virtual TDateTimeValue GetAsDateTime() const;
  virtual TDateTimeValue GetAsDate() const;
  virtual TDateTimeValue GetAsTime() const;
  virtual QByteArray GetAsBlob() const;
  int DataSize() const;
  bool IsNull() const;

  int DataIndex = 0;
  bool Calculated() const { return FCalculated; }
  void SetCalculated(bool v) { FCalculated = v; }
  QString Description() const { return FDescription; }
  void SetDescription(const QString& v) { FDescription = v; }
  QString FieldName() const { return FFieldName; }
  void SetFieldName(const QString& value);
  QString FullName() const { return FFullName; }
  void SetFullName(const QString& v) { FFullName = v; }
  QString NullText() const { return FNullText; }
  void SetNullText(const QString& v) { FNullText = v; }
  int Size() const { return FSize; }
  void SetSize(int v) { FSize = v; }
  // Keeps the parent as a data view too, so that reading a value need not find it again.
  void SetParent(TDuzoComponent* value) override;

protected:
  // The bytes of the native value that must lie inside the row.
  std::size_t NativeWidth() const;
  // The active row of the parent view; raises when the parent is no data view.
  const TDuzoDataRow& Row() const;
  TDuzoBaseDataView& View() const;

private:
  TDuzoBaseDataView* FView = nullptr;  // the parent when it is a data view
  QString FFieldName;
  int FSize = 10;
  QString FFullName;
  QString FDescription;
  QString FNullText;
  bool FCalculated = false;
};

class TDuzoFormattedField : public TDuzoDataField {
public:
  using TDuzoDataField::TDuzoDataField;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  QString DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString& v) { FDisplayFormat = v; }

private:
  QString FDisplayFormat;
};

// One class per data type; the macro keeps the class boilerplate in one place.
#define QX_DATA_FIELD_CLASS                                                                                    \
  static const TDuzoClassInfo& StaticClass();                                                                        \
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

class TDuzoStringField : public TDuzoDataField {
public:
  using TDuzoDataField::TDuzoDataField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtString; }
  QString GetAsString() const override;
};

class TDuzoIntegerField : public TDuzoFormattedField {
public:
  using TDuzoFormattedField::TDuzoFormattedField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtInteger; }
  QString GetAsString() const override;
  std::int32_t GetAsInteger() const override { return std::int32_t(GetAsInt64()); }
  std::int64_t GetAsInt64() const override;
  double GetAsFloat() const override { return double(GetAsInt64()); }
  std::int64_t GetAsCurrency() const override { return GetAsInt64() * 10000; }
};

class TDuzoInt64Field : public TDuzoIntegerField {
public:
  using TDuzoIntegerField::TDuzoIntegerField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtInt64; }
  std::int64_t GetAsInt64() const override;
};

class TDuzoBooleanField : public TDuzoDataField {
public:
  using TDuzoDataField::TDuzoDataField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtBoolean; }
  QString GetAsString() const override;
  bool GetAsBoolean() const override;
  std::int32_t GetAsInteger() const override { return GetAsBoolean() ? 1 : 0; }
  QString TextTrue() const { return FTextTrue; }
  void SetTextTrue(const QString& v) { FTextTrue = v; }
  QString TextFalse() const { return FTextFalse; }
  void SetTextFalse(const QString& v) { FTextFalse = v; }

private:
  QString FTextTrue;
  QString FTextFalse;
};

class TDuzoFloatField : public TDuzoFormattedField {
public:
  using TDuzoFormattedField::TDuzoFormattedField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtFloat; }
  QString GetAsString() const override;
  std::int32_t GetAsInteger() const override { return std::int32_t(GetAsInt64()); }
  std::int64_t GetAsInt64() const override;
  double GetAsFloat() const override;
  std::int64_t GetAsCurrency() const override;
};

class TDuzoCurrencyField : public TDuzoFormattedField {
public:
  using TDuzoFormattedField::TDuzoFormattedField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtCurrency; }
  QString GetAsString() const override;
  std::int32_t GetAsInteger() const override { return std::int32_t(GetAsCurrency() / 10000); }
  std::int64_t GetAsInt64() const override { return GetAsCurrency() / 10000; }
  double GetAsFloat() const override { return double(GetAsCurrency()) / 10000.0; }
  std::int64_t GetAsCurrency() const override;
};

class TDuzoBCDField : public TDuzoCurrencyField {
public:
  using TDuzoCurrencyField::TDuzoCurrencyField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtBCD; }
};

class TDuzoDateTimeField : public TDuzoFormattedField {
public:
  using TDuzoFormattedField::TDuzoFormattedField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtDateTime; }
  QString GetAsString() const override;
  TDateTimeValue GetAsDateTime() const override;
  TDateTimeValue GetAsDate() const override;
  TDateTimeValue GetAsTime() const override;
  double GetAsFloat() const override { return GetAsDateTime(); }

protected:
  // The value this class prints: the date-time, or its date or time part.
  virtual TDateTimeValue PrintedValue() const { return GetAsDateTime(); }
};

class TDuzoDateField : public TDuzoDateTimeField {
public:
  using TDuzoDateTimeField::TDuzoDateTimeField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtDate; }
  TDateTimeValue GetAsDateTime() const override { return GetAsDate(); }
  TDateTimeValue GetAsTime() const override { return 0; }

protected:
  TDateTimeValue PrintedValue() const override { return GetAsDate(); }
};

class TDuzoTimeField : public TDuzoDateTimeField {
public:
  using TDuzoDateTimeField::TDuzoDateTimeField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtTime; }
  TDateTimeValue GetAsDateTime() const override { return GetAsTime(); }
  TDateTimeValue GetAsDate() const override { return 0; }

protected:
  TDateTimeValue PrintedValue() const override { return GetAsTime(); }
};

class TDuzoBlobField : public TDuzoDataField {
public:
  using TDuzoDataField::TDuzoDataField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtBlob; }
  QString GetAsString() const override;
};

class TDuzoMemoField : public TDuzoBlobField {
public:
  using TDuzoBlobField::TDuzoBlobField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtMemo; }
};

class TDuzoGraphicField : public TDuzoBlobField {
public:
  using TDuzoBlobField::TDuzoBlobField;
  QX_DATA_FIELD_CLASS
  TRPDataType GetDataType() const override { return dtGraphic; }
  QString GetAsString() const override;
};

#undef QX_DATA_FIELD_CLASS

// Registers the field classes (module "RvData").
void RegisterDataFieldClasses();

} // namespace qx
