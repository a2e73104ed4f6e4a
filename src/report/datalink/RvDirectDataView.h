#pragma once
// TDuzoDataView: the data view of a report project that reads its columns and rows from an
// application's data connection, named by ConnectionName, over the data channel; the
// connection may live in this process or in another one.

#include "report/project/RvData.h"
#include "report/project/RvDataComm.h"

#include <vector>

namespace qx {

class TDuzoDataView : public TDuzoBaseDataView {
public:
  explicit TDuzoDataView(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  QString ConnectionName() const { return FConnectionName; }
  void SetConnectionName(const QString& value) { FConnectionName = value; }
  const TDuzoDataConnection& DataCon() const { return FDataCon; }
  void SetDataCon(const TDuzoDataConnection& value) { FDataCon.Assign(value); }

  // Opens the connection and reads its columns; a failure aborts the running report.
  void Open() override;
  void Close() override;
  void AfterReport() override;
  void FetchRow(int eventType) override;
  void SetFilter(const std::vector<TDuzoFilterItem>& filter) override;
  void SetRemoteSort(const QStringList& sortList) override;
  // The connection's column descriptions, read on their own under the controller lock;
  // nothing when the lock is refused.
  void CreateFields(std::vector<TDuzoDataFieldInfo>& fieldList);
  // The base's discovery: reads the descriptions; only a designer would keep them.
  void CreateFields() override;

private:
  // Reads the column descriptions of command 4 and binds the view's fields to them.
  void ReadColumns();
  void ErrorBox(const QString& text) const;

  QString FConnectionName;
  TDuzoDataConnection FDataCon;
};

// Registers the direct data view (group "RVCL").
void RegisterDirectDataView();

} // namespace qx
