// The ACA and New Jersey forms over a client of 10,000 New Jersey employees: opening and
// closing the NJ-927/WR-30 worksheets (40,000 row controls), Print All of Form 1095-C (10,000
// pages composed; the report project is a stand-in that draws nothing) and opening Form 1094-C and the NJ-W-3. Prints
// each against its target.
//
// Run from a release build: build/rel/bin/acanj_bench

#include "BenchSupport.h"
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
#include "report/engine/windows/CustPreviewForm.h"
#include "report/engine/windows/RpFormSetup.h"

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

// A report project that draws nothing: Print All then measures the program's own part of
// the run (every employee read and its 200 parameters set, a page each).
class SilentProject : public TTaxFormProject {
public:
  void SetEngine(TRpComponent*) override {}
  void Open() override {}
  bool SelectReport(const QString&) override { return true; }
  void SetParam(const QString&, const QString&) override {}
  void ClearParams() override {}
  void Execute() override {}
  void Close() override {}
};

// The setup window answered with the preview, the preview closed at once.
void AnswerRun(TestDriver& driver) {
  driver.OnModal("TRPSetupForm", [](TForm& form) {
    auto& setup = static_cast<TRPSetupForm&>(form);
    setup.PreviewRB->SetChecked(true);
    TestDriver::Click(*setup.bbtnOK);
  });
  driver.OnModal("TFrmReportPreview",
                 [](TForm& form) { TestDriver::Click(*static_cast<TFrmReportPreview&>(form).BtnExit); });
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "acanj_bench", [] {
    TestDriver driver;
    std::vector<EmployeeData> staff;
    for (int n = 1; n <= Employees; ++n) staff.push_back(Employee(n));
    bench::OpenBenchClient(Company(), staff);
    staff.clear();
    SetTaxFormProject(std::make_unique<SilentProject>());
    AnswerRun(driver);
    driver.Boxes.clear();

    benchmark::RegisterBenchmark("OpenNJ927/10000", [](benchmark::State& state) {
      for (auto _ : state) {
        auto form = std::make_unique<TFrmNJUDI>(Application);
        form->Show();
        Application->ProcessMessages(); // until the window stands drawn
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
        form->Show();
        Application->ProcessMessages();
        state.ResumeTiming();
        form->Close();
        form.reset();
      }
    })->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("PrintAll1095C/10000", [](benchmark::State& state) {
      for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TFrm1095C>(Application);
        form->Show();
        form->F1095CChecked.assign(form->F1095CChecked.size(), true);
        state.ResumeTiming();
        form->BtnPrintAllClick();
        state.PauseTiming();
        form->Close();
        form.reset();
        state.ResumeTiming();
      }
    })->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("Open1094C/10000", [](benchmark::State& state) {
      for (auto _ : state) OpenAndClose<TFrm1094C>();
    })->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("OpenNJW3/10000", [](benchmark::State& state) {
      for (auto _ : state) OpenAndClose<TFrmNJW3>();
    })->Unit(benchmark::kMillisecond)->Iterations(5);

    std::map<std::string, double> ms = bench::RunTimedBenchmarks();
    const struct {
      const char* Name;
      double Target;
    } targets[] = {{"OpenNJ927/10000", 5000},
                   {"CloseNJ927/10000", 1000},
                   {"PrintAll1095C/10000", 180000},
                   {"Open1094C/10000", 500},
                   {"OpenNJW3/10000", 500}};
    for (const auto& t : targets)
      std::printf("%s: %.1f ms (target: under %.0f ms)\n", t.Name, ms[t.Name], t.Target);
    Check(driver.Boxes.empty(), "a form showed a message");
    SetTaxFormProject(nullptr);
    FrmDataModule->RSEmployee->CloseRecSet();
  });
}
