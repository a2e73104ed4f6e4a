// Printing a data band over many rows, as a long report of the program would: each row a band
// with two texts, a group header and a group footer at every change of department (ten rows
// each) and a running total of the amounts in the footer, onto a composer printing into a
// page snapshot in memory. Prints rows per second at 1,000 and 10,000 rows and the ratio of
// the two times (it should stay near 10); no part of the tests.
//
// The texts are data texts; the running total is a calc text that the data band notifies of
// each row. The report runs on the project itself (InternalExecute): the in-memory view cannot
// be copied into a run copy of the project.

#include "OffscreenMain.h"
#include "report/components/RvCsData.h"
#include "report/components/RvCsRpt.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/project/RvProjMan.h"

#include "fixtures/MemoryDataView.h"

#include "platform/ui/Application.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using qx::bench::Seconds;

struct BandReport {
  std::unique_ptr<qx::TDuzoContainerControl> Owner = std::make_unique<qx::TDuzoContainerControl>(nullptr);
  qx::TDuzoReport* Report = nullptr;
};

template <class T> T* Add(qx::TDuzoComponent* owner, qx::TDuzoComponent* parent, const QString& name) {
  auto* component = new T(owner);
  component->SetParent(parent);
  component->SetName(name);
  return component;
}

// A report whose page holds a region with the data band and its group bands over `rows` rows.
std::unique_ptr<BandReport> MakeReport(int rows) {
  auto made = std::make_unique<BandReport>();
  auto* project = new qx::TDuzoProjectManager(made->Owner.get());
  project->New();
  made->Report = project->ActiveReport();
  qx::TDuzoPage* page = made->Report->FirstPage();

  std::vector<qx::test::MemoryRow> values;
  for (int i = 0; i < rows; ++i)
    values.push_back({QStringLiteral("Employee %1").arg(i + 1), QStringLiteral("D%1").arg(i / 10), 100.25 + i});
  auto* view = new qx::test::MemoryDataView(
      project, {{"Name", qx::dtString}, {"Dept", qx::dtString}, {"Amount", qx::dtCurrency}}, values);
  view->SetParent(project);
  view->SetName("Emp");

  auto* region = Add<qx::TDuzoRegion>(page, page, "Region");
  region->SetBoundsRect({0.5, 0.5, 8, 10.5});
  auto* band = Add<qx::TDuzoDataBand>(page, region, "Detail");
  band->SetDataView(view);
  const auto text = [&](qx::TDuzoComponent* parent, const QString& name, const QString& dataText, double left) {
    auto* component = Add<qx::TDuzoDataText>(page, parent, name);
    component->SetDataField(dataText);
    component->SetBoundsRect({left, 0, left + 1.5, 0.2});
  };
  text(band, "Name", "Emp.Name", 0);
  text(band, "Amount", "Emp.Amount", 3);
  for (auto [name, location] : {std::pair{"Header", qx::plGroupHeader}, std::pair{"Footer", qx::plGroupFooter}}) {
    auto* group = Add<qx::TDuzoBand>(page, region, name);
    group->SetControllerBand(band);
    qx::TDuzoBandStyle style;
    style.SetPrintLoc(1 << location);
    group->SetBandStyle(&style);
    group->SetGroupDataView(view);
    group->SetGroupKey("Dept");
    text(group, QString(name) + "Text", "'Department ' + Emp.Dept", 0);
    if (location != qx::plGroupFooter) continue;
    auto* total = Add<qx::TDuzoCalcText>(page, group, "Total");
    total->SetBoundsRect({3, 0, 4.5, 0.2});
    total->SetDataView(view);
    total->SetDataField("Amount");
    total->SetDisplayFormat("#,##0.00");
    total->SetRunningTotal(true);
    total->SetController(band);
  }
  return made;
}

void Print(qx::TDuzoReport* report) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  qx::TRvNDRWriter writer(nullptr);
  writer.StreamMode = qx::smUser;
  writer.Stream = &buffer;
  writer.OnPrint = [&](qx::TComponent*) { report->InternalExecute(&writer); };
  writer.Execute();
  benchmark::DoNotOptimize(buffer.size());
}

// Both sizes in each iteration, in alternating order, so that a busy machine weighs on both
// alike.
void BM_PrintDataBand(benchmark::State& state) {
  const auto small = MakeReport(1000);
  const auto large = MakeReport(10000);
  double smallSeconds = 0;
  double largeSeconds = 0;
  bool largeFirst = false;
  for (auto _ : state) {
    if (largeFirst) largeSeconds += Seconds([&] { Print(large->Report); });
    smallSeconds += Seconds([&] { Print(small->Report); });
    if (!largeFirst) largeSeconds += Seconds([&] { Print(large->Report); });
    largeFirst = !largeFirst;
  }
  const double iterations = double(state.iterations());
  state.counters["rows/s 1000"] = 1000 * iterations / smallSeconds;
  state.counters["rows/s 10000"] = 10000 * iterations / largeSeconds;
  state.counters["ratio 10000:1000"] = largeSeconds / smallSeconds;
}
BENCHMARK(BM_PrintDataBand)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
  return qx::bench::RunOffscreenBenchmarks(argc, argv, [] { qx::RunGroupProcs(QStringLiteral("RVCL")); });
}
