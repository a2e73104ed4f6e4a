#pragma once
// Running hand-assembled code in a module whose data segment the test fills and reads.

#include "fixtures/ModuleBuilder.h"

#include "report/script/RvLECPU.h"

#include <cstring>
#include <memory>

namespace qx::test {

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
