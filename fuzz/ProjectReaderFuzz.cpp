// Fuzz target: the block codec's decoder and the stream primitives of project files. The
// first byte chooses what reads the rest; whatever the input, the readers either finish or
// raise an exception of the program's family, without reading outside their buffers.

#include "report/project/RvCmHuff.h"
#include "report/project/RvUtil.h"

#include "platform/sys/Exception.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  try {
    switch (data[0] % 2) {
    case 0: DecodeBlock(input); break;
    default: ReadPrimitives(input); break;
    }
  } catch (const qx::Exception&) {
    // Damaged input is refused; that is an expected outcome.
  }
  return 0;
}
