#pragma once
// The windows and commands that the main window's menus, tool bar and task links run,
// registered by name ("TFrmCompany", "MnuStandardClick") by the modules that own them when
// the program starts. The main window sits above every owner, and the owners must not
// reach up to it; this table lets each side know only the name. A menu entry whose name
// nobody registered is off, and its task link does nothing.
// Windows are registered by class name ("TFrmCompany", "TFrmReports", "TFrmCheck", the tax
// forms "TFrm940" .. "TFrmSSAForms", "TFrmPrinterSetup" ...), commands by the name of their
// handler: "MnuStandardClick", "PrintToDateJReportClick", "PrintDeptReportClick",
// "MnuEmployeeLabelsClick", "MnuSavedReportsClick", "MnuWebUpdateClick" and the pay-cycle
// commands "MnuPayPeriodClick", "MnuManualEntryClick", "MnuPostingClick",
// "MnuCloseMonthClick", "MnuCloseQuarterClick", "MnuExpressClick", after which the main
// window recomputes its menus. The main window itself registers "MnuBackupClick", which
// the post confirmation runs.
// Also the two settings the report and company commands hand to the windows they open.

#include "platform/ui/Application.h"
#include "platform/ui/Component.h"
#include "platform/ui/Form.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace qx {

using TCommandHandler = std::function<void(TComponent* sender)>;

// Registers (or replaces) the command of that name.
void RegisterCommand(const QString& name, TCommandHandler handler);
// Shows a window modally and gives back how it was closed.
using TWindowRunner = std::function<TModalResult()>;
// Registers (or replaces) a window by its class name, both as a command of that name and for
// RunWindow.
void RegisterWindowRunner(const QString& className, TWindowRunner runner);
// Registers a window by its class name: running it creates the window with the
// application as owner, shows it modally and releases it.
template <class Window> void RegisterWindow(const QString& className) {
  RegisterWindowRunner(className, [] { return std::make_unique<Window>(Application)->ShowModal(); });
}
bool IsCommandRegistered(const QString& name);
// Runs the command of that name with sender; false, doing nothing, when none is registered.
bool RunCommand(const QString& name, TComponent* sender);
// Runs the window registered under that class name and gives back its modal result;
// mrNone, showing nothing, when no window of that name is registered.
TModalResult RunWindow(const QString& className);
// Forgets every registration (tests start from an empty table).
void ClearCommands();

// The report a report command asks the report-date window for: 0 roster, 1 current
// journal, 2/3 month-to-date detailed/journal, 4/5 quarter-to-date, 6/7 year-to-date,
// 8 state unemployment and disability, 9 to 12 departmental (current, month, quarter, year).
extern std::uint8_t ReportKind;
// The report date ("mm/dd/yyyy") of the report dialog and its reports; empty at start.
extern QString ReportAsOfDate;
// The period and report names of the payroll register and the custom-period dialog.
extern QString CustomPeriodName;
extern QString CustomReportName;
// The company window was opened from Electronic Tax Payments > Setup.
extern bool EPaySetupMode;
// The prior-periods window was opened from manual entry: it starts at the current
// employee's last stored pay period.
extern bool PriorPeriodsFromManualEntry;

} // namespace qx
