// Composing long reports: a 1,000-page report of dense text and ruled lines written into a
// page snapshot in memory, as the payroll journals are, by the snapshot writer alone and
// through a report run (status window, snapshot in memory, a preview that returns at
// once); and the snapshot played back through a renderer that draws nothing, from memory and
// from a file, which times the snapshot reader itself. Prints pages per second, bytes per page
// and the run's time against the writer's; no part of the tests.

#include "JournalPages.h"
#include "OffscreenMain.h"
#include "report/engine/renderers/RpRender.h"
#include "report/engine/windows/RpSystem.h"

#include "platform/sys/SharedFileDevice.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Pages = 1000;

// threaded:0 is a run as the program makes it, letting the window system process its
// messages while it composes; threaded:1 composes without that, for comparison.
void BM_ComposeJournalIntoMemory(benchmark::State& state) {
  qint64 bytes = 0;
  for (auto _ : state) {
    bytes = qx::bench::ComposeJournal(Pages, state.range(0) != 0).size();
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
  auto writerAlone = [] { benchmark::DoNotOptimize(qx::bench::ComposeJournal(Pages).size()); };
  auto reportRun = [] {
    qx::TRvSystem run(nullptr);
    run.SystemSetups.Exclude(qx::ssAllowSetup);
    run.SystemOptions.Include(qx::soShowStatus);
    run.SystemFiler.StreamMode = qx::smMemory;
    run.OverridePreview = [](qx::TRvSystem&, qx::TOverrideMode, qx::TForm*&) {};
    run.OnPrint = [](qx::TComponent* sender) { qx::bench::DrawJournal(*static_cast<qx::TBaseReport*>(sender), Pages); };
    run.Execute();
  };
  double runSeconds = 0;
  double writerSeconds = 0;
  bool runFirst = false;
  for (auto _ : state) {
    if (runFirst) runSeconds += qx::bench::Seconds(reportRun);
    writerSeconds += qx::bench::Seconds(writerAlone);
    if (!runFirst) runSeconds += qx::bench::Seconds(reportRun);
    runFirst = !runFirst;
  }
  state.counters["writer ms"] = writerSeconds * 1000 / double(state.iterations());
  state.counters["run ms"] = runSeconds * 1000 / double(state.iterations());
  state.counters["ratio"] = runSeconds / writerSeconds;
}
BENCHMARK(BM_JournalRunAgainstWriter)->Unit(benchmark::kMillisecond)->Iterations(6);

// file:0 plays the snapshot from memory, file:1 from a file opened as the preview opens one.
void BM_PlayJournalSnapshot(benchmark::State& state) {
  QByteArray snapshot = qx::bench::ComposeJournal(Pages);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("journal.ndr"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(snapshot) != snapshot.size()) {
    state.SkipWithError("the snapshot cannot be written");
    return;
  }
  file.close();
  for (auto _ : state) {
    qx::TRPRender render(nullptr);
    if (state.range(0) == 0) {
      QBuffer input(&snapshot);
      input.open(QIODevice::ReadOnly);
      render.Render(&input);
    } else {
      qx::SharedFileDevice input;
      if (!input.OpenForReading(path)) {
        state.SkipWithError("the snapshot cannot be opened");
        return;
      }
      render.Render(&input);
    }
  }
  state.counters["pages/s"] =
      benchmark::Counter(double(Pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayJournalSnapshot)->ArgName("file")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
  return qx::bench::RunOffscreenBenchmarks(argc, argv);
}
