// A second process for the named-mutex test: tries the mutex named on the command line
// for the given milliseconds; exit code 1 when it got it, 0 when not.

#include "report/engine/composer/RpDefine.h"

#include <QString>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  qx::TMutexHandle mutex = qx::OpenOrCreateMutex(QString::fromUtf8(argv[1]));
  return mutex && mutex->WaitFor(std::atoi(argv[2])) ? 1 : 0;
}
