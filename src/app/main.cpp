// Quillex 2021: payroll for small businesses.

#include "app/ProgramEntry.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
  qx::TApplication app(argc, argv);
  return qx::RunProgram(app);
}
