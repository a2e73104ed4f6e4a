#include "core/PayAutomatic.h"

#include "core/PayCompute.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "platform/ui/Application.h"

#include <QScopeGuard>

namespace qx {
namespace {

constexpr int MsgOk = 1;

const QString AutomaticPrompt = QStringLiteral(
    "This  procedure  will  automatically process  the~payroll based on the number of standard regular~and over "
    "time hours or days,  employees' marital~status, and frequency of pay.");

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

auto HourglassUntilDone() {
  Screen.SetCursor(TCursor::crHourGlass);
  return qScopeGuard([] { Screen.SetCursor(TCursor::crDefault); });
}

} // namespace

void AutomaticPayroll() {
  CheckNotBrowseMode();
  if (ShowAppMessage(AutomaticPrompt, AppTitle, 33) != MsgOk) return;
  int processed = 0;
  {
    const auto normalCursor = HourglassUntilDone();
    CompanyData& company = CompanyRec;
    if (company.StartChkNum > 0) company.LastChkNum = company.StartChkNum - 1;
    TRecordSet& employees = *FrmDataModule->RSEmployee;
    int withCurrentPay = 0;
    ForEachEmployee([&] {
      if (CheckEmployeeSelectable(false) == srSelectable) { // others are not paid and not written
        ++processed;
        if (company.StartChkNum > 0) EmployeeRec.CheckNumber = ++company.LastChkNum;
        FillStandardHours(EmployeeRec);
        CalculatePayroll();
        employees.PostRec();
      }
      if (HasCurrentPay(EmployeeRec)) ++withCurrentPay;
    });
    if (withCurrentPay > 0) company.PayrollPosted = false;
    FrmDataModule->RSCompany->PostRec();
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
