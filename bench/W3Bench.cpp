// The Form W-3 totals over a client with 10,000 employees: one walk of the employee file
// summing every employee's W-2 boxes, against reading the file once in order. Prints the
// figure against its target.
//
// Run from a release build: build/rel/bin/w3_bench

#include "BenchSupport.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "forms/FormW3.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qx {
namespace {

using bench::Check;

constexpr int Employees = 10000;

CompanyData Company() {
  CompanyData c{};
  c.Name = "Acme Tools";
  c.FederalID = "12-3456789";
  c.CurrentState = 36; // NY
  c.PayrollPosted = true;
  return c;
}

// Year-to-date figures in every box the totals read; one employee in twenty in New Jersey.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  e.StateName = n % 20 == 0 ? "NJ" : "NY";
  const std::size_t ytd = 3;
  e.FedEarnings[ytd] = e.FICAEarnings[ytd] = e.MedEarnings[ytd] = 30000 + n % 3000;
  e.FederalTax[ytd] = 3000;
  e.FICATax[ytd] = 1860;
  e.MedicareTax[ytd] = 435;
  e.Tips[ytd] = 100;
  e.PensionPlans[ytd] = 1200;
  e.StateEarning[ytd] = e.CityEarnings[ytd] = 30000;
  e.StateTax[ytd] = 1200;
  e.CityTax[ytd] = 300;
  return e;
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "w3_bench", [] {
    std::vector<EmployeeData> staff;
    for (int n = 1; n <= Employees; ++n) staff.push_back(Employee(n));
    const QString employeeFile = bench::OpenBenchClient(Company(), staff);
    staff.clear();

    benchmark::RegisterBenchmark("W3CalcFields/10000", [](benchmark::State& state) {
      for (auto _ : state) TFrmW3::CalcFields();
    })->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("SequentialRead/10000", [&](benchmark::State& state) {
      for (auto _ : state)
        benchmark::DoNotOptimize(bench::CountEmployeeRecords(employeeFile, [](const EmployeeData&) { return true; }));
    })->Unit(benchmark::kMillisecond)->Iterations(10);

    std::map<std::string, double> ms = bench::RunTimedBenchmarks();
    Check(CompanyRec.FW3Amount[0] > 0, "the totals stayed 0");
    const double totals = ms["W3CalcFields/10000"];
    const double floor = ms["SequentialRead/10000"];
    std::printf("W3CalcFields/10000: %.1f ms (target: under 500 ms), %.1f x one sequential read (%.1f ms)\n", totals,
                floor > 0 ? totals / floor : 0.0, floor);
    FrmDataModule->RSEmployee->CloseRecSet();
  });
}
