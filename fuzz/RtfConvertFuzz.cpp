// Fuzz target: any text handed to the rich-text converter becomes format codes that the
// paragraph format parser reads back, or raises an exception of the program's family;
// nothing crashes, hangs or allocates without limit.

#include "report/engine/composer/RpRPTF.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString rtf = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    const QString codes = qx::RtfToRptf(rtf);
    qx::TFormatState state = qx::NewFormatState();
    qx::ApplyRptfToFormatState(state, codes);
  } catch (const qx::Exception&) {
    // Text the converter cannot read is refused; that is an expected outcome.
  }
  return 0;
}
