#pragma once
// What the report benchmarks share: a stopwatch, and their main, which runs the registered
// benchmarks inside an offscreen application after the benchmark's own set-up.

#include "platform/ui/Application.h"

#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace qx::bench {

// The seconds the work takes.
inline double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
