/*
 * Ends a month or a quarter by zeroing the employees' running totals, and chains the steps of a
 * whole pay cycle into one command. Both closings refuse a browse-only client and ask before they
 * change anything. Closing a quarter also saves copies of the company and employee files first,
 * and clears the records under a restore point tied to those copies. The express run reaches most
 * of its steps by command name through the registry, and stops early when the shared records show
 * that there is nothing to go on with.
 */
#include "core/PayClose.h"

#include "core/CommandNames.h"
#include "core/CommandRegistry.h"
#include "core/PayAutomatic.h"
#include "core/PayCompute.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayPost.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "core/RestorePoint.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace qx {
namespace {

// The answer that lets a closing go on; with any other it returns before a record is changed.
constexpr int MsgOk = 1;

const QString CloseMonthQuestion = TildeToLineBreak(QStringLiteral(
    "Confirm request.~~You are about to close all MONTH-TO-DATE totals.~Be  sure  you  have backed-up your data in "
    "case of~any incomplete termination of the payroll process."));
const QString MonthClosed = TildeToLineBreak(
    QStringLiteral("Month-to-date totals have been closed.~Quillex is now ready begin a new payroll month."));
const QString CloseQuarterQuestion = TildeToLineBreak(QStringLiteral(
    "Confirm request.~~You are about to close all  QUARTER-TO-DATE totals~as well as all MONTH-TO-DATE totals, and "
    "FORM 941~data.~~Be sure you have backed-up your data in case of~any incomplete termination of the payroll "
    "process."));
const QString QuarterClosed = TildeToLineBreak(QStringLiteral(
    "Quarter-to-date totals have been closed.~Quillex is now ready begin a new payroll quarter.~~NOTE: A copy of "
    "this file was saved to the Quarterly~Data folder prior to closing the quarter."));
const QString NobodyProcessed =
    TildeToLineBreak(QStringLiteral("No employees have been processed.~Express Processing terminated."));

// Counted from the front of F941Amount; entries past this count keep their values.
constexpr int LastClearedF941Amount = 35;

// The main window, found from the sender through its owners (its menu items and speed
// buttons belong to it); the sender itself when it is none of them.
TComponent* MainWindowOf(TComponent* sender) {
  // The walk begins with the sender itself, so passing the main window returns it unchanged. A
  // null sender gives null, which ItemOf accepts.
  for (TComponent* c = sender; c; c = c->Owner())
    if (c->Name() == QLatin1String("FrmMain")) return c;
  return sender;
}

// The main window's item of that name; the main window itself when it has none.
TComponent* ItemOf(TComponent* main, const char* name) {
  TComponent* item = main ? main->FindComponent(QString::fromLatin1(name)) : nullptr;
  return item ? item : main;
}

} // namespace

// The mark goes before the first dot, not the last: "A.B.dat" in quarter 2 becomes "A_2Q.B.dat",
// and a name without a dot gets it at the end.
QString QuarterMarkedName(const QString& fileName, int quarter) {
  if (quarter < 1 || quarter > 4) return fileName;
  const qsizetype dot = fileName.indexOf('.');
  const QString mark = "_" + QString::number(quarter) + "Q";
  return dot < 0 ? fileName + mark : fileName.left(dot) + mark + fileName.mid(dot);
}

// Changes CompanyRec in memory only; the caller has to post the company record afterwards.
void ClearQuarterData() {
  CompanyData& c = CompanyRec;
  c.CurrentQuarter = 0;
  c.QuarterEndDate = QString();
  for (ByteBool* mark : {&c.F941ChkMark1, &c.F941ChkMark2, &c.F941ChkMark3, &c.F941ChkMark4, &c.F941ChkMark5,
                         &c.F941ChkMark6, &c.F941ChkMark7, &c.F941ChkMark8})
    *mark = false;
  c.F941EndDate = QString();
  c.F941NumEmps = 0;
  std::fill_n(c.F941Amount, LastClearedF941Amount, 0.0);
  for (double* days : {c.TaxLibMonth1, c.TaxLibMonth2, c.TaxLibMonth3}) std::fill_n(days, 32, 0.0);
  std::ranges::fill(c.StateTaxMonth, 0.0);
  std::ranges::fill(c.EmpCountMonth, 0);
  c.TaxLibQtr = 0;
}

void MnuCloseMonthClick(TComponent*) {
  CheckNotBrowseMode();
  if (ShowAppMessage(CloseMonthQuestion, AppTitle, 289) != MsgOk) return;
  // The col constants count from 0 and ResetPayroll counts columns from 1, hence the + 1.
  ResetPayroll(colMonthToDate + 1);
  ShowAppMessage(MonthClosed, AppTitle, MB_OK);
  FrmDataModule->RSCompany->PostRec();
}

void MnuCloseQuarterClick(TComponent*) {
  CheckNotBrowseMode();
  if (ShowAppMessage(CloseQuarterQuestion, AppTitle, 289) != MsgOk) return;
  // Read before the closing, because ClearQuarterData sets CurrentQuarter to 0 and the copies'
  // names need the old value. Outside 1..4 the copies keep the plain file names.
  const int quarter = CompanyRec.CurrentQuarter;
  const QString folder = QuarterlyFolderOf(ClientFileName);
  const QString companyCopy = folder + QuarterMarkedName(QFileInfo(CompanyFileName).fileName(), quarter);
  const QString employeeCopy = folder + QuarterMarkedName(QFileInfo(ClientFileName).fileName(), quarter);
  // The copies are taken with the client open; the pair replaces both earlier copies or neither.
  // They stay held until the quarter is closed.
  const std::vector<FileCopy> pair{{CompanyFileName, companyCopy}, {ClientFileName, employeeCopy}};
  // These checks come before the quarterly folder is opened and before any copy or record is
  // written, so a refusal leaves the quarter open.
  RefuseFilesPutAtClientNamesOrRaise();
  RefuseOthersEntriesAtCommandNamesOrRaise();
  RefuseForeignWorkingFilesOrRaise();
  RefuseUntrustedLeftoversOrRaise(pair);
  const OpenFolder quarterly = UseClientFolderOrRaise(folder, ClientFileName);
  // Declared outside the restore-point run, so the hold lasts until the function returns, after
  // the records are cleared.
  const FileHold copies = HoldOrRaise(quarterly, QFileInfo(employeeCopy).fileName());
  CopyFilesOrRaise(pair, CopyKind::Backup, nullptr, &quarterly);
  // Starts only once both copies exist, since it is given their names. The lambda captures nothing
  // and works on the global records alone.
  RunWithRestorePoint(QStringLiteral("Close Quarter"), companyCopy, employeeCopy, [] {
    // One pass clears both columns, as closing the month and then the quarter would.
    FrmDataModule->RSEmployee->PostRec();
    // Tallied in the same pass, after each employee is cleared and posted, so the counts describe
    // the records as they now stand and no second walk is needed.
    EmployeeCounts counts;
    ForEachEmployee([&] {
      ClearEmployeeColumn(EmployeeRec, colMonthToDate + 1);
      ClearEmployeeColumn(EmployeeRec, colQuarterToDate + 1);
      PostWalkedEmployee();
      CountEmployee(EmployeeRec, counts);
    });
    RememberEmployeeCounts(counts);
    ClearQuarterData();
    FrmDataModule->RSCompany->PostRec();
  });
  // Reached only when nothing above raised, so the message never announces a closing that failed.
  ShowAppMessage(QuarterClosed, AppTitle, MB_OK);
}

void MnuExpressClick(TComponent* sender) {
  TComponent* const main = MainWindowOf(sender); // the steps run as from the main window
  RunCommand(QStringLiteral("MnuPayPeriodClick"), main);
  // The pay period step returns no result, so the pay date in the company record tells whether the
  // setup was completed.
  if (!IsValidDateText(CompanyRec.PayDate)) return;
  AutomaticPayroll();
  RunCommand(QStringLiteral("MnuManualEntryClick"), main);
  // Counted after manual entry, not after the automatic run, so employees entered by hand are
  // enough to go on. Declining the automatic run's question therefore does not end the chain by
  // itself.
  if (CountProcessedEmployees() == 0) {
    ShowAppMessage(NobodyProcessed, AppTitle, MB_ICONSTOP);
    return;
  }
  RunCommand(QStringLiteral("MnuStandardClick"), main);
  // The journal and the departmental report of the current period, as their menu items run them.
  ReportKind = 1;
  // ReportKind is shared state and must be set before each report command. The journal's menu item
  // is passed as the sender, or the main window if no such item is found.
  RunCommand(QStringLiteral("PrintToDateJReportClick"), ItemOf(main, "MnuJournal"));
  ReportKind = 9;
  RunCommand(QStringLiteral("PrintDeptReportClick"), ItemOf(main, "MnuDepartmental"));
  RunCommand(QStringLiteral("TFrmCheck"), main);
  // Called directly and last, after the reports and checks of the current period have been run.
  MnuPostingClick(main);
}

// The names must match the strings given to RunCommand exactly, as commands are looked up by them.
void RegisterPayCycleCommands() {
  RegisterCommand(QStringLiteral("MnuPostingClick"), MnuPostingClick);
  RegisterCommand(QStringLiteral("MnuCloseMonthClick"), MnuCloseMonthClick);
  RegisterCommand(QStringLiteral("MnuCloseQuarterClick"), MnuCloseQuarterClick);
  RegisterCommand(QStringLiteral("MnuExpressClick"), MnuExpressClick);
}

} // namespace qx
