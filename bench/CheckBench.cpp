// Printing the paychecks of 10,000 employees with their stubs into the snapshot file: on
// blank stock (the check's page of TAXFORMS.ZUV executed under every check) against
// preprinted stock, interleaved over three rounds, and composing 10,000 employee labels.
// Prints the pages written, the medians and their ratio.
//
// Run from a release build: build/release/bin/check_bench

#include "BenchSupport.h"
#include "PageOps.h"

#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "forms/EmpLabels.h"
#include "forms/PayChecks.h"
#include "forms/TaxFormProject.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/TestDriver.h"
#include "report/engine/windows/RpSystem.h"
#include "report/project/RvProject.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

using bench::Check;

// Sets both the staff size and the last record printed. The benchmark names and the label line
// spell out 10,000 themselves, so a new value must be changed there too.
constexpr int CheckCount = 10000;
constexpr int Rounds = 3;

CompanyData Company() {
  CompanyData c{};
  c.Name = "Acme Tools";
  c.Address = "1 Main St";
  c.PhoneNumber = "609-555-0100";
  c.PayDateFrom = "01/01/2021";
  c.PayDateTo = "01/07/2021";
  c.PayDate = "01/08/2021";
  c.CheckPos = 1;
  c.BankName = "First Bank";
  c.BankAddress1 = "2 Bank St";
  c.BankAddress2 = "Trenton, NJ 08601";
  c.BankFraction = "55-123/312";
  c.BankRtn = "021000021";
  c.AccountNum = "12345678";
  c.ChkNumPos = 1;
  c.PrintStub = true;
  c.vpFullName = 1, c.hpFullName = 1.6;
  c.vpAddress2 = 1, c.hpAddress2 = 2.4;
  c.vpCheckDate = 6.5, c.hpCheckDate = 0.9;
  c.vpAmount = 6.8, c.hpAmount = 1.6;
  c.vpAmountText = 0.5, c.hpAmountText = 2.0;
  c.vpCheckStub = 0.5, c.hpCheckStub = 3.8;
  return c;
}

// A processed employee with a full stub.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  e.EmpFullName = QStringLiteral("Pat Payee %1").arg(n);
  e.Address = "12 Elm St";
  e.EmpCityStateZip = "Princeton, NJ 08540-1234";
  e.ZipCode = "08540-1234";
  e.SocSecNum = "212-45-6789";
  e.StateName = "NJ";
  // Gives each employee a different number, 1001 for the first up to 11000 for the last.
  e.CheckNumber = 1000 + n;
  e.RegularRate = 20;
  e.RegularTime = 80;
  // The figures add up within a column. In the first, 20 x 80 = 1600 gross, less 99.2 + 180 + 23.2
  // + 50 = 352.4, leaves 1247.6 net; in the last, 8000 + 500 = 8500, less 1800.25, leaves 6699.75.
  e.Wages = {1600, 0, 0, 8000};
  e.Bonus = {0, 0, 0, 500};
  e.GrossWages = {1600, 0, 0, 8500};
  e.FICATax = {99.2, 0, 0, 527};
  e.FederalTax = {180, 0, 0, 900};
  e.MedicareTax = {23.2, 0, 0, 123.25};
  e.StateTax = {50, 0, 0, 250};
  e.TotalDeduct = {352.4, 0, 0, 1800.25};
  e.NetPay = {1247.6, 0, 0, 6699.75};
  return e;
}

// Members are destroyed in reverse order, so the project goes before the client closes.
struct Client {
  bench::BenchClient Bench{Company(), CheckCount, Employee};
  TRvProject Project{nullptr};

  // The font is checked first: if that throws, the destructor does not run, and no form project
  // has been set that would need clearing.
  Client() {
    Check(Application->AddFont(QStringLiteral(QX_MICR_FONT_FILE)), "the font MICR.ttf is missing");
    Project.SetProjectFile(QStringLiteral(QX_TAXFORMS_FILE));
    // The callback keeps this object's address, so the destructor clears the form project while
    // Project still exists.
    SetTaxFormProject(std::make_unique<TRvTaxFormProject>([this]() -> TRvProject& { return Project; }));
  }
  ~Client() { SetTaxFormProject(nullptr); }
};

// Composes every check into the snapshot file, as Print All does; answers the pages written.
int PrintChecks(bool blankStock) {
  // Set on every call because the company record is global and the interleaved runs alternate
  // between the two kinds of stock.
  CompanyRec.GenerateChk = blankStock;
  TFrmCheck form(Application);
  // The engine belongs to the form made for this call, so it has to be set again each time, before
  // Generate.
  TaxFormProject().SetEngine(form.RptPrintChecks);
  form.ChkDirDeposit->SetChecked(false);
  form.FirstCheckRecord = 1;
  form.LastCheckRecord = CheckCount;
  form.RptPrintChecks->Generate();
  Check(!form.RptPrintChecks->Aborted(), "the check run failed");
  std::unique_ptr<QIODevice> snapshot;
  // Counting the pages falls inside the measured time, for both kinds of stock alike.
  return bench::SnapshotPages(form.RptPrintChecks->OpenSnapshotStream(snapshot));
}

void PrintLabels() {
  TEmpLabels labels(Application);
  labels.RptEmpLabels->Generate();
  Check(!labels.RptEmpLabels->Aborted(), "the label run failed");
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "check_bench", [] {
    Client client;
    // Keyed by blank stock or not. The bodies write here by reference while the benchmarks run,
    // and each round overwrites the count of the one before.
    std::map<bool, int> pages;
    std::vector<bench::InterleavedRun> runs;
    // Preprinted stock comes first in every round, then blank stock.
    for (const bool blank : {false, true})
      runs.push_back({blank ? "BlankStockChecks/10000" : "PreprintedChecks/10000", [&pages, blank](benchmark::State& state) {
                        for (auto _ : state) pages[blank] = PrintChecks(blank);
                      }});
    bench::RegisterInterleaved(Rounds, runs);
    benchmark::RegisterBenchmark("EmployeeLabels/10000", [](benchmark::State& state) {
      for (auto _ : state) PrintLabels();
    })->Unit(benchmark::kMillisecond)->Iterations(1);
    std::map<std::string, double> times = bench::RunTimedBenchmarks();
    const double preprinted = bench::MedianOfRounds(times, "PreprintedChecks/10000", Rounds);
    const double blank = bench::MedianOfRounds(times, "BlankStockChecks/10000", Rounds);
    // A median is 0 when a round is missing, for instance when a filter leaves it out; the ratio
    // is then skipped, which also avoids dividing by zero.
    if (preprinted > 0 && blank > 0)
      std::printf("Paychecks on blank stock (%s pages written) / on preprinted stock (%s pages written): %.2f "
                  "(target: at most 1.5); %.1f s against %.1f s\n",
                  bench::Thousands(pages[true]).c_str(), bench::Thousands(pages[false]).c_str(), blank / preprinted,
                  blank / 1000, preprinted / 1000);
    std::printf("10,000 labels: %.2f s (target: under 5)\n", times["EmployeeLabels/10000"] / 1000);
  });
}
