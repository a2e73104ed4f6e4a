// The report dialog's long reports over 10,000 employees in 100 departments, each against
// its floor: the same pages composed by the snapshot writer straight from a list of their
// drawing calls, plus the report's sequential reads of the employee file (one for the
// journal and the departmental report, three for the detailed report). Prints the ratios.
//
// Run from a release build: build/rel/bench/dialog_report_bench

#include "reports/DepartmentalReport.h"
#include "reports/PayJournal.h"
#include "reports/ToDateReport.h"

#include "BenchSupport.h"
#include "PageOps.h"
#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "platform/ui/TestDriver.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qx {
namespace {

using bench::Check;

constexpr int StaffSize = 10000;
constexpr int Departments = 100;

// An employee paid in every column: wages, overtime, the usual taxes, a deduction and the
// employer's liabilities, in one of the departments.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  e.EmpFullName = QStringLiteral("Employee %1").arg(n);
  e.LastName = QStringLiteral("Employee%1").arg(n);
  e.FirstName = "Pat";
  e.SocSecNum = "212-45-6780";
  e.StateName = "NJ";
  e.CityName = "NEWARK";
  e.Department = QStringLiteral("Department %1").arg(n % Departments);
  e.CheckNumber = 1000 + n;
  e.RegularTime = 40;
  for (std::size_t c = 0; c < 4; ++c) {
    const double k = double(1 + 3 * c);
    e.Wages[c] = (600 + n % 400) * k;
    e.OverTimePay[c] = 45 * k;
    e.FICATax[c] = e.Wages[c] * 0.062;
    e.MedicareTax[c] = e.Wages[c] * 0.0145;
    e.FederalTax[c] = e.Wages[c] * 0.1;
    e.StateTax[c] = e.Wages[c] * 0.03;
    e.HealthIns[c] = 25 * k;
    e.UserDeduct1[c] = 5 * k;
    e.GrossWages[c] = e.Wages[c] + e.OverTimePay[c];
    e.TotalDeduct[c] = e.FICATax[c] + e.MedicareTax[c] + e.FederalTax[c] + e.StateTax[c] + e.HealthIns[c] + 5 * k;
    e.NetPay[c] = e.GrossWages[c] - e.TotalDeduct[c];
    e.FICALib[c] = e.FICATax[c];
    e.MedicareLib[c] = e.MedicareTax[c];
    e.FUTALib[c] = e.Wages[c] * 0.006;
    e.TotalLib[c] = e.FICALib[c] + e.MedicareLib[c] + e.FUTALib[c];
    e.HoursPaid[c] = 40 * k;
    e.FedEarnings[c] = e.GrossWages[c];
    e.FICAEarnings[c] = e.GrossWages[c];
    e.MedEarnings[c] = e.GrossWages[c];
    e.StateEarning[c] = e.GrossWages[c];
  }
  return e;
}

// One report of the dialog and its floor.
struct Case {
  const char* Name;
  int Kind;
  void (*Draw)(TBaseReport&, const QString&);
  const char* ReportName;
  int Walks;       // sequential reads of the employee file the report makes
  int Pages;       // what the report must come to
  double Target;   // the ratio it must stay within
};

const Case Cases[] = {
    {"YearToDateJournal", 7, RptToDateJPrint, "Year-to-Date Payroll Journal", 1, 209, 1.5},
    {"YearToDateDetailed", 6, RptToDatePrint, "Year-to-Date Detailed Payroll Report", 3, StaffSize + 1, 1.5},
    {"YearToDateByDepartment", 12, RptDepartmentalPrint, "Year-to-Date Payroll Report by Department", 1, Departments,
     3},
};

QByteArray ComposeReport(const Case& k) {
  ReportKind = std::uint8_t(k.Kind);
  return bench::ComposeSnapshot([&](TBaseReport& r) { k.Draw(r, QString::fromLatin1(k.ReportName)); });
}

QByteArray ComposeFloor(const Case& k, const std::vector<bench::DrawOp>& ops, const QString& employeeFile) {
  for (int walk = 0; walk < k.Walks; ++walk)
    benchmark::DoNotOptimize(
        bench::CountEmployeeRecords(employeeFile, [](const EmployeeData& e) { return e.GrossWages[3] != 0; }));
  return bench::ComposeSnapshot([&](TBaseReport& r) { bench::ReplayOps(r, ops); });
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "dialog_report_bench", [] {
    TestDriver driver;  // answers the notices of opening the client
    CompanyData company{};
    company.Name = "Acme Tools";
    company.UserDeduct1 = "Union dues";
    std::vector<EmployeeData> staff;
    for (int n = 1; n <= StaffSize; ++n) staff.push_back(Employee(n));
    const QString employeeFile = bench::OpenBenchClient(company, staff);
    ReportAsOfDate = "12/31/2021";

    std::vector<std::vector<bench::DrawOp>> ops;
    for (const Case& k : Cases) {
      ops.push_back(bench::RecordOps(ComposeReport(k)));
      Check(bench::PageCount(ops.back()) == k.Pages, "a report does not come to its pages");
    }
    for (std::size_t i = 0; i < std::size(Cases); ++i) {
      const Case& k = Cases[i];
      const int iterations = k.Pages > 1000 ? 3 : 10;
      benchmark::RegisterBenchmark((std::string(k.Name) + "/report").c_str(), [&k](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(ComposeReport(k));
      })->Unit(benchmark::kMillisecond)->Iterations(iterations);
      benchmark::RegisterBenchmark((std::string(k.Name) + "/floor").c_str(), [&, i](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(ComposeFloor(Cases[i], ops[i], employeeFile));
      })->Unit(benchmark::kMillisecond)->Iterations(iterations);
    }
    std::map<std::string, double> times = bench::RunTimedBenchmarks();
    for (const Case& k : Cases) {
      const double report = times[std::string(k.Name) + "/report"];
      const double floor = times[std::string(k.Name) + "/floor"];
      if (report > 0 && floor > 0)
        std::printf("%s (%d pages) / floor: %.2f (target: at most %.1f)\n", k.Name, k.Pages, report / floor, k.Target);
    }
    FrmDataModule->RSEmployee->CloseRecSet();
  });
}
