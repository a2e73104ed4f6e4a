// Closing the company form for a client with 10,000 employees (posting the company and
// recomputing every employee's gross and net pay), against the floor of one plain
// sequential read and write-back of the same employee file. Prints both and their ratio.
//
// Run from a release build: build/rel/bin/company_bench

#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "BenchSupport.h"
#include "fixtures/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "setup/PayCompany.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx {
namespace {

using bench::Check;
using bench::OpenBenchClient;

constexpr int EmployeeCountToClose = 10000;

// A company that passes the form's checks.
CompanyData Company() {
  CompanyData c{};
  c.Name = "Acme Tools";
  c.Address = "1 Main St";
  c.City = "Princeton";
  c.State = "NJ";
  c.ZipCode = "08540";
  c.PhoneNumber = "609-555-0100";
  c.FederalID = "12-3456789";
  c.FourCharID = "ACME";
  c.CurrentState = 5;
  c.StateID[4] = "123-4567";
  c.UnempTaxRate[4] = 3.4;
  c.UnempMaxWage[4] = 7000;
  c.PayrollPosted = true;
  return c;
}

// Earnings, tips and deductions in every column.
EmployeeData Employee(int n) {
  EmployeeData e{};
  e.EmployeeNum = n;
  for (std::size_t c = 0; c < 4; ++c) {
    e.Wages[c] = 500 + n % 100 + double(c) * 1000;
    e.OverTimePay[c] = n % 7 * 10.5;
    e.Tips[c] = n % 5 * 12.25;
    e.TotalDeduct[c] = 120 + double(c) * 240;
  }
  return e;
}

struct Client {
  QString EmployeeFile;
  TestDriver Driver;
  TFrmDataModule* Module = nullptr;

  Client() {
    std::vector<EmployeeData> staff;
    for (int n = 1; n <= EmployeeCountToClose; ++n) staff.push_back(Employee(n));
    EmployeeFile = OpenBenchClient(Company(), staff);
    Module = FrmDataModule;
    Driver.Boxes.clear(); // what opening showed is no part of the form's close
  }
};

// The floor: every record of the employee file read once, in order, and written back where
// it was.
void SequentialReadAndWrite(const QString& path) {
  QFile file(path);
  Check(file.open(QIODevice::ReadWrite), "cannot open the employee file");
  EmployeeData record;
  for (qint64 at = 0; file.seek(at) && file.read(reinterpret_cast<char*>(&record), sizeof record) == qint64(sizeof record);
       at += qint64(sizeof record)) {
    record.NetPay[0] = record.GrossWages[0] - record.TotalDeduct[0];
    Check(file.seek(at) && file.write(reinterpret_cast<const char*>(&record), sizeof record) == qint64(sizeof record),
          "cannot write the employee file");
  }
}

// A refusal to close would show its message in a box, which the test driver records.
void CloseCompanyForm(const TestDriver& driver) {
  auto form = std::make_unique<TFrmCompany>(Application);
  form->Show();
  form->Close();
  if (!driver.Boxes.empty()) throw std::runtime_error(driver.Boxes.front().Text.toStdString());
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "company_bench", [] {
    Client client;
    benchmark::RegisterBenchmark("SequentialReadAndWrite/10000", [&](benchmark::State& state) {
      for (auto _ : state) SequentialReadAndWrite(client.EmployeeFile);
    })->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("CloseCompanyForm/10000", [&](benchmark::State& state) {
      for (auto _ : state) CloseCompanyForm(client.Driver);
    })->Unit(benchmark::kMillisecond)->Iterations(10);
    std::map<std::string, double> times = bench::RunTimedBenchmarks();
    const double floor = times["SequentialReadAndWrite/10000"];
    const double close = times["CloseCompanyForm/10000"];
    if (floor > 0 && close > 0)
      std::printf("CloseCompanyForm / sequential read and write: %.2f (target: at most 1.5)\n", close / floor);
    client.Module->RSEmployee->CloseRecSet();
  });
}
