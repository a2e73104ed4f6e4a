// Form W-2 over a client of 10,000 employees with the shipped report project: one step of
// the navigator with Alt+N (the boxes checked, saved and posted, the next employee loaded),
// Print All of the employee copy over 5,000 and 10,000 employees and of copy D (four
// employees a page), each composed into the preview's page file. The employee copies run
// interleaved with their floor, the same pages composed straight from their drawing calls,
// three rounds each; each prints the pages written, its median against its target and the
// floor's.
//
// Run from a release build: build/release/bin/w2_bench

#include "BenchSupport.h"
#include "PreviewRun.h"

#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "forms/FormW2.h"
#include "forms/PayFormType.h"
#include "forms/TaxFormProject.h"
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

constexpr int Employees = 10000;
constexpr int Rounds = 3;
constexpr int FloorPages = 1000;
constexpr int Ytd = 3;

CompanyData Company() {
  CompanyData c{};
  c.Name = "Acme & Sons";
  c.Address = "12 Elm St Ste 4B";
  c.FederalID = "12-3456789";
  c.PayrollPosted = true;
  return c;
}

// An employee with a year of pay, a box 12 amount and the retirement plan box.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  e.FirstName = "Ann";
  e.LastName = QStringLiteral("O'Neil%1").arg(n, 5, 10, QChar(u'0'));
  e.EmpFullName = e.FirstName.Get() + " " + e.LastName.Get();
  e.Address = "7 Oak Ave";
  e.EmpCityStateZip = "Columbus, OH 43004";
  e.SocSecNum = QStringLiteral("123-45-%1").arg(n % 10000, 4, 10, QChar(u'0'));
  e.FedEarnings[Ytd] = 45000;
  e.FederalTax[Ytd] = 4200;
  e.FICAEarnings[Ytd] = 48000;
  e.Tips[Ytd] = 2000;
  e.FICATax[Ytd] = 2976;
  e.MedEarnings[Ytd] = 48000;
  e.MedicareTax[Ytd] = 696;
  e.FW2Box12Code1 = QStringLiteral("D");
  e.FW2Box12Amt1 = 3000;
  e.FW2Box13Chk2 = true;
  return e;
}

// The window with every W-2 shown, so that Print All is offered.
std::unique_ptr<TFrmW2> ReviewedForm() {
  auto form = std::make_unique<TFrmW2>(Application);
  form->Show();
  form->FW2Checked.assign(form->FW2Checked.size(), true);
  form->UpdatePrintAll();
  Check(form->BtnPrintAll->Enabled(), "Print All is not offered");
  return form;
}

// Print All of the copy kind (0 employee, 1 copy D) answered in the Form W-2 Type dialog.
void PrintAll(TestDriver& driver, int kind, benchmark::State& state) {
  driver.OnModal("TFrmFormType", [kind](TForm& form) {
    auto& dialog = static_cast<TFrmFormType&>(form);
    (kind == 1 ? dialog.RbEmployer : dialog.RbEmployee)->SetChecked(true);
    dialog.ChkMaskSSN->SetChecked(false);
    TestDriver::Click(*dialog.BtnOk);
  });
  bench::TimeOnFreshWindow(state, ReviewedForm, [](TFrmW2& form) { form.BtnPrintAllClick(); });
}

// The run Print All starts once the dialog has answered "employee copy", over the first
// count employees.
class EmployeeCopies {
public:
  explicit EmployeeCopies(int count) {
    W2FormType = 0;
    W2MaskSSN = false;
    W2StartRec = 1;
    W2EndRec = count;
    TaxFormProject().SetEngine(Form->Rpt);
  }
  ~EmployeeCopies() { Form->Close(); }
  void Print() { Form->Rpt->Execute(); }

private:
  std::unique_ptr<TFrmW2> Form = ReviewedForm();
};

// Times the run alone, not the window's opening and closing.
void PrintEmployeeCopies(int count, benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      EmployeeCopies run(count);
      state.ResumeTiming();
      run.Print();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "w2_bench", [] {
    bench::BenchClient client(Company(), Employees, Employee);
    TRvProject project(nullptr);
    project.SetProjectFile(QStringLiteral(QX_TAXFORMS_FILE));
    SetTaxFormProject(std::make_unique<TRvTaxFormProject>([&project]() -> TRvProject& { return project; }));
    bench::PreviewAnswer preview;
    preview.Install(client.Driver);

    // The floor's pages: the drawing calls of the first employee copies, from an untimed run.
    preview.KeepPages = FloorPages;
    EmployeeCopies(FloorPages).Print();
    const std::vector<bench::DrawOp> floorOps = std::move(preview.Ops);
    Check(bench::PageCount(floorOps) == FloorPages, "the floor's pages were not recorded");

    std::unique_ptr<TFrmW2> stepping;
    benchmark::RegisterBenchmark("StepAltN/10000", [&stepping](benchmark::State& state) {
      stepping = std::make_unique<TFrmW2>(Application);
      stepping->Show();
      for (auto _ : state) {
        int key = 'N';
        stepping->OnKeyDown(stepping.get(), key, ssAlt);
      }
      stepping->Close();
      stepping.reset();
    })->Unit(benchmark::kMillisecond)->Iterations(500);
    std::map<int, int> pages;
    std::vector<bench::InterleavedRun> runs;
    for (int count : {5000, 10000}) {
      runs.push_back({"EmployeeCopies/" + std::to_string(count), [&, count](benchmark::State& state) {
                        PrintEmployeeCopies(count, state);
                        pages[count] = preview.Pages;
                      }});
      runs.push_back({"Floor/" + std::to_string(count),
                      [&, count](benchmark::State& state) {
                        for (auto _ : state) bench::ComposeRepeated(floorOps, count);
                      }});
    }
    bench::RegisterInterleaved(Rounds, runs);
    int copyDPages = 0;
    benchmark::RegisterBenchmark("PrintAllCopyD/10000", [&](benchmark::State& state) {
      PrintAll(client.Driver, 1, state);
      copyDPages = preview.Pages;
    })->Unit(benchmark::kMillisecond)->Iterations(1);

    std::map<std::string, double> ms = bench::RunTimedBenchmarks();
    std::printf("Alt+N step: %.2f ms (target: under 10 ms)\n", ms["StepAltN/10000"]);
    for (const auto& [count, target] : {std::pair{5000, 10.0}, std::pair{10000, 20.0}}) {
      const std::string n = std::to_string(count);
      bench::PrintAgainstReference("Print All, employee copy, " + bench::Thousands(count) + " employees (" +
                                       bench::Thousands(pages[count]) + " pages written)",
                                   bench::MedianOfRounds(ms, "EmployeeCopies/" + n, Rounds), target,
                                   "the same pages composed straight", bench::MedianOfRounds(ms, "Floor/" + n, Rounds));
    }
    std::printf("Print All, copy D (%s pages written): %.1f s (target: under 60 s)\n", bench::Thousands(copyDPages).c_str(),
                ms["PrintAllCopyD/10000"] / 1000);
    if (!client.Driver.Boxes.empty()) std::fprintf(stderr, "w2_bench: %s\n", qPrintable(client.Driver.Boxes.front().Text));
    Check(client.Driver.Boxes.empty(), "the form showed a message");
    SetTaxFormProject(nullptr);
  });
}
