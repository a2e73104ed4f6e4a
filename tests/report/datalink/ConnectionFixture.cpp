/*
 * Supplies rows with known content to the data channel's tests. Both connections answer the base
 * class in the same three steps: they declare their columns, set the row count with DataIndex at 0
 * on opening, and write the row DataIndex points at, one value per column in declared order.
 * ConnectionHost puts such a connection in a child process and controls it through its pipes.
 */
#include "ConnectionFixture.h"

namespace qx::test {

TableConnection::TableConnection(const QString& name, std::vector<TableColumn> columns, std::vector<TableRow> rows)
    : TRvCustomConnection(nullptr), Columns(std::move(columns)), Rows(std::move(rows)) {
  SetName(name);
}

void TableConnection::DoGetCols() {
  for (const TableColumn& column : Columns) WriteField(column.Name, column.Type, 0, QString(), QString());
}

void TableConnection::DoOpen() {
  DataRows = int(Rows.size());
  DataIndex = 0;
}

void TableConnection::DoGetRow() {
  const TableRow& row = Rows[std::size_t(DataIndex)];
  for (std::size_t i = 0; i < Columns.size(); ++i) {
    const QVariant& value = row[i];
    if (value.isNull()) {
      // A null still fills its column's place, so the values after it stay lined up with their
      // columns.
      WriteNullData();
      continue;
    }
    switch (Columns[i].Type) {
    case dtInteger: WriteIntData(QString(), value.toInt()); break;
    case dtCurrency: WriteCurrData(QString(), value.toLongLong()); break;
    case dtBlob: {
      const QByteArray bytes = value.toByteArray();
      WriteBlobData(bytes.constData(), std::int32_t(bytes.size()));
      break;
    }
    default: WriteStrData(QString(), value.toString()); break;
    }
  }
}

CountingConnection::CountingConnection(const QString& name, int rows, bool broken)
    : TRvCustomConnection(nullptr), Rows(rows), Broken(broken) {
  SetName(name);
}

void CountingConnection::DoGetCols() {
  WriteField(QStringLiteral("Name"), dtString, 20, QString(), QString());
  WriteField(QStringLiteral("Number"), dtInteger, 0, QString(), QString());
  WriteField(QStringLiteral("Amount"), dtCurrency, 0, QString(), QString());
}

void CountingConnection::DoOpen() {
  if (Broken) RaiseReportError(QStringLiteral("This connection cannot open."));
  DataRows = Rows;
  DataIndex = 0;
}

void CountingConnection::DoGetRow() {
  WriteStrData(QString(), QStringLiteral("Row %1").arg(DataIndex + 1));
  WriteIntData(QString(), DataIndex + 1);
  // Row 3 writes 37035, which is 3.7035. The cast comes before the multiplication because a 32-bit
  // product would overflow from row 173,956 on.
  WriteCurrData(QString(), std::int64_t(DataIndex + 1) * 12345);
}

ConnectionHost::ConnectionHost(const QString& name, int rows, bool broken) {
  QStringList arguments{name, QString::number(rows)};
  if (broken) arguments << QStringLiteral("broken");
  Process.start(QStringLiteral(QX_CONNECTION_HOST), arguments);
  // A host that fails to start, or says nothing within ten seconds, leaves FListening false.
  FListening = Process.waitForReadyRead(10000) && Process.readLine().trimmed() == "R";
}

ConnectionHost::~ConnectionHost() {
  // The host reads end of file here and quits its event loop; it is killed only if that takes over
  // ten seconds.
  Process.closeWriteChannel();
  if (!Process.waitForFinished(10000)) Process.kill();
}

} // namespace qx::test
