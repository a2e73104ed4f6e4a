// Fuzz target: the compiled-module reader and the interpreter. The first byte chooses
// whether the rest is a module stream (read, bound to a few native functions and run) or
// bare code run in a module that uses a second one. Whatever the input, the runtime either
// finishes or raises an exception of the program's family, without touching memory
// outside what the run may reach.

#include "report/script/RvLECPU.h"
#include "report/script/RvLEModule.h"
#include "report/script/RvLEOpcodes.h"

#include "platform/sys/Exception.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

using namespace qx;

constexpr std::int32_t MaxSegment = 1 << 14; // larger segments are valid but only slow the fuzzer

QString Concat(QString a, QString b) { return a + b; }
double Half(double x) { return x / 2; }
std::int32_t Length(QString s) { return std::int32_t(s.size()); }
TNativeResult Swap(TNativeCall& call) {
  const QString text = call.VarText(0);
  call.SetVarText(0, text + text.left(1));
  call.SetVarWord(1, std::uint16_t(text.size()));
  return {};
}

void RegisterNatives() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterExternalFunction(NativeAdapter<&Concat>, "CONCAT", "FUZZ");
  RegisterExternalFunction(NativeAdapter<&Half>, "HALF", "FUZZ");
  RegisterExternalFunction(NativeAdapter<&Length>, "LENGTH", "FUZZ");
  RegisterExternalFunction(Swap, "SWAP", "FUZZ");
}

void Run(TRCPUModule& module) {
  TILManager& il = module.ILManager();
  if (il.DataSize() > MaxSegment || il.StackSize > MaxSegment) return;
  il.StepLimit = 1000;
  std::uint64_t self = 0;
  QString value = QStringLiteral("text");
  std::shared_ptr<void> state;
  for (int resume = 0; resume < 3; ++resume) {
    if (!state) {
      module.PushParam(&self);
      module.PushStringParam(&value);
    }
    module.Execute(il.StartCO, state);
    if (!state) break;
  }
}

void RunStream(const QByteArray& input) {
  QBuffer buffer;
  buffer.setData(input);
  buffer.open(QIODevice::ReadOnly);
  std::unique_ptr<TRCPUModule> module = TRCPUModule::CreateFromStream(buffer, nullptr, nullptr);
  module->ModuleName = QStringLiteral("FUZZ");
  BindExternalFunctions(module.get());
  Run(*module);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  module->SaveToStream(out);
}

void RunCode(const QByteArray& input) {
  TRCPUModule used;
  used.ILManager().SetDataSize(32);
  used.ILManager().SetCode({qx::op::Return, 0, qx::op::Halt});
  TRCPUModule module;
  module.AppendUsedModule(&used);
  module.AppendUsedModule(nullptr);
  module.ILManager().SetDataSize(64);
  module.ILManager().StackSize = 1024;
  module.ILManager().SetCode(std::vector<std::uint8_t>(input.begin(), input.end()));
  Run(module);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  RegisterNatives();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  try {
    if (data[0] % 2 == 0) RunStream(input);
    else RunCode(input);
  } catch (const qx::Exception&) {
    // Damaged modules and faulty code are refused; that is an expected outcome.
  }
  // Strings that damaged code left unreleased go with the run.
  ScriptStringClearAll();
  return 0;
}
