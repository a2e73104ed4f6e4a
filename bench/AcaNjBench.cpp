// The ACA and New Jersey forms over a client of 10,000 New Jersey employees: opening and
// closing the NJ-927/WR-30 worksheets (40,000 row controls), Print All of Form 1095-C (10,000
// pages composed from the shipped TAXFORMS.ZUV into the preview) and opening Form 1094-C and
// the NJ-W-3. Prints each against its target; Print All runs interleaved with its floor, the
// first employee's page composed straight as often, three rounds each, and prints the pages
// written and the medians.
//
// Run from a release build: build/release/bin/acanj_bench

#include "BenchSupport.h"
#include "PreviewRun.h"

#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "forms/Form1094C.h"
#include "forms/Form1095C.h"
#include "forms/PayNJUDI.h"
#include "forms/PayNJW3.h"
#include "forms/TaxFormProject.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/TestDriver.h"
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
using bench::OpenAndClose;

constexpr int Employees = 10000;
constexpr int Rounds = 3;

CompanyData Company() {
  CompanyData c{};
  c.Name = "Acme Tools";
  c.FederalID = "12-3456789";
  c.FW3Contact = "Jane Roe";
  c.PayrollPosted = true;
  c.CurrentQuarter = 2;
  c.CurrentState = StateCodeIndex("NJ") + 1;
  c.UnempTaxRate[c.CurrentState - 1] = 3.4;
  return c;
}

// A New Jersey employee paid in the quarter, with a 1095-C to print.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  e.LastName = QStringLiteral("Name%1").arg(n, 5, 10, QChar(u'0'));
  e.FirstName = "Al";
  e.EmpFullName = e.FirstName.Get() + " " + e.LastName.Get();
  e.SocSecNum = QStringLiteral("123-45-%1").arg(n % 10000, 4, 10, QChar(u'0'));
  e.StateRecNum = StateCodeIndex("NJ") + 1;
  e.WeeksWorked = 13;
  for (std::size_t c = 2; c < 4; ++c) e.Wages[c] = e.GrossWages[c] = e.StateEarning[c] = 6000 + n % 3000;
  e.EmployeeAge = 40;
  e.F1095CPSM = "01";
  e.F1095CBox14_[0] = "1E";
  e.F1095CBox15_[0] = 120;
  return e;
}

// Shows the form and lets the event loop settle: the window drawn, and then the calls each line
// edit queues when its window becomes active (Qt's own, one per box), as the modal loop handles
// them before the user can act.
void ShowSettled(TForm& form) {
  form.Show();
  Application->ProcessMessages();
  Application->ProcessMessages();
}

// Print All from a window on which every form has been shown; only the run is timed.
void PrintAll1095C(benchmark::State& state) {
  bench::TimeOnFreshWindow(
      state,
      [] {
        auto form = std::make_unique<TFrm1095C>(Application);
        form->Show();
        form->F1095CChecked.assign(form->F1095CChecked.size(), true);
        return form;
      },
      [](TFrm1095C& form) { form.BtnPrintAllClick(); });
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "acanj_bench", [] {
    bench::BenchClient client(Company(), Employees, Employee);
    TRvProject project(nullptr);
    project.SetProjectFile(QStringLiteral(QX_TAXFORMS_FILE));
    SetTaxFormProject(std::make_unique<TRvTaxFormProject>([&project]() -> TRvProject& { return project; }));
    bench::PreviewAnswer preview;
    preview.Install(client.Driver);
    // The floor's page: the drawing calls of the first employee's form, from an untimed run.
    preview.KeepPages = 1;
    {
      auto form = std::make_unique<TFrm1095C>(Application);
      form->Show();
      form->BtnPrintOneClick();
      form->Close();
    }
    const std::vector<bench::DrawOp> floorOps = std::move(preview.Ops);
    Check(bench::PageCount(floorOps) == 1, "the floor's page was not recorded");

    benchmark::RegisterBenchmark("OpenNJ927/10000", [](benchmark::State& state) {
      for (auto _ : state) {
        auto form = std::make_unique<TFrmNJUDI>(Application);
        ShowSettled(*form);
        state.PauseTiming();
        form->Close();
        form.reset();
        state.ResumeTiming();
      }
    })->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("CloseNJ927/10000", [](benchmark::State& state) {
      for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TFrmNJUDI>(Application);
        ShowSettled(*form);
        state.ResumeTiming();
        form->Close();
        form.reset();
      }
    })->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("Open1094C/10000", [](benchmark::State& state) {
      for (auto _ : state) OpenAndClose<TFrm1094C>();
    })->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("OpenNJW3/10000", [](benchmark::State& state) {
      for (auto _ : state) OpenAndClose<TFrmNJW3>();
    })->Unit(benchmark::kMillisecond)->Iterations(5);

    int printed = 0;
    bench::RegisterInterleaved(Rounds, {{"PrintAll1095C/10000",
                                         [&](benchmark::State& state) {
                                           PrintAll1095C(state);
                                           printed = preview.Pages;
                                         }},
                                        {"Floor/10000", [&](benchmark::State& state) {
                                           for (auto _ : state) bench::ComposeRepeated(floorOps, Employees);
                                         }}});

    std::map<std::string, double> ms = bench::RunTimedBenchmarks();
    bench::PrintAgainstTargets(ms, {{"OpenNJ927/10000", 5000},
                                    {"CloseNJ927/10000", 1000},
                                    {"Open1094C/10000", 500},
                                    {"OpenNJW3/10000", 500}});
    bench::PrintAgainstReference("Print All of Form 1095-C, 10,000 employees (" + bench::Thousands(printed) +
                                     " pages written)",
                                 bench::MedianOfRounds(ms, "PrintAll1095C/10000", Rounds), 20,
                                 "the same page composed straight as often",
                                 bench::MedianOfRounds(ms, "Floor/10000", Rounds));
    if (!client.Driver.Boxes.empty()) std::printf("first message: %s\n", qPrintable(client.Driver.Boxes.front().Text));
    Check(client.Driver.Boxes.empty(), "a form showed a message");
    SetTaxFormProject(nullptr);
  });
}
