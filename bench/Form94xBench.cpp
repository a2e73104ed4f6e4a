// Opening Forms 944, 941 and 940 for a client with 10,000 employees and 65 posted pay
// periods (each walks the employee file; Form 944 also sums every posted period by month),
// and leaving a box of Form 941 with its recalculation. Prints each against its target.
//
// Run from a release build: build/rel/bin/form94x_bench

#include "BenchSupport.h"
#include "common/DollarEdit.h"
#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "forms/Form940.h"
#include "forms/Form941.h"
#include "forms/Form944.h"
#include "forms/TaxFormProject.h"
#include "platform/ui/TestDriver.h"
#include "report/project/RvProject.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx {
namespace {

using bench::Check;
using bench::OpenAndClose;

constexpr int Employees = 10000;

CompanyData Company() {
  CompanyData c{};
  c.Name = "Acme Tools";
  c.FederalID = "12-3456789";
  c.PayrollPosted = true;
  c.CurrentQuarter = 4;
  c.PPPCount = MaxPriorPeriods;
  for (int k = 0; k < MaxPriorPeriods; ++k)
    c.PPPPayDate[k] = QStringLiteral("%1/%2/2021").arg(k * 12 / MaxPriorPeriods + 1, 2, 10, QChar(u'0')).arg(15);
  return c;
}

// Quarter- and year-to-date taxes and a value in every history item of every period.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  for (std::size_t c = 2; c < 4; ++c) {
    e.FedEarnings[c] = e.FICAEarnings[c] = e.MedEarnings[c] = e.FUTAEarnings[c] = 6000 + n % 3000;
    e.FederalTax[c] = 600;
    e.FICATax[c] = e.FICALib[c] = 372;
    e.MedicareTax[c] = e.MedicareLib[c] = 87;
    e.FUTALib[c] = 42;
  }
  for (int item = 0; item < NumHistoryItems; ++item)
    for (int k = 0; k < MaxPriorPeriods; ++k) e.PPPAmount[item][k] = 1 + (n + k) % 50;
  return e;
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "form94x_bench", [] {
    bench::BenchClient client(Company(), Employees, Employee);
    SetTaxFormProject(std::make_unique<TRvTaxFormProject>([]() -> TRvProject& { return *FrmDataModule->DuzoProject; }));

    benchmark::RegisterBenchmark("OpenForm944/10000", [](benchmark::State& state) {
      for (auto _ : state) OpenAndClose<TFrm944>();
    })->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("OpenForm941/10000", [](benchmark::State& state) {
      for (auto _ : state) OpenAndClose<TFrm941>();
    })->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("OpenForm940/10000", [](benchmark::State& state) {
      for (auto _ : state) OpenAndClose<TFrm940>();
    })->Unit(benchmark::kMillisecond)->Iterations(5);
    auto form941 = std::make_unique<TFrm941>(Application);
    form941->Show();
    benchmark::RegisterBenchmark("BoxExit941", [&](benchmark::State& state) {
      for (auto _ : state) form941->FieldExit(*form941->Amount[20]);
    })->Unit(benchmark::kMillisecond)->Iterations(50);

    std::map<std::string, double> ms = bench::RunTimedBenchmarks();
    bench::PrintAgainstTargets(ms, {{"OpenForm944/10000", 1000},
                                    {"OpenForm941/10000", 500},
                                    {"OpenForm940/10000", 500},
                                    {"BoxExit941", 20}});
    form941->Close();
    form941.reset();
    Check(client.Driver.Boxes.empty(), "a form showed a message");
    SetTaxFormProject(nullptr);
  });
}
