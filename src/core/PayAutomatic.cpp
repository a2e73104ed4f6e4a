#include "core/PayAutomatic.h"

#include "common/ToolBox.h"
#include "core/MsgWin.h"
#include "core/PayCompute.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayTaxState.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "core/RestorePoint.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>

#include <cmath>
#include <cstdint>
#include <memory>

namespace qx {
namespace {

constexpr int MsgOk = 1;

const QString AutomaticPrompt = TildeToLineBreak(QStringLiteral(
    "This  procedure  will  automatically process  the~payroll based on the number of standard regular~and over "
    "time hours or days,  employees' marital~status, and frequency of pay."));

// Hours not entered (exactly 0) are the standard weekly hours scaled to the pay period;
// hours entered earlier stay.
void FillStandardHours(EmployeeData& e) {
  const int periods = PeriodsPerYear(e.Frequency);
  const auto perPeriod = [periods](double weekly) { return periods == 52 ? weekly : weekly * 52 / periods; };
  if (e.RegularTime == 0) e.RegularTime = perPeriod(e.StdRegTime);
  if (e.OverTime == 0) e.OverTime = perPeriod(e.StdOverTime);
}

// The test of CountProcessedEmployees, applied to each record as the walk leaves it: this
// spares a second walk over the whole file.
bool HasCurrentPay(const EmployeeData& e) {
  return e.GrossWages[colCurrent] != 0 || e.NetPay[colCurrent] != 0 || e.TPSPGross[colCurrent] != 0;
}

// The first employee the run would pay whose amounts cannot be calculated, found before the
// run writes anything; none when all are sound. Each employee's amounts are read alone, and
// the whole record only of a damaged one, to see whether the run pays it.
std::unique_ptr<EmployeeData> FirstDamagedEmployee() {
  const TRecordSet& employees = *FrmDataModule->RSEmployee;
  const RecordSpan span = CalculatedAmountsSpan();
  auto e = std::make_unique<EmployeeData>();
  auto* amounts = reinterpret_cast<std::uint8_t*>(e.get()) + span.Offset;
  for (int n = employees.FirstRecord(); n <= employees.LastRecord(); ++n) {
    employees.PeekField(n, span.Offset, amounts, span.Size);
    if (HasCalculableAmounts(*e)) continue;
    employees.PeekRec(n, e.get(), sizeof *e);
    if (EmployeeSelectable(*e) == srSelectable) return e;
  }
  return nullptr;
}

QString DamagedAmountsText(const EmployeeData& e) {
  return TildeToLineBreak("Unable to process the payroll.~The amounts of employee ") + QString::number(e.EmployeeNum) +
         " " + e.EmpFullName.Get().trimmed() +
         TildeToLineBreak(" are damaged:~one is not a number or lies beyond 999,999,999,999.99.");
}

// The company's rates and wage bases the run uses (those of its own state), each with the
// largest value its field on the company form takes.
struct CompanyAmount {
  const char* Caption;
  double (CompanyData::*Amounts)[StateCount];
  double Limit;
  const char* LimitText;
};
constexpr CompanyAmount CompanyAmounts[] = {
    {"Unemployment Rate %", &CompanyData::UnempTaxRate, 99.999999, "99.999999"},
    {"Unemployment Base", &CompanyData::UnempMaxWage, 999999999.99, "999,999,999.99"},
    {"Disability Rate %", &CompanyData::DisbTaxRate, 99.999999, "99.999999"},
    {"Disability Base", &CompanyData::DisbMaxWage, 999999999.99, "999,999,999.99"},
};

// The message naming the first amount of the company the run would use that is not a
// number or lies beyond its field's range; empty when all are sound.
QString DamagedCompanyText(const CompanyData& c) {
  if (c.CurrentState < 1 || c.CurrentState > StateCount) return {}; // no state: no rates are used
  const auto state = std::size_t(c.CurrentState - 1);
  for (const CompanyAmount& amount : CompanyAmounts)
    if (!(std::fabs((c.*amount.Amounts)[state]) <= amount.Limit))
      return TildeToLineBreak(QStringLiteral("Unable to process the payroll.~The %1 of %2 in the company file %3 is "
                                             "damaged:~it is not a number or lies beyond %4."))
          .arg(QLatin1String(amount.Caption), QLatin1String(StateCodes[state]),
               QFileInfo(CompanyFileName).absoluteFilePath(), QLatin1String(amount.LimitText));
  return {};
}

} // namespace

void AutomaticPayroll() {
  CheckNotBrowseMode();
  if (!TaxTablesOpenOrSay("Unable to process the payroll.")) return;
  if (ShowAppMessage(AutomaticPrompt, AppTitle, 33) != MsgOk) return;
  int processed = 0;
  {
    const auto normalCursor = HourglassUntilDone();
    if (const QString damaged = DamagedCompanyText(CompanyRec); !damaged.isEmpty()) {
      ShowAppMessage(damaged, AppTitle, MB_ICONSTOP);
      return;
    }
    if (const std::unique_ptr<EmployeeData> damaged = FirstDamagedEmployee()) {
      ShowAppMessage(DamagedAmountsText(*damaged), AppTitle, MB_ICONSTOP);
      return;
    }
    // A run that fails or dies part-way is undone, so that no posting ever sees it half done.
    RunWithHeadRestorePoint(QStringLiteral("Automatic payroll processing"), [&] {
      CompanyData& company = CompanyRec;
      if (company.StartChkNum > 0) company.LastChkNum = company.StartChkNum - 1;
      int withCurrentPay = 0;
      ForEachEmployee([&] {
        if (CheckEmployeeSelectable(false) == srSelectable) { // others are not paid and not written
          ++processed;
          if (company.StartChkNum > 0) EmployeeRec.CheckNumber = ++company.LastChkNum;
          FillStandardHours(EmployeeRec);
          CalculatePayroll();
          PostWalkedEmployee();
        }
        if (HasCurrentPay(EmployeeRec)) ++withCurrentPay;
      }, PayRecordHead);
      if (withCurrentPay > 0) company.PayrollPosted = false;
      FrmDataModule->RSCompany->PostRec();
    });
  }
  if (processed == 0) ShowAppMessage("Unable to find any valid employees for processing", AppTitle, 16);
}

void CancelPayroll() {
  CheckNotBrowseMode();
  if (ShowAppMessage("Cancel processed payroll?", AppTitle, 289) != MsgOk) return;
  ResetPayroll(colCurrent + 1);
  CompanyRec.PayDate = EmptyDateText;
  CompanyRec.LastChkNum = 0;
  CompanyRec.PayrollPosted = true;
  FrmDataModule->RSCompany->PostRec();
}

void ResetPayroll(int column) {
  const auto normalCursor = HourglassUntilDone();
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  employees.PostRec();
  ForEachEmployee([&] {
    ClearEmployeeColumn(EmployeeRec, column);
    employees.PostRec();
  });
}

void ClearEmployeeColumn(EmployeeData& e, int column) {
  const int c = column - 1;
  for (int g = 0; g < NumAmountGroups; ++g) e.AmountGroup(g).at(std::size_t(c)) = 0;
  if (c == colCurrent) {
    for (double* hours : {&e.RegularTime, &e.OverTime, &e.HolidayTime, &e.VacationTime, &e.SickTime, &e.OtherTime})
      *hours = 0;
    e.CheckNumber = 0;
  }
  if (c == colQuarterToDate) e.WeeksWorked = 0;
}

} // namespace qx
