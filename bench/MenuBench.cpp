// Recomputing the main window's menus for a client with 10,000 employees, against the
// floor of one plain sequential read of the same employee file. Prints both and their ratio.
//
// Run from a release build: build/rel/bench/menu_bench

#include "app/PayMain.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "BenchSupport.h"
#include "fixtures/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx {
namespace {

constexpr int EmployeeCountToRead = 10000;

// A staff in mid-quarter: most with rates, some processed, to-date totals here and there.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  e.RegularRate = n % 9 == 0 ? 0 : 15 + n % 40;
  e.GrossWages[0] = n % 3 == 0 ? 800 : 0;
  e.GrossWages[1] = n % 4 == 0 ? 2400 : 0;
  e.GrossWages[2] = n % 2 == 0 ? 7200 : 0;
  e.GrossWages[3] = 12000;
  return e;
}

CompanyData Company() {
  CompanyData c{};
  c.CurrentState = 5;
  c.PayDate = QStringLiteral("03/08/2021");
  c.PayrollPosted = false;
  c.PPPCount = 4;
  return c;
}

// The main window stands before the client opens, as in the program.
struct Client {
  TFrmMain* Main = new TFrmMain(Application);
  bench::BenchClient Bench{Company(), EmployeeCountToRead, Employee};
};

// The floor: every record of the employee file read once, in order, and one field looked at.
int SequentialRead(const QString& path) {
  return bench::CountEmployeeRecords(path, [](const EmployeeData& record) { return record.RegularRate > 0; });
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "menu_bench", [] {
    Client client;
    benchmark::RegisterBenchmark("SequentialRead/10000", [&](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(SequentialRead(client.Bench.EmployeeFile));
    })->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark("SetupProcessingMenu/10000", [&](benchmark::State& state) {
      for (auto _ : state) client.Main->SetupProcessingMenu();
    })->Unit(benchmark::kMillisecond)->Iterations(20);
    std::map<std::string, double> times = bench::RunTimedBenchmarks();
    bench::PrintRatio(times, "SetupProcessingMenu / sequential read", "SetupProcessingMenu/10000", "SequentialRead/10000",
                      "at most 1.2");
  });
}
