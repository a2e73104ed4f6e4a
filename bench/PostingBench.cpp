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
#include "fixtures/SampleRecords.h"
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
using bench::SequentialReadWrite;
using bench::WriteFile;

constexpr int EmployeeCountToPost = 10000;
constexpr int MsgOk = 1;

// A processed employee with to-date totals: every frequency, some on direct deposit.
EmployeeData Employee(int n) {
  EmployeeData e = test::ProcessedEmployee(n, 500 + n % 700);
  e.Frequency = std::uint8_t(1 + n % 4);
  e.StateRecNum = 1 + n % StateCount;
  e.Plan401k[3] = n % 4 == 0 ? 1200 : 0;
  for (int g = 0; g < NumAmountGroups; ++g)
    for (std::size_t c = 1; c < 4; ++c) e.AmountGroup(g)[c] = 10.0 * c + g;
  e.DirDeposit = n % 2 == 0;
  e.EmpFullName = QStringLiteral("Employee");
  e.AccountType = QStringLiteral("Checking");
  return e;
}

CompanyData MakeCompany() {
  CompanyData c{};
  c.CurrentState = 5;
  c.CurrentQuarter = 1;
  c.PayDateFrom = QStringLiteral("03/01/2021");
  c.PayDateTo = QStringLiteral("03/07/2021");
  c.PayDate = QStringLiteral("03/08/2021");
  c.PayFrequencyFilter = 0;
  c.StartChkNum = 1001;
  c.DirDeposit = true;
  c.AccountID = QStringLiteral("ABC");
  return c;
}

// The client as written, kept to put it back before each run.
struct Client {
  CompanyData Company = MakeCompany();
  std::vector<EmployeeData> Staff = bench::MakeStaff(EmployeeCountToPost, Employee);
  bench::BenchClient Bench{Company, Staff};
  QString FloorFolder;

  Client() {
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
    WriteFile(Bench.EmployeeFile, Staff);
    FrmDataModule->OpenClientFile(Bench.EmployeeFile);
    Check(FileIsOpen, "cannot reopen the client");
  }

  // The floor: the pair copy, then every employee record read and written back in place.
  void Floor() {
    QString error;
    Check(CopyFilesAllOrNone(
              {{CompanyFileName, FloorFolder + "BENCH.C21"}, {Bench.EmployeeFile, FloorFolder + "BENCH.P21"}}, error),
          "cannot copy the client");
    SequentialReadWrite(Bench.EmployeeFile);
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
      client.Bench.Driver.Answer(MsgOk);
      MnuCloseQuarterClick(nullptr);
    });
    std::map<std::string, double> times = bench::RunTimedBenchmarks();
    for (const char* name : {"Posting/10000", "CloseQuarter/10000"})
      bench::PrintRatio(times, std::string(name) + " / floor", name, "Floor/10000", "below 1.5");
  });
}
