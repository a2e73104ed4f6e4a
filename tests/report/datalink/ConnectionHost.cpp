// A second process for the data channel's tests and benchmark: hosts one counting data
// connection that other processes can reach, says "R" on its output once it is listening,
// and ends when its input closes. Arguments: the connection name, the number of rows, and
// "broken" for a connection whose open fails.

#include "ConnectionFixture.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  QCoreApplication app(argc, argv);
  qx::test::CountingConnection connection(QString::fromUtf8(argv[1]), std::atoi(argv[2]),
                                          argc > 3 && std::strcmp(argv[3], "broken") == 0);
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
