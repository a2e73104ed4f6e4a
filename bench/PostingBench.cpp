// Posting and Close Quarter of a client with 10,000 employees (a 448 MB employee file),
// each against its floor: copying both client files once as a pair plus one plain
// sequential read and write of the employee file. Prints the times and the ratios.
//
// Run from a release build: build/release/bin/posting_bench

#include "core/CommandRegistry.h"
#include "core/PayClose.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayPost.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "BenchSupport.h"
#include "fixtures/TestHome.h"
#include "platform/sys/FileOps.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace qx {
namespace {

using bench::Check;
using bench::OpenBenchClient;
using bench::SequentialReadWrite;
using bench::WriteFile;

constexpr int EmployeeCountToPost = 10000;
constexpr int MsgOk = 1;

// A processed employee with to-date totals: every frequency, some on direct deposit.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  e.Frequency = std::uint8_t(1 + n % 4);
  e.StateRecNum = 1 + n % StateCount;
  e.CityRecNum = 1;
  e.RegularTime = 40;
  e.CheckNumber = 1000 + n;
  const double gross = 500 + n % 700;
  e.Wages[0] = e.GrossWages[0] = gross;
  e.FICATax[0] = e.FICALib[0] = gross * 0.062;
  e.MedicareTax[0] = e.MedicareLib[0] = gross * 0.0145;
  e.FederalTax[0] = gross * 0.1;
  e.StateTax[0] = gross * 0.03;
  e.FUTALib[0] = gross * 0.006;
  e.NetPay[0] = gross * 0.7935;
  e.Plan401k[3] = n % 4 == 0 ? 1200 : 0;
  for (int g = 0; g < NumAmountGroups; ++g)
    for (std::size_t c = 1; c < 4; ++c) e.AmountGroup(g)[c] = 10.0 * c + g;
  e.DirDeposit = n % 2 == 0;
  e.EmpFullName = QStringLiteral("Employee");
  e.AccountType = QStringLiteral("Checking");
  return e;
}

struct Client {
  CompanyData Company{};
  std::vector<EmployeeData> Staff;
  QString EmployeeFile;
  QString FloorFolder;
  TestDriver Driver;

  Client() {
    Company.CurrentState = 5;
    Company.CurrentQuarter = 1;
    Company.PayDateFrom = QStringLiteral("03/01/2021");
    Company.PayDateTo = QStringLiteral("03/07/2021");
    Company.PayDate = QStringLiteral("03/08/2021");
    Company.PayFrequencyFilter = 0;
    Company.StartChkNum = 1001;
    Company.DirDeposit = true;
    Company.AccountID = QStringLiteral("ABC");
    for (int n = 1; n <= EmployeeCountToPost; ++n) Staff.push_back(Employee(n));
    EmployeeFile = OpenBenchClient(Company, Staff);
    BackupFolder = DataFolder + "Backup/";
    QuarterlyFolder = DataFolder + "Quarterly_Data/";
    FloorFolder = DataFolder + "Floor/";
    for (const QString& folder : {BackupFolder, QuarterlyFolder, FloorFolder})
      Check(QDir().mkpath(folder), "cannot make a folder");
    RegisterWindowRunner(QStringLiteral("TFrmPostPayrollDlg"), [] { return mrOk; });
  }

  // Puts the client back as it was before the run that changed it.
  void Rewrite() {
    FrmDataModule->RSEmployee->CloseRecSet();
    WriteFile(CompanyFileName, std::vector{Company});
    WriteFile(EmployeeFile, Staff);
    FrmDataModule->OpenClientFile(EmployeeFile);
    Check(FileIsOpen, "cannot reopen the client");
  }

  // The floor: the pair copy, then every employee record read and written back in place.
  void Floor() {
    QString error;
    Check(CopyFilesAllOrNone({{CompanyFileName, FloorFolder + "BENCH.C21"}, {EmployeeFile, FloorFolder + "BENCH.P21"}},
                             error),
          "cannot copy the client");
    SequentialReadWrite(EmployeeFile);
  }
};

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "posting_bench", [] {
    Client client;
    const auto timed = [&](const char* name, const std::function<void()>& run) {
      benchmark::RegisterBenchmark(name, [&client, run](benchmark::State& state) {
        for (auto _ : state) {
          state.PauseTiming();
          client.Rewrite();
          state.ResumeTiming();
          run();
        }
      })->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
    };
    timed("Floor/10000", [&] { client.Floor(); });
    timed("Posting/10000", [] { MnuPostingClick(nullptr); });
    timed("CloseQuarter/10000", [&] {
      client.Driver.Answer(MsgOk);
      MnuCloseQuarterClick(nullptr);
    });
    std::map<std::string, double> times = bench::RunTimedBenchmarks();
    const double floor = times["Floor/10000"];
    for (const char* name : {"Posting/10000", "CloseQuarter/10000"})
      if (const double ms = times[name]; floor > 0 && ms > 0)
        std::printf("%s / floor: %.2f (target: below 1.5)\n", name, ms / floor);
    FrmDataModule->RSEmployee->CloseRecSet();
  });
}
