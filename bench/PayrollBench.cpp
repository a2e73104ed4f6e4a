// Automatic processing of a client with 10,000 employees, its state and city tables open as
// the program opens them, against the floor of one pread and one pwrite of each employee
// record; and the calculation alone, in memory, against the same floor. The runs are
// interleaved; each prints its median, the floor's and their ratio with its target.
//
// Run from a release build: build/release/bin/payroll_bench

#include "core/PayAutomatic.h"
#include "core/PayCompute.h"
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

using bench::Check;

constexpr int EmployeeCountToRun = 10000;
constexpr int MsgOk = 1;
constexpr int Rounds = 5;

// A mixed staff: all four frequencies and filing statuses, every state, some with
// deferrals, a user field by action and group-term life.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  e.Frequency = std::uint8_t(1 + n % 4);
  e.Married = n % 3 == 1;
  e.HOH = n % 3 == 2;
  e.Single = !e.Married && !e.HOH;
  e.FW4Process = n % 5 != 0;
  e.FedWithAllow = n % 3;
  e.StateRecNum = 1 + n % StateCount;
  e.CityRecNum = 1;
  e.CityName = QStringLiteral("NONE");
  e.RegularRate = 15 + n % 40;
  e.OverTimeRate = e.RegularRate * 1.5;
  e.StdRegTime = 40;
  e.StdOverTime = n % 7 == 0 ? 5 : 0;
  e.Plan401kPct = n % 4 == 0 ? 6 : 0;
  e.DateOfBirth = QStringLiteral("04/12/1970");
  e.GTLIAutoCalc = n % 10 == 0;
  e.GTLIFaceAmt = 100000;
  e.UserAction[5] = n % 6 == 0 ? 2 : 0; // a deduction at 2 % of gross
  e.UserAmount[5] = 2;
  for (double& maximum : e.UserMaxAmt) maximum = 999999.99;
  e.FICAEarnings[3] = 1000.0 * (n % 150);
  return e;
}

CompanyData Company() {
  CompanyData company{};
  company.CurrentState = 5;
  company.UnempTaxRate[4] = 3.4;
  company.UnempMaxWage[4] = 7000;
  company.PayDateFrom = QStringLiteral("03/01/2021");
  company.PayDateTo = QStringLiteral("03/07/2021");
  company.PayDate = QStringLiteral("03/08/2021");
  company.StartChkNum = 1001;
  company.PayrollPosted = true;
  return company;
}

void ReadShippedFederalTable() {
  QFile federal(QStringLiteral(QX_SHIPPED_FEDERAL_TABLE));
  Check(federal.open(QIODevice::ReadOnly) &&
            federal.read(reinterpret_cast<char*>(&FederalRec), sizeof FederalRec) == qint64(sizeof FederalRec),
        "cannot read the shipped federal table");
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "payroll_bench", [] {
    ReadShippedFederalTable();
    const std::vector<EmployeeData> staff = bench::MakeStaff(EmployeeCountToRun, Employee);
    bench::BenchClient client(Company(), staff);
    const auto calculateInMemory = [&] {
      for (const EmployeeData& e : staff) {
        EmployeeRec = e;
        EmployeeRec.RegularTime = 40;
        CalculatePayroll();
      }
    };
    const auto automatic = [&] {
      client.Driver.Answer(MsgOk);
      AutomaticPayroll();
    };
    bench::RegisterInterleaved(
        Rounds, {{"PreadPwrite/10000", bench::TimedCall([&] { bench::PreadPwriteEachRecord(client.EmployeeFile); })},
                 {"CalculatePayrollInMemory/10000", bench::TimedCall(calculateInMemory)},
                 {"AutomaticPayroll/10000", bench::TimedCall(automatic)}});
    const std::map<std::string, double> times = bench::RunTimedBenchmarks();
    const char* floor = "one pread + pwrite of each employee record";
    bench::PrintMedianRatio(times, "AutomaticPayroll/10000", "PreadPwrite/10000", floor, Rounds, 1.25);
    bench::PrintMedianRatio(times, "CalculatePayrollInMemory/10000", "PreadPwrite/10000", floor, Rounds, 0);
  });
}
