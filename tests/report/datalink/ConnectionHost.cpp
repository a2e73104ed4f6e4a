// A second process for the data channel's tests and benchmark: hosts one data connection
// that other processes can reach, says "R" on its output once it is listening, and ends
// when its input closes. Arguments: the connection name, the number of rows, and "broken"
// for a connection whose open fails.

#include "report/datalink/RpCon.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Rows "Row 1" ... with their number and an amount of number × 1.2345.
class HostConnection : public qx::TRvCustomConnection {
public:
  HostConnection(int rows, bool broken) : TRvCustomConnection(nullptr), Rows(rows), Broken(broken) {}

protected:
  void DoGetCols() override {
    WriteField(QStringLiteral("Name"), qx::dtString, 20, QString(), QString());
    WriteField(QStringLiteral("Number"), qx::dtInteger, 0, QString(), QString());
    WriteField(QStringLiteral("Amount"), qx::dtCurrency, 0, QString(), QString());
  }
  void DoOpen() override {
    if (Broken) qx::RaiseReportError(QStringLiteral("This connection cannot open."));
    DataRows = Rows;
    DataIndex = 0;
  }
  void DoGetRow() override {
    WriteStrData(QString(), QStringLiteral("Row %1").arg(DataIndex + 1));
    WriteIntData(QString(), DataIndex + 1);
    WriteCurrData(QString(), std::int64_t(DataIndex + 1) * 12345);
  }

private:
  int Rows;
  bool Broken;
};

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  QCoreApplication app(argc, argv);
  HostConnection connection(std::atoi(argv[2]), argc > 3 && std::strcmp(argv[3], "broken") == 0);
  connection.SetName(QString::fromUtf8(argv[1]));
  connection.SetRuntimeVisibility(qx::TRuntimeVisibility::rtEndUser);
  std::fputs("R\n", stdout);
  std::fflush(stdout);
  std::thread input([&app] {
    while (std::fgetc(stdin) != EOF) {
    }
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  const int result = app.exec();
  input.join();
  return result;
}
