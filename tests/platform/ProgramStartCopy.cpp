// The program's start as far as Qt goes: it makes the application object, as the program does,
// says what QT_PLUGIN_PATH then holds (what a program it starts would inherit), and ends. Tests
// run a copy of it placed in a folder of their own, as the program's folder.

#include "platform/ui/Application.h"

#include <QtGlobal>

#include <cstdio>

int main(int argc, char** argv) {
  qx::TApplication app(argc, argv);
  if (qEnvironmentVariableIsSet("QT_PLUGIN_PATH")) std::printf("QT_PLUGIN_PATH=%s\n", qgetenv("QT_PLUGIN_PATH").constData());
  else std::printf("QT_PLUGIN_PATH unset\n");
  return 0;
}
