// Form W-2 over a client of 10,000 employees with the shipped report project: one step of
// the navigator with Alt+N (the boxes checked, saved and posted, the next employee loaded),
// Print All of the employee copy (10,000 pages) and of copy D (four employees a page, 2,500
// pages), each composed into the preview's page file. Prints each against its target.
//
// Run from a release build: build/rel/bin/w2_bench

#include "BenchSupport.h"

#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "forms/FormW2.h"
#include "forms/PayFormType.h"
#include "forms/TaxFormProject.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/TestDriver.h"
#include "report/engine/windows/CustPreviewForm.h"
#include "report/engine/windows/RpFormSetup.h"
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

// The kind of copy answered in the Form W-2 Type dialog, the setup window answered with the
// preview, the preview closed at once.
void AnswerPrintAll(TestDriver& driver, int kind) {
  driver.OnModal("TFrmFormType", [kind](TForm& form) {
    auto& dialog = static_cast<TFrmFormType&>(form);
    (kind == 1 ? dialog.RbEmployer : dialog.RbEmployee)->SetChecked(true);
    dialog.ChkMaskSSN->SetChecked(false);
    TestDriver::Click(*dialog.BtnOk);
  });
  driver.OnModal("TRPSetupForm", [](TForm& form) {
    auto& setup = static_cast<TRPSetupForm&>(form);
    setup.PreviewRB->SetChecked(true);
    TestDriver::Click(*setup.bbtnOK);
  });
  driver.OnModal("TFrmReportPreview",
                 [](TForm& form) { TestDriver::Click(*static_cast<TFrmReportPreview&>(form).BtnExit); });
}

// Print All of one kind of copy from a window on which every W-2 has been shown.
void PrintAll(TestDriver& driver, int kind, benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    AnswerPrintAll(driver, kind);
    auto form = std::make_unique<TFrmW2>(Application);
    form->Show();
    form->FW2Checked.assign(form->FW2Checked.size(), true);
    form->UpdatePrintAll();
    Check(form->BtnPrintAll->Enabled(), "Print All is not offered");
    state.ResumeTiming();
    form->BtnPrintAllClick();
    state.PauseTiming();
    form->Close();
    form.reset();
    state.ResumeTiming();
  }
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "w2_bench", [] {
    TestDriver driver;
    std::vector<EmployeeData> staff;
    for (int n = 1; n <= Employees; ++n) staff.push_back(Employee(n));
    bench::OpenBenchClient(Company(), staff);
    staff.clear();
    TRvProject project(nullptr);
    project.SetProjectFile(QStringLiteral(QX_TAXFORMS_FILE));
    SetTaxFormProject(std::make_unique<TRvTaxFormProject>([&project]() -> TRvProject& { return project; }));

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
    benchmark::RegisterBenchmark("PrintAllEmployeeCopy/10000", [&driver](benchmark::State& state) {
      PrintAll(driver, 0, state);
    })->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("PrintAllCopyD/10000", [&driver](benchmark::State& state) {
      PrintAll(driver, 1, state);
    })->Unit(benchmark::kMillisecond)->Iterations(1);

    std::map<std::string, double> ms = bench::RunTimedBenchmarks();
    std::printf("Alt+N step: %.2f ms (target: under 10 ms)\n", ms["StepAltN/10000"]);
    std::printf("Print All, employee copy: %.1f s (target: under 120 s)\n", ms["PrintAllEmployeeCopy/10000"] / 1000);
    std::printf("Print All, copy D (2,500 pages): %.1f s (target: under 60 s)\n", ms["PrintAllCopyD/10000"] / 1000);
    if (!driver.Boxes.empty()) std::fprintf(stderr, "w2_bench: %s\n", qPrintable(driver.Boxes.front().Text));
    Check(driver.Boxes.empty(), "the form showed a message");
    SetTaxFormProject(nullptr);
    FrmDataModule->RSEmployee->CloseRecSet();
  });
}
