// Executing a project report as the tax forms do: a one-page report of 400 small text
// controls executed 1,000 times onto one composer that is printing into a page snapshot in
// memory, as for 1,000 W-2s. Prints executions per second, and the time of an execution
// of a 4,000-control page against the 400-control one (copying and reloading the report
// grow with its components, so the ratio should stay near 10); no part of the tests.

#include "OffscreenMain.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/project/RvProjMan.h"

#include "platform/ui/Application.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using qx::bench::Seconds;

// A control that prints one text, standing in for the real components.
class BenchText : public qx::TDuzoControl {
public:
  using qx::TDuzoControl::TDuzoControl;
  static const qx::TDuzoClassInfo& StaticClass() {
    using C = BenchText;
    static const qx::TDuzoClassInfo info{
        "TBenchText",
        &qx::TDuzoControl::StaticClass(),
        {qx::prop::Make("Text", qx::TTypeKindInfo::UnicodeString, &C::GetText, &C::SetText)},
        [](qx::TComponent* owner) -> qx::TPublished* { return new BenchText(owner); }};
    return info;
  }
  const qx::TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  QString GetText() const override { return Text; }
  void SetText(const QString& v) override { Text = v; }
  void PrintSelf(qx::TBaseReport* report) override { report->PrintXY(GetLeft(), GetTop(), Text); }
  QString Text;
};

// A project whose one report's page holds that many texts.
std::unique_ptr<qx::TDuzoContainerControl> MakeProject(int controls, qx::TDuzoReport*& report) {
  auto owner = std::make_unique<qx::TDuzoContainerControl>(nullptr);
  auto* project = new qx::TDuzoProjectManager(owner.get());
  project->New();
  report = project->ActiveReport();
  qx::TDuzoPage* page = report->FirstPage();
  for (int i = 0; i < controls; ++i) {
    auto* text = new BenchText(page);
    text->SetParent(page);
    text->SetName(QStringLiteral("Text%1").arg(i + 1));
    text->SetLeft(0.5 + (i % 20) * 0.35);
    text->SetTop(0.5 + (i / 20 % 40) * 0.25);
    text->Text = QStringLiteral("Box %1").arg(i + 1);
  }
  return owner;
}

// Executes the report `runs` times onto one printing composer, one page each.
void ExecuteOnto(qx::TDuzoReport* report, int runs) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  qx::TRvNDRWriter writer(nullptr);
  writer.StreamMode = qx::smUser;
  writer.Stream = &buffer;
  writer.OnPrint = [&](qx::TComponent*) {
    for (int i = 0; i < runs; ++i) {
      if (i > 0) writer.NewPage();
      report->Execute(&writer);
    }
  };
  writer.Execute();
  benchmark::DoNotOptimize(buffer.size());
}

// Both page sizes in each iteration, in alternating order, so that a busy machine weighs on
// both alike.
void BM_ExecuteReports(benchmark::State& state) {
  qx::TDuzoReport* small = nullptr;
  qx::TDuzoReport* large = nullptr;
  const auto smallOwner = MakeProject(400, small);
  const auto largeOwner = MakeProject(4000, large);
  double smallSeconds = 0;
  double largeSeconds = 0;
  bool largeFirst = false;
  for (auto _ : state) {
    if (largeFirst) largeSeconds += Seconds([&] { ExecuteOnto(large, 100); });
    smallSeconds += Seconds([&] { ExecuteOnto(small, 1000); });
    if (!largeFirst) largeSeconds += Seconds([&] { ExecuteOnto(large, 100); });
    largeFirst = !largeFirst;
  }
  const double iterations = double(state.iterations());
  state.counters["executions/s"] = 1000 * iterations / smallSeconds;
  state.counters["ms/execution 400"] = smallSeconds * 1000 / (1000 * iterations);
  state.counters["ms/execution 4000"] = largeSeconds * 1000 / (100 * iterations);
  state.counters["ratio 4000:400"] = (largeSeconds / 100) / (smallSeconds / 1000);
}
BENCHMARK(BM_ExecuteReports)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
  return qx::bench::RunOffscreenBenchmarks(argc, argv, [] {
    qx::RunGroupProcs(QStringLiteral("RVCL"));
    qx::RegisterComponentClasses(QStringLiteral("Bench"), {&BenchText::StaticClass()});
  });
}
