#include "core/PayClose.h"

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

constexpr int MsgOk = 1;

const QString CloseMonthQuestion = QStringLiteral(
    "Confirm request.~~You are about to close all MONTH-TO-DATE totals.~Be  sure  you  have backed-up your data in "
    "case of~any incomplete termination of the payroll process.");
const QString MonthClosed =
    QStringLiteral("Month-to-date totals have been closed.~Quillex is now ready begin a new payroll month.");
const QString CloseQuarterQuestion = QStringLiteral(
    "Confirm request.~~You are about to close all  QUARTER-TO-DATE totals~as well as all MONTH-TO-DATE totals, and "
    "FORM 941~data.~~Be sure you have backed-up your data in case of~any incomplete termination of the payroll "
    "process.");
const QString QuarterClosed = QStringLiteral(
    "Quarter-to-date totals have been closed.~Quillex is now ready begin a new payroll quarter.~~NOTE: A copy of "
    "this file was saved to the Quarterly~Data folder prior to closing the quarter.");
const QString NobodyProcessed = QStringLiteral("No employees have been processed.~Express Processing terminated.");

constexpr int LastClearedF941Amount = 35;

// The main window's item of that name, found from the sender through its owners (a menu
// item and a speed button belong to the main window); the sender itself when none is.
TComponent* MainWindowItem(TComponent* sender, const QString& name) {
  for (TComponent* c = sender; c; c = c->Owner())
    if (TComponent* item = c->FindComponent(name)) return item;
  return sender;
}

} // namespace

QString QuarterMarkedName(const QString& fileName, int quarter) {
  if (quarter < 1 || quarter > 4) return fileName;
  const qsizetype dot = fileName.indexOf('.');
  const QString mark = "_" + QString::number(quarter) + "Q";
  return dot < 0 ? fileName + mark : fileName.left(dot) + mark + fileName.mid(dot);
}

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
  ResetPayroll(colMonthToDate + 1);
  ShowAppMessage(MonthClosed, AppTitle, MB_OK);
  FrmDataModule->RSCompany->PostRec();
}

void MnuCloseQuarterClick(TComponent*) {
  CheckNotBrowseMode();
  if (ShowAppMessage(CloseQuarterQuestion, AppTitle, 289) != MsgOk) return;
  const int quarter = CompanyRec.CurrentQuarter;
  const QString companyCopy = QuarterlyFolder + QuarterMarkedName(QFileInfo(CompanyFileName).fileName(), quarter);
  const QString employeeCopy = QuarterlyFolder + QuarterMarkedName(QFileInfo(ClientFileName).fileName(), quarter);
  // The copies are taken with the client open; the pair replaces both earlier copies or neither.
  CopyFilesOrRaise({{CompanyFileName, companyCopy}, {ClientFileName, employeeCopy}});
  RunWithRestorePoint(QStringLiteral("Close Quarter"), companyCopy, employeeCopy, [] {
    // One pass clears both columns, as closing the month and then the quarter would.
    FrmDataModule->RSEmployee->PostRec();
    EmployeeCounts counts;
    ForEachEmployee([&] {
      ClearAmountColumn(EmployeeRec, colMonthToDate + 1);
      ClearAmountColumn(EmployeeRec, colQuarterToDate + 1);
      PostWalkedEmployee();
      CountEmployee(EmployeeRec, counts);
    });
    RememberEmployeeCounts(counts);
    ClearQuarterData();
    FrmDataModule->RSCompany->PostRec();
  });
  ShowAppMessage(QuarterClosed, AppTitle, MB_OK);
}

void MnuExpressClick(TComponent* sender) {
  RunCommand(QStringLiteral("MnuPayPeriodClick"), sender);
  if (!IsValidDateText(CompanyRec.PayDate)) return;
  AutomaticPayroll();
  RunCommand(QStringLiteral("MnuManualEntryClick"), sender);
  if (CountProcessedEmployees() == 0) {
    ShowAppMessage(NobodyProcessed, AppTitle, MB_ICONSTOP);
    return;
  }
  RunCommand(QStringLiteral("MnuStandardClick"), sender);
  // The journal and the departmental report of the current period, as their menu items run them.
  ReportKind = 1;
  RunCommand(QStringLiteral("PrintToDateJReportClick"), MainWindowItem(sender, QStringLiteral("MnuJournal")));
  ReportKind = 9;
  RunCommand(QStringLiteral("PrintDeptReportClick"), MainWindowItem(sender, QStringLiteral("MnuDepartmental")));
  RunCommand(QStringLiteral("TFrmCheck"), sender);
  MnuPostingClick(sender);
}

void RegisterPayCycleCommands() {
  RegisterCommand(QStringLiteral("MnuPostingClick"), MnuPostingClick);
  RegisterCommand(QStringLiteral("MnuCloseMonthClick"), MnuCloseMonthClick);
  RegisterCommand(QStringLiteral("MnuCloseQuarterClick"), MnuCloseQuarterClick);
  RegisterCommand(QStringLiteral("MnuExpressClick"), MnuExpressClick);
}

} // namespace qx
