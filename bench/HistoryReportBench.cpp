// The reports over the posted history, 10,000 employees with 65 posted periods each paid
// in five of them (50,000 paychecks):
// - the payroll register of the whole history against its floor, the same rows composed
//   by the snapshot writer straight from a list plus one sequential read of the employee
//   file (target: at most 1.5 times the floor, which holds only when each record is read
//   once per run, not once per period);
// - one computation of the tax liabilities over the whole history (target: under 1 s).
// The register's totals and the liabilities are checked to the cent against sums taken
// period by period straight from the file.
//
// Run from a release build: build/rel/bench/history_report_bench

#include "reports/History.h"
#include "reports/JournalLayout.h"
#include "reports/PayReconcileRpt.h"
#include "reports/PayTaxLiability.h"

#include "BenchSupport.h"
#include "platform/sys/Formats.h"
#include "report/engine/renderers/RpRender.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/engine/windows/RpSystem.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

namespace qx {
namespace {

using bench::Check;

constexpr int StaffSize = 10000;
constexpr int Slots = MaxPriorPeriods;
constexpr int PaidSlotsEach = 5;

bool PaidIn(int n, int s) { return (n + s) % (Slots / PaidSlotsEach) == 0; }

CompanyData Company() {
  CompanyData c{};
  c.Name = "Bench Tools";
  c.PPPCount = Slots;
  for (int s = 0; s < Slots; ++s) {
    const QDate from = QDate(2021, 1, 4).addDays(7 * s);
    c.PPPDateFrom[s] = from.toString("MM/dd/yyyy");
    c.PPPDateTo[s] = from.addDays(6).toString("MM/dd/yyyy");
    c.PPPPayDate[s] = from.addDays(4).toString("MM/dd/yyyy");
  }
  return c;
}

EmployeeData Employee(int n) {
  using E = EmployeeData;
  EmployeeData e{};
  e.EmployeeNum = n;
  e.EmpFullName = QStringLiteral("Employee %1").arg(n);
  for (int s = 1; s <= Slots; ++s) {
    if (!PaidIn(n, s)) continue;
    const double gross = 500 + n % 997 + s * 0.37;
    auto set = [&](AmountItem E::*item, double v) { e.PPPAmount[HistoryItem(item)][s - 1] = v; };
    set(&E::Wages, gross);
    set(&E::GrossWages, gross);
    set(&E::FICATax, gross * 0.062);
    set(&E::FICALib, gross * 0.062);
    set(&E::MedicareTax, gross * 0.0145);
    set(&E::MedicareLib, gross * 0.0145);
    set(&E::FederalTax, gross * 0.1);
    set(&E::StateTax, gross * 0.03);
    set(&E::UnempLib, gross * 0.02);
    set(&E::FUTALib, gross * 0.006);
    const double deductions = gross * (0.062 + 0.0145 + 0.1 + 0.03);
    set(&E::TotalDeduct, deductions);
    set(&E::NetPay, gross - deductions);
    e.PPPCheckNumber[s - 1] = 1000 * s + n;
  }
  return e;
}

// A row of the register as the floor composes it.
struct Row {
  QString Name, PayDate, Check;
  JournalAmounts Amounts;
};

// The register's rows and totals read straight from the file, period by period.
std::vector<Row> RowsFromFile(const QString& employeeFile, JournalAmounts& totals) {
  std::vector<EmployeeData> staff(StaffSize);
  QFile file(employeeFile);
  Check(file.open(QIODevice::ReadOnly), "cannot open the employee file");
  const auto size = qint64(staff.size() * sizeof(EmployeeData));
  Check(file.read(reinterpret_cast<char*>(staff.data()), size) == size, "cannot read the employee file");
  std::vector<Row> rows;
  totals = {};
  for (int s = 1; s <= Slots; ++s)
    for (const EmployeeData& e : staff) {
      if (SlotValue(e, HistoryItem(&EmployeeData::GrossWages), s) == 0) continue;
      Row row{e.EmpFullName.Get().left(26), SlotPayDate(s), QString::number(e.PPPCheckNumber[s - 1]), {}};
      for (int i = 0; i < JournalAmountCount; ++i) {
        row.Amounts[std::size_t(i)] = SlotValue(e, HistoryItem(JournalAmountItems()[std::size_t(i)]), s);
        totals[std::size_t(i)] += row.Amounts[std::size_t(i)];
      }
      rows.push_back(row);
    }
  return rows;
}

// The floor: the employee file read once, and the rows composed as the register lays them
// out, from the list.
void ComposeFloor(const std::vector<Row>& rows, const JournalAmounts& totals, const QString& snapshot,
                  const QString& employeeFile) {
  benchmark::DoNotOptimize(bench::CountEmployeeRecords(employeeFile, [](const EmployeeData& e) {
    return e.PPPAmount[HistoryItem(&EmployeeData::GrossWages)][0] != 0;
  }));
  TRvNDRWriter writer(nullptr);
  writer.StreamMode = smFile;
  writer.FileName = snapshot;
  writer.SetOrientation(poLandScape);
  writer.OnPrint = [&](TComponent*) {
    JournalPage page;
    page.ReportName = QStringLiteral("Payroll Register");
    page.PeriodLine = QStringLiteral("For the Pay Period");
    page.Middle = {{1.75, QStringLiteral("Pay"), QStringLiteral("Date")},
                   {2.25, QStringLiteral("Check"), QStringLiteral("number")}};
    writer.SetMarginBottom(8.0);
    PrintJournalHeader(writer, page);
    writer.NewLine();
    for (const Row& row : rows) {
      writer.PrintLeft(row.Name, 0.25);
      writer.PrintRight(row.PayDate, 1.75);
      writer.PrintRight(row.Check, 2.25);
      PrintJournalAmounts(writer, row.Amounts);
      writer.NewLine();
      if (writer.YPos() >= 8.0) {
        writer.NewPage();
        PrintJournalHeader(writer, page);
        writer.NewLine();
      }
    }
    writer.PrintLeft(QStringLiteral("Totals"), 0.25);
    PrintJournalAmounts(writer, totals);
  };
  writer.Execute();
}

// The texts of the "Totals" line of a snapshot file.
class TotalsReader : public TRPRender {
public:
  TotalsReader() : TRPRender(nullptr) {}
  QStringList Totals;
  void LeftText(const QString& t, double, double y) override {
    if (t == QLatin1String("Totals")) TotalsY = y, Totals.clear();
  }
  void RightText(const QString& t, double, double y) override {
    if (y == TotalsY) Totals << t;
  }

private:
  double TotalsY = -1;
};

QStringList PrintedTotals(const QString& snapshot) {
  TotalsReader reader;
  reader.Render(snapshot);
  return reader.Totals;
}

} // namespace
} // namespace qx

int main(int argc, char** argv) {
  using namespace qx;
  return bench::RunClientBenchmarks(argc, argv, "history_report_bench", [] {
    std::vector<EmployeeData> staff;
    for (int n = 1; n <= StaffSize; ++n) staff.push_back(Employee(n));
    const QString employeeFile = bench::OpenBenchClient(Company(), staff);
    staff.clear();
    ReportFileName = test::TestHome() + "/QUILLEX.RPT";
    const QString floorFile = test::TestHome() + "/FLOOR.RPT";
    JournalAmounts totals{};
    const std::vector<Row> rows = RowsFromFile(employeeFile, totals);

    TFrmReconcileRpt registerForm(nullptr);
    registerForm.RptReconcile->OnBeforePrint = nullptr;  // no printer setup is stored here
    RegisterFirstSlot = 1;
    RegisterLastSlot = Slots;
    TFrmTaxLiability liabilityForm(nullptr);
    LiabilityFirstSlot = 1;
    LiabilityLastSlot = Slots;

    benchmark::RegisterBenchmark("RegisterFromList", [&](benchmark::State& state) {
      for (auto _ : state) ComposeFloor(rows, totals, floorFile, employeeFile);
    })->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("PayrollRegister", [&](benchmark::State& state) {
      for (auto _ : state) {
        registerForm.RptReconcile->Generate();
        Check(!registerForm.RptReconcile->Aborted(), "the register failed");
      }
    })->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("TaxLiabilities", [&](benchmark::State& state) {
      for (auto _ : state) liabilityForm.ComputeLiabilities();
    })->Unit(benchmark::kMillisecond)->Iterations(5);
    std::map<std::string, double> times = bench::RunTimedBenchmarks();

    const double floor = times["RegisterFromList"];
    const double report = times["PayrollRegister"];
    if (floor > 0 && report > 0)
      std::printf("Payroll register / composed from a list: %.2f (target: at most 1.5)\n", report / floor);
    std::printf("Tax liabilities over %d periods: %.0f ms (target: under 1000)\n", Slots, times["TaxLiabilities"]);

    QStringList expected;
    for (double t : totals) expected << FormatFloat(QStringLiteral(",0.00"), t);
    const QStringList printed = PrintedTotals(ReportFileName);
    std::printf("Register totals equal the sums to the cent: %s\n", printed == expected ? "yes" : "NO");
    const TTaxLiabilityFigures& f = TaxLiabilityFigures;
    auto cents = [](double v) { return FormatFloat(QStringLiteral("0.00"), v); };
    const bool same = cents(f.SocialSecurity) == cents(totals[1] * 2) && cents(f.TaxWithholding) == cents(totals[2]) &&
                      cents(f.Medicare) == cents(totals[3] * 2) && cents(f.StateWithholdingTax) == cents(totals[4]);
    std::printf("Liabilities equal the sums to the cent: %s\n", same ? "yes" : "NO");
    FrmDataModule->RSEmployee->CloseRecSet();
  });
}
