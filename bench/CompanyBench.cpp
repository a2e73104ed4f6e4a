// Closing the company form for a client with 10,000 employees (posting the company and
// recomputing every employee's gross and net pay), against the floor of one plain
// sequential read and write-back of the same employee file. Prints both and their ratio.
//
// Run from a release build: build/rel/bin/company_bench

#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "BenchSupport.h"
#include "fixtures/SampleRecords.h"
#include "fixtures/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "setup/PayCompany.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx {
namespace {

constexpr int EmployeeCountToClose = 10000;

// Earnings, tips and deductions in every column.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  for (std::size_t c = 0; c < 4; ++c) {
    e.Wages[c] = 500 + n % 100 + double(c) * 1000;
    e.OverTimePay[c] = n % 7 * 10.5;
    e.Tips[c] = n % 5 * 12.25;
    e.TotalDeduct[c] = 120 + double(c) * 240;
  }
  return e;
}

// The floor: every record of the employee file read once, in order, its net pay set and
// written back where it was.
void SequentialReadAndWrite(const QString& path) {
  bench::SequentialReadWrite(path, [](EmployeeData& record) {
    record.NetPay[0] = record.GrossWages[0] - record.TotalDeduct[0];
  });
}

// A refusal to close would show its message in a box, which the test driver records.
void CloseCompanyForm(const TestDriver& driver) {
  auto form = std::make_unique<TFrmCompany>(Application);
  form->Show();
  form->Close();
  if (!driver.Boxes.empty()) throw std::runtime_error(driver.Boxes.front().Text.toStdString());
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "company_bench", [] {
    bench::BenchClient client(test::ValidCompany(5), EmployeeCountToClose, Employee);
    benchmark::RegisterBenchmark("SequentialReadAndWrite/10000", [&](benchmark::State& state) {
      for (auto _ : state) SequentialReadAndWrite(client.EmployeeFile);
    })->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("CloseCompanyForm/10000", [&](benchmark::State& state) {
      for (auto _ : state) CloseCompanyForm(client.Driver);
    })->Unit(benchmark::kMillisecond)->Iterations(10);
    std::map<std::string, double> times = bench::RunTimedBenchmarks();
    bench::PrintRatio(times, "CloseCompanyForm / sequential read and write", "CloseCompanyForm/10000",
                      "SequentialReadAndWrite/10000", "at most 1.5");
  });
}
