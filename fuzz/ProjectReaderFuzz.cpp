// Fuzz target: the block codec's decoder, the stream primitives of project files and the
// component reader (into a page of a project with the tests' small component classes), whose
// result the writer then stores again. The first byte chooses what reads the rest; whatever
// the input, the readers either finish or raise an exception of the program's family,
// without reading outside their buffers.

#include "report/project/RvCmHuff.h"
#include "report/project/RvFiler.h"
#include "report/project/RvUtil.h"

#include "ProjectFixture.h"

#include "platform/sys/Exception.h"
#include "platform/ui/TestDriver.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void DecodeBlock(const QByteArray& input) {
  QBuffer in;
  in.setData(input);
  in.open(QIODevice::ReadOnly);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  qx::LzwDecode(in, out);
}

// Reads nested blocks of strings and indexes, as a project file's records do.
void ReadPrimitives(const QByteArray& input) {
  QBuffer in;
  in.setData(input);
  in.open(QIODevice::ReadOnly);
  qx::TStreamHelper helper(in);
  int depth = 0;
  while (!helper.Empty()) {
    switch (helper.ReadByte() % 4) {
    case 0:
      if (depth < 8) {
        helper.StartReadBlock();
        ++depth;
      }
      break;
    case 1:
      if (depth > 0) {
        helper.FinishReadBlock();
        --depth;
      }
      break;
    case 2: helper.ReadString(); break;
    default: helper.ReadIndex(); break;
    }
  }
}

// Reads a page record, as a project file's page block holds it.
void ReadPage(const QByteArray& input) {
  static qx::TestDriver driver; // answers the "Unknown class" box
  driver.Boxes.clear();
  qx::test::RegisterTestClasses();
  QBuffer in;
  in.setData(input);
  in.open(QIODevice::ReadOnly);
  qx::TStreamHelper helper(in);
  qx::test::TestProject project(nullptr);
  auto* page = new qx::TDuzoPage(&project);
  qx::TDuzoReader reader(helper);
  reader.AddComponents = true;
  reader.ReadIntoComponent(*page);
  // Whatever the reader built, the writer can store again.
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  qx::TStreamHelper outHelper(out);
  qx::TDuzoWriter writer(outHelper);
  writer.WriteComponent(*page, true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  try {
    switch (data[0] % 3) {
    case 0: DecodeBlock(input); break;
    case 1: ReadPrimitives(input); break;
    default: ReadPage(input); break;
    }
  } catch (const qx::Exception&) {
    // Damaged input is refused; that is an expected outcome.
  }
  return 0;
}
