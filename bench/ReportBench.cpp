// Composing long reports: a 1,000-page report of dense text and ruled lines written into a
// page snapshot in memory, as the payroll journals are, by the snapshot writer alone and
// through a report run (status window, snapshot in memory, a preview that returns at
// once). Prints pages per second, bytes per page and the run's time against the writer's;
// no part of the tests.

#include "OffscreenMain.h"
#include "report/engine/RpFiler.h"
#include "report/engine/RpSystem.h"

#include "platform/ui/Application.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int Pages = 1000;

// One journal page: a heading, then rows of six boxed columns until the section is full.
void DrawJournal(qx::TBaseReport& w) {
  w.SetMarginLeft(0.5);
  w.SetMarginRight(0.5);
  w.SetMarginTop(0.5);
  w.SetMarginBottom(0.5);
  for (int page = 1; page <= Pages; ++page) {
    if (page > 1) w.NewPage();
    w.SetFont("Arial", 12);
    w.SetBold(true);
    w.PrintHeader(QStringLiteral("Payroll Journal - page %1").arg(page), qx::pjCenter);
    w.NewLine();
    w.SetFont("Arial", 8);
    w.ClearTabs();
    w.SetTab(0.5, qx::pjLeft, 2.0, 5, 15, 0);
    for (int c = 0; c < 5; ++c) w.SetTab(-1, qx::pjRight, 1.1, 5, 15, c % 2 ? 10 : 0);
    int row = 0;
    while (w.LinesLeft() > 1) {
      ++row;
      w.Print(QStringLiteral("\tEmployee %1, Department %2\t%3.00\t%4.50\t%5.25\t%6.75\t%7.10")
                  .arg(page * 100 + row)
                  .arg(row % 7)
                  .arg(1000 + row)
                  .arg(76 + row)
                  .arg(17 + row)
                  .arg(45 + row)
                  .arg(861 + row));
      w.NewLine();
    }
    w.FinishTabBox(-2);
  }
}

// threaded:0 is a run as the program makes it, letting the window system process its
// messages while it composes; threaded:1 composes without that, for comparison.
void BM_ComposeJournalIntoMemory(benchmark::State& state) {
  qint64 bytes = 0;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    qx::TRvNDRWriter writer(nullptr);
    writer.StreamMode = qx::smUser;
    writer.Stream = &buffer;
    writer.Threaded = state.range(0) != 0;
    writer.OnPrint = [&writer](qx::TComponent*) { DrawJournal(writer); };
    writer.Execute();
    bytes = buffer.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pages/s"] =
      benchmark::Counter(double(Pages) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes/page"] = double(bytes) / Pages;
}
BENCHMARK(BM_ComposeJournalIntoMemory)
    ->ArgName("threaded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The journal through TRvSystem against the writer alone, timed in turn in each iteration
// (the order swapped every other time) so that both meet the same machine state; "ratio"
// is the run's time over the writer's.
void BM_JournalRunAgainstWriter(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  auto timed = [](auto compose) {
    const auto start = Clock::now();
    compose();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  auto writerAlone = [] {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    qx::TRvNDRWriter writer(nullptr);
    writer.StreamMode = qx::smUser;
    writer.Stream = &buffer;
    writer.OnPrint = [&writer](qx::TComponent*) { DrawJournal(writer); };
    writer.Execute();
    benchmark::DoNotOptimize(buffer.size());
  };
  auto reportRun = [] {
    qx::TRvSystem run(nullptr);
    run.SystemSetups.Exclude(qx::ssAllowSetup);
    run.SystemOptions.Include(qx::soShowStatus);
    run.SystemFiler.StreamMode = qx::smMemory;
    run.OverridePreview = [](qx::TRvSystem&, qx::TOverrideMode, qx::TForm*&) {};
    run.OnPrint = [](qx::TComponent* sender) { DrawJournal(*static_cast<qx::TBaseReport*>(sender)); };
    run.Execute();
  };
  double runSeconds = 0;
  double writerSeconds = 0;
  bool runFirst = false;
  for (auto _ : state) {
    if (runFirst) runSeconds += timed(reportRun);
    writerSeconds += timed(writerAlone);
    if (!runFirst) runSeconds += timed(reportRun);
    runFirst = !runFirst;
  }
  state.counters["writer ms"] = writerSeconds * 1000 / double(state.iterations());
  state.counters["run ms"] = runSeconds * 1000 / double(state.iterations());
  state.counters["ratio"] = runSeconds / writerSeconds;
}
BENCHMARK(BM_JournalRunAgainstWriter)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char** argv) {
  return qx::bench::RunOffscreenBenchmarks(argc, argv);
}
