// The employee form's duplicate-SSN check over a client with 10,000 employees, against the
// floor of one plain sequential read of the same employee file. Prints both and their
// ratio (target: under 5 %).
//
// Run from a release build: build/rel/bench/employee_bench

#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "BenchSupport.h"
#include "fixtures/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "setup/EmployeeFields.h"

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

EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  e.SocSecNum.Set(QString("%1-%2-%3").arg(100 + n / 10000, 3, 10, QChar('0')).arg(10 + n / 100 % 90).arg(
      1000 + n % 9000));
  return e;
}

// The floor: every record of the employee file read once, in order, and its SSN looked at.
int SequentialRead(const QString& path) {
  return bench::CountEmployeeRecords(path, [](const EmployeeData& record) { return record.SocSecNum.Len == 0; });
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "employee_bench", [] {
    CompanyData company{};
    company.CurrentState = 5;
    bench::BenchClient client(company, EmployeeCountToRead, Employee);
    benchmark::RegisterBenchmark("SequentialRead/10000", [&](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(SequentialRead(client.EmployeeFile));
    })->Unit(benchmark::kMillisecond)->Iterations(10);
    // An SSN no employee has: the whole file is looked through. The first check after
    // the client opens reads the stored SSNs; the set's posts keep them current after.
    TRecordSet& employees = *FrmDataModule->RSEmployee;
    benchmark::RegisterBenchmark("SSNBelongsToAnother/10000", [&](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(SSNBelongsToAnother("899-99-9999", 1));
    })->Unit(benchmark::kMillisecond)->Iterations(50);
    benchmark::RegisterBenchmark("FirstSSNCheck/10000", [&](benchmark::State& state) {
      for (auto _ : state) {
        state.PauseTiming();
        employees.FieldColumn(0, 4); // another span: the SSNs are read again
        state.ResumeTiming();
        benchmark::DoNotOptimize(SSNBelongsToAnother("899-99-9999", 1));
      }
    })->Unit(benchmark::kMillisecond)->Iterations(10);
    std::map<std::string, double> times = bench::RunTimedBenchmarks();
    const double floor = times["SequentialRead/10000"];
    const double check = times["SSNBelongsToAnother/10000"];
    const double first = times["FirstSSNCheck/10000"];
    if (floor > 0 && check > 0)
      std::printf("SSN check / sequential read: %.2f %% (target: under 5 %%); the first after opening: %.1f %%\n",
                  100 * check / floor, 100 * first / floor);
  });
}
