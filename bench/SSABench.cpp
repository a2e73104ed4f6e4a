// The Social Security copies of Form W-2 on the red forms for 10,000 employees, from the
// button through the print dialog and the paper reminder to the (fake) printer: 5,000
// sheets drawn straight onto the printer. Prints the time.
//
// Run from a release build: build/rel/bin/ssa_bench

#include "BenchSupport.h"

#include "core/PayGlobals.h"
#include "fixtures/FakePrintSystem.h"
#include "forms/PaySSAForms.h"
#include "platform/sys/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qx {
namespace {

using bench::Check;

constexpr int EmployeeTotal = 10000;

CompanyData Company() {
  CompanyData c{};
  c.Name = "Acme Tools";
  c.TradeName = "Acme";
  c.Address = "1 Main St";
  c.SuiteNum = "200";
  c.FederalID = "12-3456789";
  c.PayrollPosted = true;
  return c;
}

// An employee with every box of the form filled.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.FirstName = "Pat";
  e.LastName = QStringLiteral("Payee%1").arg(n, 5, 10, QLatin1Char('0'));
  e.SocSecNum = "212-45-6789";
  e.Address = "12 Elm St";
  e.EmpCityStateZip = "Princeton, NJ 08540";
  e.StateName = "NJ";
  e.StateRecNum = 33;
  e.FW2CtrlNum = QString::number(n);
  e.FedEarnings[3] = 52000;
  e.FederalTax[3] = 6100;
  e.FICAEarnings[3] = 52000;
  e.FICATax[3] = 3224;
  e.MedEarnings[3] = 52000;
  e.MedicareTax[3] = 754;
  e.StateEarning[3] = 52000;
  e.StateTax[3] = 1800;
  e.FW2Box12Code1 = "D";
  e.FW2Box12Amt1 = 2500;
  e.FW2Box13Chk2 = true;
  e.FW2Box14Desc1 = "UI/DI";
  e.FW2Box14Amt1 = 180.5;
  return e;
}

struct Client {
  TestDriver Driver;
  test::ScopedPrintSystem Spooler{test::TwoPrinters()};

  Client() {
    std::vector<EmployeeData> staff;
    for (int n = 1; n <= EmployeeTotal; ++n) staff.push_back(Employee(n));
    bench::OpenBenchClient(Company(), staff);
    SettingsRoot = QStringLiteral("Software\\Quillex\\2021\\");
    AppRegistry = std::make_unique<TRegistry>();
    Spooler->Dialog = [](TPrintDialogRequest&) { return true; };
  }
};

// Presses "Form W-2" and goes on through the dialog and the reminder.
void PrintRedFormsW2(Client& client) {
  TFrmSSAForms form(Application);
  client.Spooler->Log->Calls.clear();
  client.Spooler->Log->Pages.clear();
  client.Driver.Answer(IDOK);
  form.BtnFormW2Click();
  const auto& calls = client.Spooler->Log->Calls;
  Check(std::count(calls.begin(), calls.end(), "StartPage") == EmployeeTotal / 2, "the run did not print every sheet");
  Check(calls.back() == "EndDoc", "the run did not end its document");
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "ssa_bench", [] {
    Client client;
    benchmark::RegisterBenchmark("RedFormW2/10000", [&client](benchmark::State& state) {
      for (auto _ : state) PrintRedFormsW2(client);
    })->Unit(benchmark::kMillisecond)->Iterations(1);
    std::map<std::string, double> times = bench::RunTimedBenchmarks();
    std::printf("Red-form W-2 of 10,000 employees to the printer: %.1f s (target: under 30)\n",
                times["RedFormW2/10000"] / 1000);
  });
}
