#pragma once
// TDuzoDriverDataView: the data view of a report project that runs a query through a
// database object and reads its rows through the data-link driver interface. Older project
// files name the class "TDuzoSQLDataView", and its query and parameters "SQL" and "Params".

#include "report/datalink/RvDatabase.h"

#include "report/project/RvData.h"
#include "report/project/RvDataComm.h"

#include <QString>

#include <memory>
#include <vector>

namespace qx {

class TDuzoDriverDataView : public TDuzoBaseDataView {
public:
  explicit TDuzoDriverDataView(TComponent* owner);
  ~TDuzoDriverDataView() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  void DefineOverrides(TDuzoFiler& filer) override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;
  // Active (of the project item) opens and closes the view.
  // Takes a connection from the database and runs the expanded query. Each result column
  // feeds the child field of the same name; a column without a field is not listed, and a
  // field of another data type raises.
  void Open() override;
  void Close() override;
  // 1 the first row, 2 the next, 5 the current.
  void FetchRow(int eventType) override;
  // Runs the query to learn its columns and appends one entry per column; the view is
  // closed afterwards, also after an error.
  void CreateFields(std::vector<TDuzoDataFieldInfo>& fieldList);
  // The same without a list: only checks that the query runs.
  void CreateFields() override;
  // The filter is not sent to the driver: the query runs again.
  void SetFilter(const std::vector<TDuzoFilterItem>& filter) override;
  void SetRemoteSort(const QStringList& sortList) override;

  // The query with every :name of QueryParams replaced by the value of its line.
  QString ExpandQueryParams() const;

  TDuzoDatabase* Database() const { return FDatabase; }
  void SetDatabase(TDuzoDatabase* value) { FDatabase = value; }
  QString Query() const { return FQuery; }
  void SetQuery(const QString& value) { FQuery = value; }
  TDuzoStrings* QueryParams() const { return FQueryParams.get(); }
  void SetQueryParams(TDuzoStrings* value) { FQueryParams->Lines = value ? value->Lines : QStringList(); }
  QString QueryStruct() const { return FQueryStruct; }
  void SetQueryStruct(const QString& value) { FQueryStruct = value; }

private:
  bool FActive = false;
  TDuzoDatabase* FDatabase = nullptr;
  TDataConnection* FConnection = nullptr;
  std::unique_ptr<TDataResultSet> FResultSet;
  QString FQuery;
  QString FQueryStruct;
  std::unique_ptr<TDuzoStrings> FQueryParams;
};

// The text with every ":" + name whose identifier is exactly name (letter case ignored)
// replaced by value; ":" + a longer identifier stays as it is, and the value is inserted
// as it is, without being searched again.
QString ReplaceQueryParam(const QString& text, const QString& name, const QString& value);

// Registers the class and its older name (group "RVCL").
void RegisterDriverDataViewClasses();

} // namespace qx
