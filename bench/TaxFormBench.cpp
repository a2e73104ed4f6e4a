// The shipped tax-form project as the program uses it: "FormW2" (four copies of art and 53
// values) executed 10,000 times, and 1,000 times, onto one composer writing a page snapshot
// to a file, printing executions per second and snapshot bytes per page; opening the
// project; and a whole run of the generator. Targets: 10,000 W-2s in under 2 minutes at
// under 60 KB a page and within 11 times the time of 1,000; Open under 0.2 s; the generator
// under 10 s. No part of the tests.

#include "OffscreenMain.h"

#include "taxforms/TaxFormBuilder.h"

#include "report/engine/snapshot/RpFiler.h"
#include "report/project/RvProject.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <benchmark/benchmark.h>

namespace {

using namespace qx;

const QString Report = QStringLiteral("FormW2");
const QString TablesFolder = QStringLiteral(QX_TAXFORMS_DIR);

// Every parameter of the report at its longest sample.
QMap<QString, QString> LongestValues() {
  const taxforms::Table table = taxforms::ReadTable(QDir(TablesFolder).filePath(Report + ".txt"));
  const taxforms::SampleValues samples(TablesFolder);
  QMap<QString, QString> values;
  for (const taxforms::Field* f : table.AllFields()) values.insert(f->Name, samples.Longest(Report, f->Name, f->At));
  return values;
}

void BM_ExecuteW2(benchmark::State& state) {
  if (!QDir(TablesFolder).exists(Report + ".txt")) {
    state.SkipWithError("FormW2.txt is not written yet");
    return;
  }
  const int count = int(state.range(0));
  const QMap<QString, QString> values = LongestValues();
  TRvProject project(nullptr);
  project.SetProjectFile(QStringLiteral(QX_SHIPPED_TAXFORMS));
  qint64 bytes = 0;
  for (auto _ : state) {
    QTemporaryFile snapshot;
    if (!snapshot.open()) {
      state.SkipWithError("no temporary file");
      return;
    }
    TRvNDRWriter writer(nullptr);
    writer.StreamMode = smUser;
    writer.Stream = &snapshot;
    writer.OnPrint = [&](TComponent*) {
      project.SetEngine(&writer);
      project.Open();
      project.SelectReport(Report, false);
      for (int i = 0; i < count; ++i) {
        if (i > 0) writer.NewPage();
        for (auto it = values.cbegin(); it != values.cend(); ++it) project.SetParam(it.key(), it.value());
        project.Execute();
        project.ClearParams();
      }
      project.Close();
    };
    writer.Execute();
    bytes = snapshot.size();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["bytes_per_page"] = double(bytes) / count;
}
BENCHMARK(BM_ExecuteW2)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_OpenProject(benchmark::State& state) {
  TRvProject project(nullptr);
  project.SetProjectFile(QStringLiteral(QX_SHIPPED_TAXFORMS));
  for (auto _ : state) {
    project.Open();
    project.Close();
  }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Generator(benchmark::State& state) {
  QTemporaryDir output;
  for (auto _ : state) {
    QProcess tool;
    tool.start(QStringLiteral(QX_MAKE_TAXFORMS), {TablesFolder, output.filePath("TAXFORMS.ZUV")});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) state.SkipWithError("the generator failed");
  }
}
BENCHMARK(BM_Generator)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return qx::bench::RunOffscreenBenchmarks(argc, argv); }
