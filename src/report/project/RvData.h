#pragma once
// TDuzoBaseDataView: the abstract data source of a report project, with its cursor, the
// read-ahead buffer that lets a band look at rows to come and return, and lookups; and the
// data-text language that data-aware components print (fields, other views' fields,
// parameters, page variables, report macros, quoted literals, "+" and "&").

#include "report/project/RvDataField.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace qx {

class TDuzoDataFieldInfo {
public:
  QString FieldName;
  TRPDataType DataType = dtString;
  int Width = 0;
  QString FullName;
  QString Description;
};

// Filter lists: triples of field name, operator and value (with its source field or null),
// ended by an empty string.
struct TDuzoFilterItem {
  QString FieldName;
  QString Operator;
  QString Value;
  TDuzoDataField* SourceField = nullptr;
};

class TDuzoBaseDataView : public TDuzoDataObject {
public:
  explicit TDuzoBaseDataView(TComponent* owner);
  ~TDuzoBaseDataView() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  // Reads a row: 1 the first, 2 the next, 5 the current. Sets the end flag and stores the
  // row through StoreFetchedRow.
  virtual void FetchRow(int eventType) = 0;
  virtual void First();
  virtual void Next();
  virtual void GetCurrentRow();
  virtual bool Eof() const { return AtEOF; }
  virtual void CreateFields() = 0;
  virtual void SetFilter(const std::vector<TDuzoFilterItem>& filter) = 0;
  virtual void SetRemoteSort(const QStringList& sortList) = 0;
  virtual bool CheckRowsLeft(int reqRows);
  virtual void SaveState();
  virtual void RestoreState();
  virtual bool CheckBeforeEOF();
  virtual void Peek(int amount);
  virtual void Unpeek();

  void Close() override;
  void AfterReport() override;
  bool AcceptChild(const TDuzoClassInfo& childClass) const override;
  void SetName(const QString& name) override;

  // The row the fields read.
  const TDuzoDataRow& ActiveDataRow() const;
  bool Empty() const { return FEmpty; }
  bool Saving() const { return FSaving; }
  // The field of that name ("View.Name", "<Name>" and any case accepted), or null.
  TDuzoDataField* FieldByName(const QString& fieldName);
  void SetDetailFilter(const QString& detailKeys, TDuzoBaseDataView* masterView, const QString& masterKeys,
                       const QString& sortKeys);

  bool DataOpened = false;

protected:
  // Stores a fetched row (null: no more rows): into DataRow, or at the tail of the
  // read-ahead buffer while saving.
  void StoreFetchedRow(const QByteArray* row);
  // Registers a field under its field name for FieldByName.
  void AddFieldName(const QString& name, TDuzoDataField* field);
  void ClearFieldNames() { FieldNameList.clear(); }
  // Saved rows are being replayed: filters and sorts must wait.
  bool Replaying() const { return ValueListPtr != nullptr; }
  bool AtEOF = true;
  bool FEmpty = false;

private:
  void MoveRow(int kind);
  TDuzoDataRow* AddValueRow(TDataRowType type);
  void PopValueRow();
  void FreeValueList();

  QHash<QString, TDuzoDataField*> FieldNameList; // by upper-case name
  bool FSaving = false;
  TDuzoDataRow DataRow;
  TDuzoDataRow* ValueListHead = nullptr;
  TDuzoDataRow* ValueListTail = nullptr;
  TDuzoDataRow* ValueListPtr = nullptr;
  bool StateSaveEOF = false;
  TDuzoDataRow* SaveValueListPtr = nullptr;
  bool SaveAtEOF = false;
  bool SaveSaving = false;
};

// Prefix and field name as one identifier: angle brackets removed, blanks as "_", other
// characters that are no letter, digit or "_" dropped.
QString MakeIdentifier(const QString& prefix, const QString& fieldName);

// The field's text, or "(invalid)" without a view or field of that name.
QString GetDataFieldText(TDuzoBaseDataView* view, const QString& fieldName);
// The display expression of the first row whose lookupField equals value; invalidText
// when there is none. The view's filter is removed again.
QString LookupFieldValue(TDuzoBaseDataView* view, const QString& value, TDuzoDataField* valueField,
                         const QString& lookupField, const QString& displayExpr, const QString& invalidText);
// Evaluates a data text as printed by the component context; bare field names read
// defaultView. Never raises for a bad term: it prints "(invalid)".
QString EvaluateDataText(const TDuzoComponent* context, TDuzoBaseDataView* defaultView, const QString& text);

void RegisterDataViewClasses();

} // namespace qx
