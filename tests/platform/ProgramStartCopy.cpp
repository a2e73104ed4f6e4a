// The program's start as far as Qt goes: it makes the application object, as the program does,
// and ends. Tests run a copy of it placed in a folder of their own, as the program's folder.

#include "platform/ui/Application.h"

int main(int argc, char** argv) {
  qx::TApplication app(argc, argv);
  return 0;
}
