// A second process for the data channel's tests: holds the named mutex given on the command
// line, says "H" on its output once it does, and lets it go when its input closes.

#include "platform/sys/NamedObjects.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const auto mutex = qx::OpenNamedMutex(QString::fromUtf8(argv[1]));
  if (!mutex || !mutex->WaitFor(5000)) return 1;
  std::fputs("H\n", stdout);
  std::fflush(stdout);
  while (std::fgetc(stdin) != EOF) {
  }
  mutex->Release();
  return 0;
}
