// Fuzz target: a whole project file read by the project manager, with the tests' small
// component classes registered. Whatever the input, the reader either finishes or raises
// an exception of the program's family, without reading outside its buffers; a project it
// finished reading is written again.

#include "report/project/RvProjMan.h"

#include "ProjectFixture.h"

#include "platform/sys/Exception.h"
#include "platform/ui/TestDriver.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  qx::test::RegisterTestClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qx::TestDriver driver; // answers the "Unknown class" box
  driver.Boxes.clear();
  QBuffer in;
  in.setData(reinterpret_cast<const char*>(data), qsizetype(size));
  in.open(QIODevice::ReadOnly);
  qx::TDuzoContainerControl owner(nullptr);
  auto* project = new qx::TDuzoProjectManager(&owner);
  try {
    project->LoadFromStream(in);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    project->SaveToStream(out);
  } catch (const qx::Exception&) {
    // Damaged input is refused; that is an expected outcome.
  }
  return 0;
}
