// The prior-period windows over a client with 10,000 employees and 65 posted pay periods:
// opening the summary of a period (it sums the period over every employee) and one step of
// the employee navigator in the period view (it reads the next record and redraws the
// panel). Prints each against its target.
//
// Run from a release build: build/rel/bin/prior_period_bench

#include "BenchSupport.h"
#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "core/RSNavigator.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "platform/ui/TestDriver.h"
#include "reports/PayPPPSummary.h"
#include "reports/PayPriorPayPeriods.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

using bench::Check;

constexpr int Employees = 10000;

CompanyData Company() {
  CompanyData c{};
  c.Name = "Acme Tools";
  c.PayrollPosted = true;
  c.PPPCount = MaxPriorPeriods;
  for (int k = 0; k < MaxPriorPeriods; ++k) {
    const QString month = QStringLiteral("%1").arg(k * 12 / MaxPriorPeriods + 1, 2, 10, QChar(u'0'));
    c.PPPDateFrom[k] = month + "/01/2021";
    c.PPPDateTo[k] = month + "/07/2021";
    c.PPPPayDate[k] = month + "/10/2021";
  }
  return c;
}

// A named employee with a value in every history item of every period.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  e.FirstName = "Pat";
  e.LastName = QStringLiteral("Worker%1").arg(n);
  e.EmpFullName = QStringLiteral("Pat Worker%1").arg(n);
  for (int item = 0; item < NumHistoryItems; ++item)
    for (int k = 0; k < MaxPriorPeriods; ++k) e.PPPAmount[item][k] = 1 + (n + k) % 50;
  for (int k = 0; k < MaxPriorPeriods; ++k) e.PPPCheckNumber[k] = 1000 + k;
  return e;
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "prior_period_bench", [] {
    TestDriver driver;
    std::vector<EmployeeData> staff;
    for (int n = 1; n <= Employees; ++n) staff.push_back(Employee(n));
    bench::OpenBenchClient(Company(), staff);
    staff.clear();
    driver.Boxes.clear();
    PPPSlot = MaxPriorPeriods;

    benchmark::RegisterBenchmark("OpenSummary/10000", [](benchmark::State& state) {
      for (auto _ : state) bench::OpenAndClose<TFrmPPPSummary>();
    })->Unit(benchmark::kMillisecond)->Iterations(5);
    auto view = std::make_unique<TFrmPriorPayPeriods>(Application);
    view->Show();
    TRecordSet& employees = *FrmDataModule->RSEmployee;
    benchmark::RegisterBenchmark("NavigatorStep", [&](benchmark::State& state) {
      for (auto _ : state) {
        if (employees.CurrentRecord() >= Employees) {
          state.PauseTiming();
          TestDriver::Click(*view->RSNavigator->Button(nbFirst));
          state.ResumeTiming();
        }
        TestDriver::Click(*view->RSNavigator->Button(nbNext));
      }
    })->Unit(benchmark::kMillisecond)->Iterations(200);

    std::map<std::string, double> ms = bench::RunTimedBenchmarks();
    std::printf("OpenSummary/10000: %.1f ms (target: under 1000 ms)\n", ms["OpenSummary/10000"]);
    std::printf("NavigatorStep: %.2f ms (target: under 50 ms)\n", ms["NavigatorStep"]);
    view->Close();
    view.reset();
    Check(driver.Boxes.empty(), "a window showed a message");
    FrmDataModule->RSEmployee->CloseRecSet();
  });
}
