#pragma once
// The main of the report benchmarks: the registered benchmarks run inside an offscreen
// application, after the benchmark's own set-up.

#include "platform/ui/Application.h"

#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

namespace qx::bench {

inline int RunOffscreenBenchmarks(int argc, char** argv, const std::function<void()>& setUp = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TApplication app(argc, argv);
  app.Initialize();
  if (setUp) setUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace qx::bench
