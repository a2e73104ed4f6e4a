#pragma once
// Running hand-assembled code in a module whose data segment the test fills and reads.

#include "fixtures/ModuleBuilder.h"

#include "report/script/RvLECPU.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <variant>

namespace qx::test {

// An object reference as a script holds it.
struct ScriptObject {
  const void* Object;
};
// A native call's argument: a text, an integer, a double or an object.
using ScriptArg = std::variant<QString, std::int32_t, double, ScriptObject>;

// Puts the arguments into the caller's slots, as compiled code does before a native call.
inline void SetArgs(TExternalCaller& caller, std::initializer_list<ScriptArg> args) {
  caller.InitParams();
  for (const ScriptArg& arg : args) {
    if (const auto* text = std::get_if<QString>(&arg)) {
      const TStringHandle handle = ScriptStringMake(*text);
      caller.AddValueParam(&handle, 8);
    } else if (const auto* n = std::get_if<std::int32_t>(&arg)) {
      caller.AddValueParam(n, 4);
    } else if (const auto* d = std::get_if<double>(&arg)) {
      caller.AddValueParam(d, 8);
    } else {
      caller.AddVarParam(TRCPU::Addr(std::get<ScriptObject>(arg).Object));
    }
  }
}

struct ScriptRun {
  explicit ScriptRun(const QString& code, int dataSize = 64) {
    builder.Code(code);
    il().SetDataSize(dataSize);
  }
  TILManager& il() { return builder.Module().ILManager(); }
  template <class T> void Set(int offset, T value) { std::memcpy(il().DataSeg() + offset, &value, sizeof value); }
  template <class T> T Get(int offset) {
    T value;
    std::memcpy(&value, il().DataSeg() + offset, sizeof value);
    return value;
  }
  void SetText(int offset, const QString& text) { Set<TStringHandle>(offset, ScriptStringMake(text)); }
  QString Text(int offset) { return ScriptStringText(Get<TStringHandle>(offset)); }
  void Run(int position = 0) { builder.Module().Execute(position, state); }

  ModuleBuilder builder;
  std::shared_ptr<void> state;
};

} // namespace qx::test
