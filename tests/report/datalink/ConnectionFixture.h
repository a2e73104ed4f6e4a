#pragma once
// Connections for the data channel's tests: one over a table in memory, and a host process
// that serves one to this process from outside.

#include "report/datalink/RpCon.h"

#include <QProcess>
#include <QVariant>

#include <vector>

namespace qx::test {

struct TableColumn {
  QString Name;
  TRPDataType Type;
};
// A value per column: a null QVariant writes a null value; strings, integers (int),
// currency (qint64 in 1/10000) and blobs (QByteArray) as the column's type says.
using TableRow = std::vector<QVariant>;

class TableConnection : public TRvCustomConnection {
public:
  TableConnection(const QString& name, std::vector<TableColumn> columns, std::vector<TableRow> rows);
  std::vector<TableColumn> Columns;
  std::vector<TableRow> Rows;

protected:
  void DoGetCols() override;
  void DoOpen() override;
  void DoGetRow() override;
};

// Rows "Row 1" ... with their Number and an Amount of Number × 1.2345; a broken one fails
// to open.
class CountingConnection : public TRvCustomConnection {
public:
  CountingConnection(const QString& name, int rows, bool broken = false);

protected:
  void DoGetCols() override;
  void DoOpen() override;
  void DoGetRow() override;

private:
  int Rows;
  bool Broken;
};

// A host process serving a CountingConnection, running until destroyed.
class ConnectionHost {
public:
  ConnectionHost(const QString& name, int rows, bool broken = false);
  ~ConnectionHost();
  bool Listening() const { return FListening; }
  qint64 ProcessId() const { return Process.processId(); }

private:
  QProcess Process;
  bool FListening = false;
};

} // namespace qx::test
