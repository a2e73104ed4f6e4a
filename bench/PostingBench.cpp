// Posting and Close Quarter of a client with 10,000 employees (a 448 MB employee file),
// each against their floor: copying both client files once as a pair, one pread and one
// pwrite of each employee record and one sync of the file. The runs are interleaved; each
// prints its median, the floor's and their ratio with the target.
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
using bench::WriteFile;

constexpr int EmployeeCountToPost = 10000;
constexpr int MsgOk = 1;
constexpr int Rounds = 3;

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

  // The floor: the pair copy, then one pread and one pwrite of every employee record and
  // one sync of the employee file, the least a durable rewrite of the client can do.
  void Floor() {
    QString error;
    Check(CopyFilesAllOrNone(
              {{CompanyFileName, FloorFolder + "BENCH.C21"}, {Bench.EmployeeFile, FloorFolder + "BENCH.P21"}}, error),
          "cannot copy the client");
    bench::PreadPwriteEachRecord(Bench.EmployeeFile, true);
  }
};

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "posting_bench", [] {
    Client client;
    const auto rewrite = [&client] { client.Rewrite(); };
    bench::RegisterInterleaved(Rounds, {{"Floor/10000", bench::TimedCall([&] { client.Floor(); }, rewrite)},
                                        {"Posting/10000", bench::TimedCall([] { MnuPostingClick(nullptr); }, rewrite)},
                                        {"CloseQuarter/10000", bench::TimedCall(
                                                                   [&] {
                                                                     client.Bench.Driver.Answer(MsgOk);
                                                                     MnuCloseQuarterClick(nullptr);
                                                                   },
                                                                   rewrite)}});
    const std::map<std::string, double> times = bench::RunTimedBenchmarks();
    for (const char* name : {"Posting/10000", "CloseQuarter/10000"})
      bench::PrintMedianRatio(times, name, "Floor/10000",
                              "the client copied as a pair, one pread + pwrite of each employee record, one sync",
                              Rounds, 1.25);
  });
}
