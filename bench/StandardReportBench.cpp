// The Standard report over 10,000 processed employees (5,001 pages), against its floor:
// the same texts and boxes composed by the snapshot writer straight from a list, plus four
// sequential reads of the employee file. Prints both and their ratio.
//
// Run from a release build: build/rel/bench/standard_report_bench

#include "reports/ReportForms.h"
#include "reports/StandardReport.h"

#include "BenchSupport.h"
#include "PageOps.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "report/engine/snapshot/RpFiler.h"
#include "platform/ui/TestDriver.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace qx {
namespace {

using bench::Check;

constexpr int StaffSize = 10000;

// An hourly employee with overtime, a bonus, taxes and a deduction, and pay to date.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  e.EmpFullName = QStringLiteral("Employee %1").arg(n);
  e.Address = QStringLiteral("%1 Main Street").arg(n);
  e.EmpCityStateZip = QStringLiteral("Trenton NJ 08601");
  e.Department = "Shop";
  e.Position = "Clerk";
  e.SocSecNum = "123-45-6780";
  e.StateName = "NJ";
  e.RegularRate = 15 + n % 40;
  e.RegularTime = 40;
  e.OverTimeRate = e.RegularRate * 1.5;
  e.OverTime = n % 5;
  e.CheckNumber = 1000 + n;
  e.Wages = {e.RegularRate * 40, 0, 0, e.RegularRate * 400};
  e.OverTimePay = {e.OverTimeRate * e.OverTime, 0, 0, 300};
  e.Bonus = {n % 7 == 0 ? 100.0 : 0.0, 0, 0, 200};
  e.GrossWages = {e.Wages[0] + e.OverTimePay[0] + e.Bonus[0], 0, 0, e.Wages[3] + 500};
  e.FICATax = {e.GrossWages[0] * 0.062, 0, 0, e.GrossWages[3] * 0.062};
  e.MedicareTax = {e.GrossWages[0] * 0.0145, 0, 0, e.GrossWages[3] * 0.0145};
  e.FederalTax = {e.GrossWages[0] * 0.1, 0, 0, e.GrossWages[3] * 0.1};
  e.StateTax = {e.GrossWages[0] * 0.03, 0, 0, e.GrossWages[3] * 0.03};
  e.HealthIns = {25, 0, 0, 250};
  e.TotalDeduct = {e.FICATax[0] + e.MedicareTax[0] + e.FederalTax[0] + e.StateTax[0] + 25, 0, 0, 0};
  e.NetPay = {e.GrossWages[0] - e.TotalDeduct[0], 0, 0, 0};
  e.FICALib = e.FICATax;
  e.FUTALib = {e.GrossWages[0] * 0.006, 0, 0, 0};
  return e;
}

// A page of two statements as the report draws them, as a list of calls.
std::vector<bench::DrawOp> StatementPageOps() {
  return bench::RecordOps(bench::ComposeSnapshot([](TBaseReport& writer) {
    FrmDataModule->RSEmployee->FirstRec();
    const CompanyData& c = CompanyRec;
    const StatementPeriod period{c.PayDateFrom, c.PayDateTo, c.PayDate, EmployeeRec.CheckNumber};
    DrawEarningsStatement(writer, 0.625, CurrentStatementColumns(), period);
    DrawEarningsStatement(writer, 6.0, CurrentStatementColumns(), period);
  }));
}

// The floor: the statement pages composed from the list into the snapshot file, and the
// employee file read four times.
void ComposeFloor(const std::vector<bench::DrawOp>& ops, const QString& snapshot, const QString& employeeFile) {
  for (int walk = 0; walk < 4; ++walk)
    benchmark::DoNotOptimize(bench::CountEmployeeRecords(employeeFile, [](const EmployeeData& e) { return e.NetPay[0] != 0; }));
  TRvNDRWriter writer(nullptr);
  writer.StreamMode = smFile;
  writer.FileName = snapshot;
  writer.OnPrint = [&](TComponent*) {
    for (int page = 1; page <= StaffSize / 2; ++page) {
      if (page > 1) writer.NewPage();
      bench::ReplayOps(writer, ops);
    }
    writer.NewPage();
    writer.PrintXY(2, 1.3335, QStringLiteral("Payroll Summary"));
  };
  writer.Execute();
}

// The report as the Standard command runs it, without its windows.
void GenerateStandardReport() {
  StartMidPage = false;
  TRvSystem report(nullptr);
  ConfigureReportComponent(report, QStringLiteral("TFrmMain.RptCurPayroll"));
  report.OnBeforePrint = nullptr;  // no printer setup is stored here
  report.OnPrint = RptCurPayrollPrint;
  report.Generate();
  Check(!report.Aborted(), "the report failed");
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "standard_report_bench", [] {
    CompanyData company{};
    company.Name = "Bench Tools";
    company.Address = "1 Industrial Way";
    company.PayDateFrom = "03/01/2021";
    company.PayDateTo = "03/07/2021";
    company.PayDate = "03/10/2021";
    std::vector<EmployeeData> staff;
    for (int n = 1; n <= StaffSize; ++n) staff.push_back(Employee(n));
    // Answers the notices of opening a client without state and city tables.
    TestDriver driver;
    const QString employeeFile = bench::OpenBenchClient(company, staff);
    ReportFileName = test::TestHome() + "/QUILLEX.RPT";
    const QString floorFile = test::TestHome() + "/FLOOR.RPT";
    const std::vector<bench::DrawOp> ops = StatementPageOps();

    benchmark::RegisterBenchmark("ComposedFromList/5001", [&](benchmark::State& state) {
      for (auto _ : state) ComposeFloor(ops, floorFile, employeeFile);
    })->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("StandardReport/5001", [&](benchmark::State& state) {
      for (auto _ : state) GenerateStandardReport();
    })->Unit(benchmark::kMillisecond)->Iterations(3);
    std::map<std::string, double> times = bench::RunTimedBenchmarks();
    const double floor = times["ComposedFromList/5001"];
    const double report = times["StandardReport/5001"];
    if (floor > 0 && report > 0)
      std::printf("Standard report / composed from a list: %.2f (target: at most 1.5)\n", report / floor);
    FrmDataModule->RSEmployee->CloseRecSet();
  });
}
