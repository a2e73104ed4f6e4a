// Reading rows through a direct data view: 10,000 rows of a name, a number and an amount
// from a connection in this process (the handlers run in place) and from the same
// connection hosted by another process (a wake-up of its worker, a hand-over to its window
// thread and an answer per row). Prints rows per second for each; no part of the tests.

#include "report/datalink/RvDirectDataView.h"

#include "ConnectionFixture.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

constexpr int Rows = 10000;

// Reads every row of the connection through a view; the number of rows read.
int ReadAll(const QString& connectionName) {
  qx::TDuzoDataView view(nullptr);
  view.SetConnectionName(connectionName);
  auto* amount = new qx::TDuzoCurrencyField(&view);
  amount->SetParent(&view);
  amount->SetFieldName(QStringLiteral("Amount"));
  int read = 0;
  std::int64_t total = 0;
  for (view.First(); !view.Eof(); view.Next()) {
    total += amount->GetAsCurrency();
    ++read;
  }
  benchmark::DoNotOptimize(total);
  view.AfterReport();
  return read;
}

void ReadRows(benchmark::State& state, const QString& connectionName) {
  qx::CreateGlobalDataSystem();
  qx::GlobalDataSystem->GainControl();
  std::int64_t read = 0;
  for (auto _ : state) read += ReadAll(connectionName);
  qx::GlobalDataSystem->ReleaseControl();
  state.counters["rows/s"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
  if (read != std::int64_t(Rows) * state.iterations()) state.SkipWithError("rows were lost");
}

void BM_RowsFromThisProcess(benchmark::State& state) {
  qx::test::CountingConnection connection(QStringLiteral("BenchHere"), Rows);
  ReadRows(state, QStringLiteral("BenchHere"));
}
BENCHMARK(BM_RowsFromThisProcess)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RowsFromAnotherProcess(benchmark::State& state) {
  qx::test::ConnectionHost host(QStringLiteral("BenchThere"), Rows);
  if (!host.Listening()) {
    state.SkipWithError("the connection host did not start");
    return;
  }
  ReadRows(state, QStringLiteral("BenchThere"));
}
BENCHMARK(BM_RowsFromAnotherProcess)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  // Named objects of this run only, shared with the host it starts.
  const QByteArray scope = "bench" + QByteArray::number(::getpid());
  setenv("QUILLEX_NAMED_SCOPE", scope.constData(), 1);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
