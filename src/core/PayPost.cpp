#include "core/PayPost.h"

#include "core/CommandNames.h"
#include "core/CommandRegistry.h"
#include "core/MsgWin.h"
#include "core/PayAutomatic.h"
#include "core/PayCompute.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayTaxState.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "core/RestorePoint.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace qx {
namespace {

constexpr int MsgOk = 1;

const QString HistoryFullQuestion = TildeToLineBreak(QStringLiteral(
    "You have reached the maximum number of Prior Payroll Periods~that can be stored by the program.~~You will not "
    "be able to view the current payroll once it has been~posted."));
const QString MonthReminder = TildeToLineBreak(QStringLiteral(
    "The payroll which has just been posted may have~been  the  final  pay  period  of  the month. Check~your  "
    "records  and  if this is the case,  don't forget~to execute the \"Close Month\" command."));
const QString QuarterReminder = TildeToLineBreak(QStringLiteral(
    "The payroll which has just been posted may have~been  the  final  pay  period of the quarter.  Check~your "
    "records  and  if  this  is the case,  don't forget~to execute the \"Close Quarter\" command."));

using Item = AmountItem EmployeeData::*;

// W-2 box 12a codes of the deferral plans of FirstDeferralPlan, plan 1..5.
struct DeferralCode {
  const char* Code;
  Item Plan;
};
constexpr DeferralCode DeferralCodes[] = {{"D", &EmployeeData::Plan401k},
                                          {"E", &EmployeeData::Plan403b},
                                          {"F", &EmployeeData::Plan408k6},
                                          {"G", &EmployeeData::Plan457b},
                                          {"S", &EmployeeData::IRASimple}};

// A week's share of a period's pay and the weeks the period spans, by pay frequency; any
// other frequency counts as weekly, as everywhere in the calculation.
int WeeksInPeriod(int frequency) {
  switch (frequency) {
  case 2:
  case 3:
    return 2;
  case 4:
    return 4;
  default:
    return 1;
  }
}

// Days the period moves on by the frequency filter; 0 leaves it.
int DaysToNextPeriod(int filter) {
  switch (filter) {
  case 0:
  case 1:
    return 7;
  case 2:
    return 14;
  case 3:
    return 15;
  case 4:
    return 30;
  default:
    return 0;
  }
}

void AddWeeksWorked(EmployeeData& e) {
  double gross = e.GrossWages[colCurrent];
  if (!CompanyRec.IncludeTips) gross += e.Tips[colCurrent];
  const int weeks = WeeksInPeriod(e.Frequency);
  const double weekly = gross / weeks;
  SelectEmployeeStateRec();
  // A week's share reaches the base when the period's pay reaches it for each week, in cents.
  if (RoundToPlaces(weekly, 2) > 0 && ReachesBase(gross, EmployeeStateTable().BaseWages * weeks))
    e.WeeksWorked += weeks;
}

void FillBox12(EmployeeData& e) {
  if (int plan = 0; FirstDeferralPlan(plan)) {
    const DeferralCode& deferral = DeferralCodes[plan - 1];
    e.FW2Box13Chk2 = true;
    e.FW2Box12Code1 = QString::fromLatin1(deferral.Code);
    e.FW2Box12Amt1 = (e.*deferral.Plan)[colYearToDate];
  }
  if (e.GTLIAmount[colYearToDate] != 0) {
    e.FW2Box12Code2 = QStringLiteral("C");
    e.FW2Box12Amt2 = e.GTLIAmount[colYearToDate];
  }
  if (e.TPSPGross[colYearToDate] != 0) {
    e.FW2Box13Chk3 = true;
    e.FW2Box12Code3 = QStringLiteral("J");
    e.FW2Box12Amt3 = e.TPSPGross[colYearToDate] - e.TPSPTaxable[colYearToDate];
  }
}

// Copies both client files into folder, through held, the folder as checked, as a pair, with
// the client closed (and held), and reopens it; a failed close or copy is raised once the
// client is open again. Answers the copies of the company and the employee file.
std::pair<QString, QString> TakeBackupCopies(const QString& folder, const OpenFolder& held) {
  const QString companyCopy = folder + QFileInfo(CompanyFileName).fileName();
  const QString employeeCopy = folder + QFileInfo(ClientFileName).fileName();
  const std::vector<FileCopy> copies{{CompanyFileName, companyCopy}, {ClientFileName, employeeCopy}};
  RefuseUntrustedLeftoversOrRaise(copies); // while the client is still open
  std::exception_ptr failure;
  {
    const FileHold client = HoldOrRaise(ClientFileName);
    const auto normalCursor = HourglassUntilDone();
    try {
      FrmDataModule->RSEmployee->CloseRecSet(); // lets go of the files even when its write-back fails
      CopyFilesOrRaise(copies, CopyKind::Backup, nullptr, &held);
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
    FrmDataModule->ReopenClientQuietly();
  }
  if (failure) std::rethrow_exception(failure);
  return {companyCopy, employeeCopy};
}

// The posting itself, after the copies and the history question: one pass over the employees,
// then the company record.
void PostPeriod(bool storeHistory) {
  const auto normalCursor = HourglassUntilDone();
  int month = 0, day = 0, year = 0;
  SplitDateText(CompanyRec.PayDate, month, day, year);
  const int quarterMonth = MonthInQuarter(month);
  std::optional<TDirectDepositFile> deposits;
  if (CompanyRec.DirDeposit) deposits.emplace();
  PeriodLiabilitySums sums;
  int paid = 0;
  EmployeeCounts counts; // for the menus, which then need no walk of their own
  ForEachEmployee([&] {
    if (deposits) deposits->Add(EmployeeRec);
    RecordPaidTime(sums);
    if (storeHistory) SavePriorPeriod();
    PostEmployeeToDate(quarterMonth, paid);
    ClearEmployeeColumn(EmployeeRec, colCurrent + 1);
    PostWalkedEmployee();
    CountEmployee(EmployeeRec, counts);
  });
  RememberEmployeeCounts(counts);
  if (deposits) deposits->Write();
  BookPeriodLiabilities(sums, month, day);
  AdvancePayPeriod(month, paid);
  FrmDataModule->RSCompany->PostRec();
}

} // namespace

int MonthInQuarter(int month) { return month >= 1 && month <= 12 ? (month - 1) % 3 + 1 : 0; }

// ---- Period liabilities ---------------------------------------------------------------------

void RecordPaidTime(PeriodLiabilitySums& sums) {
  EmployeeData& e = EmployeeRec;
  (e.Salaried ? e.DaysPaid : e.HoursPaid)[colCurrent] = e.RegularTime;
  e.OverTimePaid[colCurrent] = e.OverTime;
  e.HolidayPaid[colCurrent] = e.HolidayTime;
  e.VacationPaid[colCurrent] = e.VacationTime;
  e.SickTimePaid[colCurrent] = e.SickTime;
  e.OtherTimePaid[colCurrent] = e.OtherTime;
  sums.FUTA += e.FUTALib[colCurrent];
  sums.SocialSecurity += e.FICATax[colCurrent] + e.FICALib[colCurrent];
  sums.Medicare += e.MedicareTax[colCurrent] + e.MedicareLib[colCurrent];
  sums.Federal += e.FederalTax[colCurrent];
}

void BookPeriodLiabilities(const PeriodLiabilitySums& sums, int month, int day) {
  if (month < 1 || month > 12) return;
  CompanyData& c = CompanyRec;
  const int quarter = (month - 1) / 3 + 1;
  double* const futa = c.F940Amount + 13; // entries 14..17 are the quarters, 18 their total
  futa[quarter - 1] += sums.FUTA;
  futa[4] = futa[0] + futa[1] + futa[2] + futa[3];
  double* const months[] = {c.TaxLibMonth1, c.TaxLibMonth2, c.TaxLibMonth3};
  const double liability = sums.SocialSecurity + sums.Medicare + sums.Federal;
  if (day >= 1 && day <= 31) months[MonthInQuarter(month) - 1][day - 1] += liability;
  for (double* days : months) {
    double total = 0;
    for (int d = 0; d < 31; ++d) total += days[d];
    days[31] = total;
  }
  c.TaxLibQtr = c.TaxLibMonth1[31] + c.TaxLibMonth2[31] + c.TaxLibMonth3[31];
  static const char* const QuarterEnds[] = {"03/31/2021", "06/30/2021", "09/30/2021", "12/31/2021"};
  c.CurrentQuarter = quarter;
  c.QuarterEndDate = QString::fromLatin1(QuarterEnds[quarter - 1]);
}

void PostPeriodLiabilities() {
  int month = 0, day = 0, year = 0;
  SplitDateText(CompanyRec.PayDate, month, day, year);
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  PeriodLiabilitySums sums;
  ForEachEmployee([&] {
    RecordPaidTime(sums);
    employees.PostRec();
  });
  BookPeriodLiabilities(sums, month, day);
}

// ---- History and to-date columns -------------------------------------------------------------

void SavePriorPeriod() {
  const int n = CompanyRec.PPPCount;
  if (n < 1 || n > MaxPriorPeriods) return; // a damaged count: no slot outside the arrays
  const auto slot = std::size_t(n - 1);
  CompanyData& c = CompanyRec;
  EmployeeData& e = EmployeeRec;
  c.PPPDateFrom[slot] = c.PayDateFrom;
  c.PPPDateTo[slot] = c.PayDateTo;
  c.PPPPayDate[slot] = c.PayDate;
  e.PPPCheckNumber[slot] = e.CheckNumber;
  for (int i = 0; i < NumHistoryItems; ++i) e.PPPAmount[i][slot] = e.AmountGroup(i)[colCurrent];
}

void PostEmployeeToDate(int monthInQuarter, int& paidCount) {
  EmployeeData& e = EmployeeRec;
  for (int g = 0; g < NumAmountGroups; ++g) {
    AmountItem& amount = e.AmountGroup(g);
    for (int column : {colMonthToDate, colQuarterToDate, colYearToDate})
      amount[std::size_t(column)] += amount[colCurrent];
  }
  AddWeeksWorked(e);
  if (monthInQuarter >= 1) CompanyRec.StateTaxMonth[monthInQuarter - 1] += e.StateTax[colCurrent];
  if (e.GrossWages[colCurrent] > 0) ++paidCount;
  FillBox12(e);
  RecalcEmployeeTotals(colCurrent + 1);
}

void AdvancePayPeriod(int month, int paidCount) {
  CompanyData& c = CompanyRec;
  if (const int days = DaysToNextPeriod(c.PayFrequencyFilter); days != 0) {
    c.PayDateFrom = AddDaysToDateText(c.PayDateFrom, days);
    c.PayDateTo = AddDaysToDateText(c.PayDateTo, days);
  }
  c.PayDate = EmptyDateText;
  if (c.StartChkNum != 0) c.StartChkNum = c.LastChkNum + 1;
  c.LastPostedMonth = month;
  c.PayrollPosted = true;
  if (const int q = MonthInQuarter(month); q >= 1) c.EmpCountMonth[q - 1] = std::max(c.EmpCountMonth[q - 1], paidCount);
}

// ---- The command -------------------------------------------------------------------------------

void MnuPostingClick(TComponent*) {
  CheckNotBrowseMode();
  // Weeks worked are counted by the state table's base wages.
  if (!TaxTablesOpenOrSay("Unable to post the payroll.")) return;
  if (RunWindow(QStringLiteral("TFrmPostPayrollDlg")) != mrOk) return;
  RefuseFilesPutAtClientNamesOrRaise();
  RefuseOthersEntriesAtCommandNamesOrRaise();
  RefuseForeignWorkingFilesOrRaise();
  // The restore point's copies stay held until posting ends: a posting of another client of
  // the same name would replace them.
  const QString folder = BackupFolderOf(ClientFileName);
  const OpenFolder backup = UseClientFolderOrRaise(folder, ClientFileName);
  const FileHold copies = HoldOrRaise(backup, QFileInfo(ClientFileName).fileName());
  const auto [companyCopy, employeeCopy] = TakeBackupCopies(folder, backup);
  if (!FileIsOpen) return; // the reopen failed and has said why
  // A count outside 0..64 (65 is full; anything else is a damaged record) stores no slot.
  const bool storeHistory = CompanyRec.PPPCount >= 0 && CompanyRec.PPPCount < MaxPriorPeriods;
  if (!storeHistory && ShowAppMessage(HistoryFullQuestion, AppTitle, 289) != MsgOk) return;
  int month = 0, day = 0, year = 0;
  SplitDateText(CompanyRec.PayDate, month, day, year);
  RunWithRestorePoint(QStringLiteral("Posting"), companyCopy, employeeCopy, [&] {
    if (storeHistory) ++CompanyRec.PPPCount;
    PostPeriod(storeHistory);
  });
  ShowReminder(month, day);
}

void ShowReminder(int iMonth, int iDay) {
  // The last day after which a posting may have been the month's (quarter's) last.
  struct Rule {
    int LastQuietDay;
    bool Quarter;
  };
  static constexpr Rule Rules[12] = {{24, false}, {21, false}, {24, true},  {23, false}, {24, false}, {23, true},
                                     {24, false}, {24, false}, {23, true},  {24, false}, {23, false}, {31, false}};
  if (iMonth < 1 || iMonth > 12) return;
  const Rule& rule = Rules[iMonth - 1];
  if (iDay > rule.LastQuietDay) ShowAppMessage(rule.Quarter ? QuarterReminder : MonthReminder, AppTitle, MB_OK);
}

} // namespace qx
