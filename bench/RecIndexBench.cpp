// The employee list of a client with 10,000 employees: building the name index and filling
// the list window, against reading the three name fields of every employee in the same
// run. Prints both and their ratio.
//
// Run from a release build: build/rel/bin/recindex_bench

#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecIndex.h"
#include "core/RecList.h"
#include "core/RecordSet.h"
#include "BenchSupport.h"
#include "fixtures/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"

#include <QFile>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx {
namespace {

using bench::Check;

constexpr int EmployeeCountToList = 10000;

// Names that repeat and differ in case, so the sort has real work.
EmployeeData Employee(int n) {
  static const char* const last[] = {"Smith", "johnson", "Williams", "BROWN", "Jones", "garcia", "Miller", "Davis"};
  static const char* const first[] = {"Mary", "james", "Patricia", "ROBERT", "Jennifer", "michael", "Linda"};
  EmployeeData e{};
  e.EmployeeNum = n;
  e.LastName = QString("%1%2").arg(last[n % 8]).arg(n % 997);
  e.Suffix = n % 13 == 0 ? "Jr" : "";
  e.FirstName = QString("%1%2").arg(first[n % 7]).arg(n % 89);
  return e;
}

// Every employee's last name, suffix and first name, read in one walk of the employee file.
QStringList ReadNameFields() {
  QStringList names;
  names.reserve(3 * EmployeeCountToList);
  ForEachEmployee([&names] {
    names << EmployeeRec.LastName.Get() << EmployeeRec.Suffix.Get() << EmployeeRec.FirstName.Get();
  });
  return names;
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "recindex_bench", [] {
    CompanyData company{};
    company.CurrentState = 1;
    bench::BenchClient client(company, EmployeeCountToList, Employee);
    // The list window closes at once, leaving the current employee as it was.
    client.Driver.OnModal("TFrmRecList", [](TForm& form) { form.Close(); });
    benchmark::RegisterBenchmark("ReadNameFields/10000", [&](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(ReadNameFields());
    })->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(7)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BuildIndexAndFillList/10000", [&](benchmark::State& state) {
      for (auto _ : state) {
        RecIndexDirty = true;
        ShowRecordList();
      }
      Check(RecIndex.size() == std::size_t(EmployeeCountToList), "the index lacks employees");
    })->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(7)->ReportAggregatesOnly(true);
    std::map<std::string, double> times = bench::RunTimedBenchmarks();
    bench::PrintRatio(times, "Index and list / reading the names", "BuildIndexAndFillList/10000", "ReadNameFields/10000",
                      "at most 1.5");
  });
}
