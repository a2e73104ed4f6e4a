// The main window's commands: the menu tree, the speed buttons and the task links built
// from one table each, the rules that enable them from the open client, and the commands
// with steps of their own. Windows that other layers own are run by name through the
// command table, so an entry whose window nobody registered stays off.

#include "app/MainGlyphs.h"
#include "app/PayMain.h"

#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayAutomatic.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayMRU.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "platform/gfx/Graphic.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "setup/PayPreparer.h"

#include <QColor>

#include <cstdint>
#include <exception>
#include <initializer_list>

namespace qx {
namespace detail {

// What an entry does when it is chosen.
enum class Runs : std::uint8_t {
  Nothing,   // a sub-menu or separator
  Handler,   // a method of the main window
  Window,    // a registered window or command
  PayCycle,  // a registered pay-cycle command; the menus are recomputed afterwards
  Report,    // a report command: warns of an unposted payroll, sets ReportKind, then runs
  HelpTopic, // shows its help context
};

// Chooses how the un-posted payroll message ends. With None the report runs without looking at
// whether the payroll is posted.
enum class Warning : std::uint8_t { None, PayrollData, StateWages };

using MenuHandler = void (TFrmMain::*)(TComponent* sender);

// One entry of the menu tree. Click handlers and RowOf keep pointers to these rows for the life of
// the window, so rows must live in static storage such as MenuRows, never in a temporary.
struct MenuRow {
  const char* Parent; // null: the menu bar
  const char* Name;
  const char* Caption;
  // Never null: BuildMenu reads its first character, and an empty string means the entry has no
  // shortcut.
  const char* ShortCut;
  // Stored as the item's help context; for a HelpTopic row it is also the topic that choosing the
  // entry shows.
  int Help;
  Runs Kind;
  // For a Handler row this is only a gate: the handler runs the window itself, and the name lets
  // CanRun keep the entry off while that window is unregistered. Null means there is nothing to
  // wait for, so CanRun is true.
  const char* Command; // the registered window or command, when there is one
  MenuHandler Handler;
  // Narrowed to eight bits when the report runs, so it must stay within 0 to 255. Zero is a real
  // kind (the roster uses it), not a sign of "no report".
  int ReportKindValue; // the ReportKind of a report command
  Warning Warn;
  // The window's field that receives the created item, or null when no code needs to reach the
  // item by field.
  TMenuItem* TFrmMain::*Member;
};

} // namespace detail

namespace {

using detail::MenuHandler;
using detail::MenuRow;
using detail::Runs;
using detail::Warning;

using Item = TMenuItem* TFrmMain::*;

// Has no command, so nothing but a rule can turn the sub-menu off; turning off a parent such as
// MnuProcessing is how a whole branch is closed.
constexpr MenuRow Sub(const char* parent, const char* name, const char* caption, int help, Item member) {
  return {parent, name, caption, "", help, Runs::Nothing, nullptr, nullptr, 0, Warning::None, member};
}
// A sub-menu whose handler runs each time it opens.
constexpr MenuRow SubOpened(const char* parent, const char* name, const char* caption, Item member,
                            MenuHandler opened) {
  // The handler must not be null, because RunMenuCommand calls it without a check for rows of this
  // kind.
  return {parent, name, caption, "", 0, Runs::Handler, nullptr, opened, 0, Warning::None, member};
}
// Separators still need a name of their own. The member is given only where the line has to be
// shown or hidden later, as with MnuMRUSeparator.
constexpr MenuRow Sep(const char* parent, const char* name, Item member = nullptr) {
  return {parent, name, "-", "", 0, Runs::Nothing, nullptr, nullptr, 0, Warning::None, member};
}
// Pass window when the handler opens a registered window. It does not make the row open it; it
// only ties the entry to that registration.
constexpr MenuRow Cmd(const char* parent, const char* name, const char* caption, const char* key, int help,
                      MenuHandler handler, Item member = nullptr, const char* window = nullptr) {
  return {parent, name, caption, key, help, Runs::Handler, window, handler, 0, Warning::None, member};
}
constexpr MenuRow Win(const char* parent, const char* name, const char* caption, const char* key, int help,
                      const char* window, Item member = nullptr) {
  return {parent, name, caption, key, help, Runs::Window, window, nullptr, 0, Warning::None, member};
}
// Use this for a registered command that can change what the pay-cycle rules read, or close the
// client; RunMenuCommand then refreshes the menus even if the command throws.
constexpr MenuRow Cycle(const char* parent, const char* name, const char* caption, const char* key, int help,
                        const char* command, Item member) {
  return {parent, name, caption, key, help, Runs::PayCycle, command, nullptr, 0, Warning::None, member};
}
// Most report rows share the default command and differ only in kind, so the kind is what tells
// the command which report was chosen.
constexpr MenuRow Rpt(const char* parent, const char* name, const char* caption, int help, int kind, Warning warn,
                      Item member, const char* command = "TFrmReports") {
  return {parent, name, caption, "", help, Runs::Report, command, nullptr, kind, warn, member};
}
// Always placed under MnuHelp and needs no registration, so these entries stay available with no
// client open.
constexpr MenuRow Topic(const char* name, const char* caption, int help) {
  return {"MnuHelp", name, caption, "", help, Runs::HelpTopic, nullptr, nullptr, 0, Warning::None, nullptr};
}

// These must match the Name of the parent's own row letter for letter, since BuildMenu finds the
// parent by that name.
constexpr const char* File = "MnuFile";
constexpr const char* Print = "MnuPrint";
constexpr const char* Proc = "MnuProcessing";
constexpr const char* Reports = "MnuReports";
constexpr const char* EPay = "MnuElectronicTaxPayments";
constexpr const char* Forms = "MnuTaxForms";
constexpr const char* Tools = "MnuTools";
constexpr Warning Payroll = Warning::PayrollData;

using M = TFrmMain;

// The menu tree in menu order; a parent row comes before its entries.
constexpr MenuRow MenuRows[] = {
    Sub(nullptr, "MnuFile", "&File", 0, &M::MnuFile),
    Cmd(File, "MnuOpen", "&Open...", "Ctrl+O", 2, &M::MnuOpenClick, &M::MnuOpen),
    Cmd(File, "MnuNew", "&New...", "Ctrl+N", 3, &M::MnuNewClick, &M::MnuNew),
    Cmd(File, "MnuSaveAs", "Save &As...", "Ctrl+A", 4, &M::MnuSaveAsClick, &M::MnuSaveAs),
    Cmd(File, "MnuBackup", "&Backup...", "Ctrl+B", 5, &M::MnuBackupClick, &M::MnuBackup),
    Cmd(File, "MnuRestore", "&Restore...", "Ctrl+R", 6, &M::MnuRestoreClick, &M::MnuRestore),
    Cmd(File, "MnuClose", "C&lose", "Ctrl+F4", 50, &M::MnuCloseClick, &M::MnuClose),
    Sep(File, "N1"),
    Cmd(File, "MnuCompany", "&Company", "Ctrl+C", 7, &M::MnuCompanyClick, &M::MnuCompany, "TFrmCompany"),
    Win(File, "MnuFederal", "&Federal", "Ctrl+F", 0, "TFrmFederal", &M::MnuFederal),
    Win(File, "MnuState", "&State", "Ctrl+S", 8, "TFrmState", &M::MnuState),
    Win(File, "MnuCity", "C&ity", "Ctrl+I", 49, "TFrmCity", &M::MnuCity),
    Cmd(File, "MnuEmployees", "&Employees", "Ctrl+E", 9, &M::MnuEmployeesClick, &M::MnuEmployees, "TFrmEmployee"),
    Win(File, "MnuPreparer", "Preparer", "Ctrl+P", 52, "TFrmPreparer", &M::MnuPreparer),
    Sep(File, "N2"),
    Cycle(File, "MnuCloseMonth", "Close &Month...", "", 14, "MnuCloseMonthClick", &M::MnuCloseMonth),
    Cycle(File, "MnuCloseQuarter", "Close &Quarter...", "", 15, "MnuCloseQuarterClick", &M::MnuCloseQuarter),
    Sep(File, "N3"),
    Win(File, "MnuPrintSetup", "Print Set&up", "", 45, "TFrmPrinterSetup", &M::MnuPrintSetup),
    Sub(File, "MnuPrint", "&Print", 16, &M::MnuPrint),
    Sep(File, "N4"),
    Sub(File, "MnuRecentClients", "Recen&t Clients", 0, &M::MnuRecentClients),
    Sep(File, "MnuMRUSeparator", &M::MnuMRUSeparator),
    Cmd(File, "MnuExit", "E&xit", "Ctrl+X", 0, &M::MnuExitClick, &M::MnuExit),

    Rpt(Print, "MnuEmpoyeeRoster", "Empoyee Roster", 16, 0, Warning::None, &M::MnuEmpoyeeRoster),
    Win(Print, "MnuEmployeeLabels", "Employee Labels", "", 16, "MnuEmployeeLabelsClick"),
    Rpt(Print, "MnuMTDRpt", "Month-to-Date Detailed Report", 16, 2, Payroll, &M::MnuMTDRpt),
    Rpt(Print, "MnuMTDRptJ", "Month-to-Date Journal Report", 16, 3, Payroll, &M::MnuMTDRptJ),
    Rpt(Print, "MnuQTDRpt", "Quarter-to-Date Detailed Report", 16, 4, Payroll, &M::MnuQTDRpt),
    Rpt(Print, "MnuQTDRptJ", "Quarter-to-Date Jounal Report", 16, 5, Payroll, &M::MnuQTDRptJ),
    Rpt(Print, "MnuYTDRpt", "Year-to-Date Detailed Report", 16, 6, Payroll, &M::MnuYTDRpt),
    Rpt(Print, "MnuYTDRptJ", "Year-to-Date Jounal Report", 16, 7, Payroll, &M::MnuYTDRptJ),
    Win(Print, "MnuCustPerPayRpt", "Custom Period Payroll Report", "", 16, "TFrmCustomPayRpt", &M::MnuCustPerPayRpt),
    Win(Print, "MnuPriorPayDatesRpt", "Prior Earnings Statements", "", 0, "TFrmPriorPayDatesRpt",
        &M::MnuPriorPayDatesRpt),
    Win(Print, "MnuIndEmpPayRpt", "Individual Employee Reports", "", 0, "TFrmIndEmpPayRpt", &M::MnuIndEmpPayRpt),
    Rpt(Print, "MnuStateReport", "State Unemployment && Disability Tax Report", 16, 8, Warning::StateWages,
        &M::MnuStateReport),
    Win(Print, "MnuReconcileRpt", "Payroll Register Report", "", 16, "TFrmReconcileRpt", &M::MnuReconcileRpt),
    Rpt(Print, "MnuMTDDeptRpt", "Month-to-Date Report by Department", 16, 10, Payroll, &M::MnuMTDDeptRpt),
    Rpt(Print, "MnuQTDDeptRpt", "Quarter-to-Date Report by Department", 16, 11, Payroll, &M::MnuQTDDeptRpt),
    Rpt(Print, "MnuYTDDeptRpt", "Year-to-Date Report by Department", 16, 12, Payroll, &M::MnuYTDDeptRpt),
    Win(Print, "MnuSavedReports", "Saved Reports", "", 16, "MnuSavedReportsClick"),

    Sub(nullptr, "MnuProcessing", "Pr&ocessing", 0, &M::MnuProcessing),
    Cycle(Proc, "MnuExpress", "&Express", "Alt+E", 17, "MnuExpressClick", &M::MnuExpress),
    Cycle(Proc, "MnuPayPeriod", "Pay Perio&d...", "Alt+D", 18, "MnuPayPeriodClick", &M::MnuPayPeriod),
    Cmd(Proc, "MnuAutomatic", "&Automatic...", "Alt+A", 19, &M::MnuAutomaticClick, &M::MnuAutomatic),
    Cmd(Proc, "MnuCancel", "&Cancel...", "Alt+C", 20, &M::MnuCancelClick, &M::MnuCancel),
    Cycle(Proc, "MnuManualEntry", "&Manual Entry", "Alt+M", 21, "MnuManualEntryClick", &M::MnuManualEntry),
    Sep(Proc, "N5"),
    Sub(Proc, "MnuReports", "&Reports", 0, &M::MnuReports),
    Win(Reports, "MnuStandard", "Standard", "", 27, "MnuStandardClick", &M::MnuStandard),
    Rpt(Reports, "MnuJournal", "Journal", 0, 1, Warning::None, &M::MnuJournal, "PrintToDateJReportClick"),
    Rpt(Reports, "MnuDepartmental", "Departmental", 0, 9, Warning::None, &M::MnuDepartmental, "PrintDeptReportClick"),
    Win(Proc, "MnuChecks", "Chec&ks", "Alt+K", 28, "TFrmCheck", &M::MnuChecks),
    Sep(Proc, "N6"),
    Cycle(Proc, "MnuPosting", "&Posting...", "Alt+P", 30, "MnuPostingClick", &M::MnuPosting),
    Sep(Proc, "N7"),
    Win(Proc, "MnuFederalAndStateTaxLiabilities", "Federal and State Tax Liabilities", "Alt+T", 0, "TFrmTaxLiability",
        &M::MnuFederalAndStateTaxLiabilities),
    Sep(Proc, "N8"),
    SubOpened(Proc, "MnuElectronicTaxPayments", "Electronic &Tax Payments", &M::MnuElectronicTaxPayments,
              &M::MnuElectronicTaxPaymentsClick),
    Cmd(EPay, "MnuURLFederal", "&Federal", "", 0, &M::MnuURLFederalClick, &M::MnuURLFederal),
    Cmd(EPay, "MnuURLState", "&State", "", 0, &M::MnuURLStateClick, &M::MnuURLState),
    Cmd(EPay, "MnuURLSetup", "S&etup", "", 0, &M::MnuCompanyClick, &M::MnuURLSetup, "TFrmCompany"),
    Sep(Proc, "N9"),
    Win(Proc, "MnuPriorPayrollPeriods", "P&rior Payroll Periods", "Alt+R", 0, "TFrmPriorPayPeriods",
        &M::MnuPriorPayrollPeriods),

    SubOpened(nullptr, "MnuTaxForms", "Ta&x Forms", &M::MnuTaxForms, &M::MnuTaxFormsClick),
    Win(Forms, "MnuForm940", "Form 94&0", "", 48, "TFrm940"),
    Win(Forms, "MnuForm941", "Form 94&1", "", 32, "TFrm941"),
    Win(Forms, "MnuForm944", "Form94&4", "", 53, "TFrm944"),
    Win(Forms, "MnuScheduleB", "Schedule &B (Form 941)", "", 33, "TFrmScheduleB"),
    Win(Forms, "MnuFormW2", "Form W-&2", "", 34, "TFrmW2"),
    Win(Forms, "MnuFormW3", "Form W-&3", "", 35, "TFrmW3"),
    Win(Forms, "MnuForm1095C", "Form 109&5-C", "", 0, "TFrm1095C"),
    Win(Forms, "MnuForm1094C", "Form 109&4-C", "", 0, "TFrm1094C"),
    Win(Forms, "MnuNJUDI", "Forms &NJ-927/WR-30 Worksheets", "", 51, "TFrmNJUDI", &M::MnuNJUDI),
    Win(Forms, "MnuNJW3", "N&J-W-3", "", 0, "TFrmNJW3", &M::MnuNJW3),
    Win(Forms, "MnuSSAForms", "&SSA Forms", "", 36, "TFrmSSAForms", &M::MnuSSAForms),

    Sub(nullptr, "MnuTools", "Too&ls", 0, &M::MnuTools),
    Win(Tools, "MnuCheckGenerator", "&Check Generator", "", 46, "TFrmPayCheckGen", &M::MnuCheckGenerator),
    Win(Tools, "MnuRecurring", "&Recurring", "", 37, "TFrmRecurring", &M::MnuRecurring),
    Cmd(Tools, "MnuTransfer", "&Transfer", "", 39, &M::MnuTransferClick, &M::MnuTransfer, "TFrmTransfer"),
    Sep(Tools, "N10"),
    Win(Tools, "MnuWindowScaling", "&Window Scaling", "", 0, "TFrmScaling"),
    Sep(Tools, "N11"),
    Win(Tools, "MnuPassword", "&Password...", "", 44, "TFrmPassword", &M::MnuPassword),

    Sub(nullptr, "MnuHelp", "&Help", 0, &M::MnuHelp),
    Topic("MnuContents", "&Contents", 1),
    Topic("MnuLicenseAgreement", "&License Agreement", 42),
    Topic("MnuDirectDeposit", "&Direct Deposit", 47),
    Sep("MnuHelp", "N12"),
    Win("MnuHelp", "MnuWebUpdate", "&Web Update", "", 0, "MnuWebUpdateClick"),
    Cmd("MnuHelp", "MnuTechnicalSupport", "&Technical Support", "", 0, &M::MnuTechnicalSupportClick),
    Sep("MnuHelp", "N13"),
    Win("MnuHelp", "MnuAboutQuillex", "&About Quillex...", "", 0, "TFrmAbout"),
};

// A speed button has no command of its own: it borrows the menu row named in Runs, and with it the
// registration check, the report kind and the refresh afterwards.
struct ButtonRow {
  TSpeedButton* TFrmMain::*Member;
  const char* Name;
  const char* Hint;
  const char* Runs; // the menu item whose command the button runs
  TGlyph Glyph;
  // Must be true for a button that a rule can switch off. Open, New and Help are false because no
  // rule names them and their rows need no registered command.
  bool CanBeDisabled; // gets a disabled glyph
};

// The order here is the order from left to right on the tool bar.
constexpr ButtonRow ButtonRows[] = {
    {&M::BtnOpen, "BtnOpen", "Open Existing File", "MnuOpen", TGlyph::Open, false},
    {&M::BtnNew, "BtnNew", "Create New File", "MnuNew", TGlyph::New, false},
    {&M::BtnSaveAs, "BtnSaveAs", "Save File As", "MnuSaveAs", TGlyph::SaveAs, true},
    {&M::BtnBackup, "BtnBackup", "Backup File", "MnuBackup", TGlyph::Backup, true},
    {&M::BtnRestore, "BtnRestore", "Restore File", "MnuRestore", TGlyph::Restore, true},
    {&M::BtnExpress, "BtnExpress", "Express Payroll Processing", "MnuExpress", TGlyph::Express, true},
    {&M::BtnPayPeriod, "BtnPayPeriod", "Payroll Period Setup", "MnuPayPeriod", TGlyph::PayPeriod, true},
    {&M::BtnAutomatic, "BtnAutomatic", "Automatic Payroll Processing", "MnuAutomatic", TGlyph::Automatic, true},
    {&M::BtnManual, "BtnManual", "Manual Payroll", "MnuManualEntry", TGlyph::Manual, true},
    {&M::BtnReports, "BtnReports", "Print Payroll Reports", "MnuStandard", TGlyph::Reports, true},
    {&M::BtnChecks, "BtnChecks", "Print Payroll Checks", "MnuChecks", TGlyph::Checks, true},
    {&M::BtnPost, "BtnPost", "Post the Payroll", "MnuPosting", TGlyph::Post, true},
    {&M::BtnHelp, "BtnHelp", "Help", "MnuContents", TGlyph::Help, false},
};

// A task link runs one menu row but may take its on or off state from another item, which is why
// the two names are kept apart.
struct LinkRow {
  // Also forms the label's name, so 101 becomes "Label101"; tags must be unique but may have gaps.
  int Tag;
  const char* Caption;
  const char* Runs;    // the menu item whose command the link runs
  const char* GatedBy; // the menu item that must be enabled, or null
};

// Where both names are given they are usually the same. Link 116 differs: it runs MnuStandard, but
// the processed-payroll rule is set on the parent MnuReports, so the link has to watch the parent.
// A null gate leaves only the registration check, which suffices while the whole area is hidden
// with no client open.
constexpr LinkRow LinkRows[] = {
    {101, "Save this Client file under a new name", "MnuSaveAs", nullptr},
    {102, "Backup this Client file", "MnuBackup", nullptr},
    {103, "Restore this Client file from a prior Backup", "MnuRestore", nullptr},
    {104, "Edit the Company/Employer data", "MnuCompany", nullptr},
    {105, "Edit the State data", "MnuState", nullptr},
    {106, "Edit or create City data", "MnuCity", nullptr},
    {107, "Edit or create Employees", "MnuEmployees", nullptr},
    {108, "Close the current Month", "MnuCloseMonth", "MnuCloseMonth"},
    {109, "Close the current Quarter", "MnuCloseQuarter", "MnuCloseQuarter"},
    {110, "Setup the Printer", "MnuPrintSetup", nullptr},
    {111, "Perform Express Payroll Processing", "MnuExpress", "MnuExpress"},
    {112, "Activate a Payroll Period", "MnuPayPeriod", "MnuPayPeriod"},
    {113, "Automatically Process a payroll", "MnuAutomatic", "MnuAutomatic"},
    {114, "Cancel a Processed payroll", "MnuCancel", "MnuCancel"},
    {115, "Perform Payroll Manual Entry", "MnuManualEntry", "MnuManualEntry"},
    {116, "Print Earnings Statement Report", "MnuStandard", "MnuReports"},
    {117, "Print Payroll Checks", "MnuChecks", "MnuChecks"},
    {118, "Post a processed payroll", "MnuPosting", "MnuPosting"},
    {119, "Edit or Print Form 940", "MnuForm940", nullptr},
    {121, "Edit or Print Form 941", "MnuForm941", nullptr},
    {122, "Edit or Print Schedule B (Form 941)", "MnuScheduleB", nullptr},
    {123, "Edit or Print Form W-2", "MnuFormW2", nullptr},
    {124, "Edit or Print Form W-3", "MnuFormW3", nullptr},
    {125, "Print Forms W-2/W3 SSA copy", "MnuSSAForms", "MnuSSAForms"},
    {126, "Setup the Payroll Check Generator", "MnuCheckGenerator", nullptr},
    {127, "Setup Recurring Payroll items", "MnuRecurring", nullptr},
    {128, "Transfer Client files from last year's program", "MnuTransfer", "MnuTransfer"},
    {129, "Password protect this Client file", "MnuPassword", nullptr},
    {130, "Obtain Help on the Program", "MnuContents", nullptr},
    {131, "Check the Web for Updates", "MnuWebUpdate", nullptr},
    {132, "Edit the Preparer data", "MnuPreparer", nullptr},
    {133, "View a Prior Payroll Period", "MnuPriorPayrollPeriods", "MnuPriorPayrollPeriods"},
    {134, "View Federal Tax Liabilities", "MnuFederalAndStateTaxLiabilities", "MnuFederalAndStateTaxLiabilities"},
    {135, "Edit or Print Form 944", "MnuForm944", "MnuForm944"},
    {136, "Edit or Print Form 1095-C", "MnuForm1095C", nullptr},
    {137, "Edit or Print Form 1094-C", "MnuForm1094C", nullptr},
};

// The publisher's support page, opened by Help > Technical Support.
const QString TechnicalSupportAddress = QStringLiteral("https://www.quillex.com/support/");

// Left unfinished on purpose: RunMenuCommand appends "payroll data." or "state wages and tax
// liability." according to the row's Warning.
const QString UnpostedPayroll = TildeToLineBreak(QStringLiteral("There is currently an un-posted payroll period.~This  "
                                                                "will  cause the report to reflect incorrect~"));

// The owner matters as much as the name: BuildMenu, BuildToolBar and BuildTaskLinks later find
// these items through the window's FindComponent.
TMenuItem* NewMenuItem(TComponent* owner, const QString& name, const QString& caption) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  item->SetCaption(caption);
  return item;
}

// The stored state number is one higher than the index StateCodeIndex gives. If the index of NJ
// were 30, a stored state of 31 would match.
bool IsNewJersey(int state) { return state == StateCodeIndex("NJ") + 1; }

} // namespace

// ---- Building ------------------------------------------------------------------------

void TFrmMain::BuildMenu() {
  // This must run before BuildToolBar and BuildTaskLinks, which look up finished items by name and
  // read RowOf.
  MainMenu = new TMainMenu(this);
  MainMenu->SetName("MainMenu");
  for (const MenuRow& row : MenuRows) {
    TMenuItem* item = NewMenuItem(this, row.Name, row.Caption);
    // The lookup result is used unchecked, so a row placed before its parent, or with a misspelt
    // parent name, would dereference null here.
    if (row.Parent) static_cast<TMenuItem*>(FindComponent(row.Parent))->Add(item);
    else MainMenu->Add(item);
    if (*row.ShortCut) item->SetShortCut(QKeySequence(row.ShortCut));
    item->HelpContext = row.Help;
    // Sub-menus and separators get no handler. Capturing row by reference is sound because it
    // refers to the static table element, not to a copy that ends with the loop.
    if (row.Kind != Runs::Nothing) item->OnClick = [this, &row](TComponent* sender) { RunMenuCommand(row, sender); };
    if (row.Member) this->*row.Member = item;
    // Every table item is recorded, even a separator, because buttons, links and the enabling code
    // all get from an item to its command through this map.
    RowOf[item] = &row;
  }
  // Starts hidden, like the recent-client entries created below.
  MnuMRUSeparator->SetVisible(false);
  RecentFilesMenu.SubMenu = MnuRecentClients;
  // The entries are made once, empty and hidden, and handed to RecentFilesMenu. They are not
  // entered in RowOf, so EnableMenuItems leaves them alone and a click goes straight to
  // OpenMRUFileClick.
  for (int i = 0; i < RecentFileCount; ++i) {
    TMenuItem* item = MnuRecentClients->Add(NewMenuItem(this, "MnuMRU" + QString::number(i), QString()));
    item->Tag = i;
    // The index is captured by value; a reference to the loop counter would dangle once the loop
    // ends.
    item->OnClick = [this, i](TComponent*) { OpenMRUFileClick(i); };
    item->SetVisible(false);
    RecentFilesMenu.Items[std::size_t(i)] = item;
  }
  SetMenu(MainMenu);
}

void TFrmMain::BuildToolBar() {
  ToolBar = new TPanel(this);
  ToolBar->SetName("ToolBar");
  ToolBar->SetParent(this);
  ToolBar->SetHeight(37);
  ToolBar->SetAlign(TAlign::alTop);
  constexpr int ButtonSize = 32;
  int left = 2;
  for (const ButtonRow& row : ButtonRows) {
    auto* button = new TSpeedButton(this);
    button->SetName(row.Name);
    button->SetParent(ToolBar);
    button->SetBounds(left, 2, ButtonSize, ButtonSize);
    button->SetFlat(true);
    button->SetHint(row.Hint);
    const auto glyph = DrawGlyph(row.Glyph, true);
    // Null when the button can never be off, so only one picture is drawn for it.
    const auto greyed = row.CanBeDisabled ? DrawGlyph(row.Glyph, false) : nullptr;
    button->SetGlyph(*glyph, greyed.get());
    // Throws std::out_of_range if the table names an item that BuildMenu did not create, so a
    // wrong name shows up at start-up instead of at the first click.
    const MenuRow* runs = RowOf.at(FindComponent(row.Runs));
    button->OnClick = [this, runs](TComponent* sender) { RunMenuCommand(*runs, sender); };
    // Entering the button too lets ApplyEnabled switch it off with its menu item when their shared
    // command is not registered. Rules, however, are kept per control and must name the button as
    // well.
    RowOf[button] = runs;
    this->*row.Member = button;
    // Leaves one pixel between buttons: they start at 2, 35, 68 and so on, and the thirteenth
    // starts at 398.
    left += ButtonSize + 1;
  }
}

void TFrmMain::BuildTaskLinks() {
  ScrollBox = new TScrollBox(this);
  ScrollBox->SetName("ScrollBox");
  ScrollBox->SetParent(this);
  ScrollBox->SetAlign(TAlign::alClient);
  ScrollBox->SetColor(QColor(0x1F, 0x4E, 0x5F));
  // Stays hidden until EnableMenuItems is told that a client is open.
  ScrollBox->SetVisible(false);

  auto* heading = new TLabel(this);
  heading->SetName("LblHeading");
  heading->SetParent(ScrollBox);
  heading->SetBounds(16, 10, 400, 24);
  TFont headingFont;
  headingFont.Size = 12;
  headingFont.Bold = true;
  headingFont.Color = Qt::white;
  heading->SetFont(headingFont);
  heading->SetCaption("What would you like to do?");

  // The heading ends at 34, so the first link starts just below it. With a step of 18 for links 16
  // high, the 36th link starts at 42 + 35 * 18 = 672.
  int top = 42;
  for (const LinkRow& row : LinkRows) {
    auto* link = new TLabel(this);
    link->SetName("Label" + QString::number(row.Tag));
    link->Tag = row.Tag;
    link->ShowAccelChar = false;
    link->SetParent(ScrollBox);
    link->SetBounds(32, top, 360, 16);
    link->SetCaption(row.Caption);
    // The item pointers are resolved once here, so LinkRuns reads live enabled states without
    // searching by name again.
    LinkTargets[link] = {static_cast<TMenuItem*>(FindComponent(row.Runs)),
                         row.GatedBy ? static_cast<TMenuItem*>(FindComponent(row.GatedBy)) : nullptr};
    link->OnClick = [this](TComponent* sender) { LabelClick(sender); };
    link->OnMouseEnter = [this](TComponent* sender) { LabelMouseEnter(sender); };
    link->OnMouseLeave = [this](TComponent* sender) { LabelMouseLeave(sender); };
    // Gives the new link its resting look, so the normal colours are defined in one place only.
    LabelMouseLeave(link);
    TaskLinks.push_back(link);
    top += 18;
  }
  // Comes after the loop because the labels must all be in place before the box is fitted to them.
  ScrollBox->FitContents();
}

// ---- Enabling --------------------------------------------------------------------------

bool TFrmMain::CanRun(const MenuRow& row) { return !row.Command || IsCommandRegistered(row.Command); }

// A control that no rule has judged counts as allowed; only its registration can then keep it off.
bool TFrmMain::RuleAllows(TComponent* control) const {
  const auto verdict = RuleVerdict.find(control);
  return verdict == RuleVerdict.end() || verdict->second;
}

// The one place where a rule's verdict and the command's registration are joined: both must agree.
// A control without a row, and so without a command, follows its rule alone.
void TFrmMain::ApplyEnabled(TComponent* control) {
  const auto row = RowOf.find(control);
  const bool on = RuleAllows(control) && (row == RowOf.end() || CanRun(*row->second));
  // Menu items and buttons are switched through different classes, hence the two casts; a
  // component that is neither is left as it is.
  if (auto* item = dynamic_cast<TMenuItem*>(control)) item->SetEnabled(on);
  else if (auto* button = dynamic_cast<TControl*>(control)) button->SetEnabled(on);
}

// The verdict is stored apart from the enabled state, so a control that is off only because its
// command is unregistered can come on later without working the rule out again.
void TFrmMain::SetRule(TComponent* control, bool allowed) {
  RuleVerdict[control] = allowed;
  ApplyEnabled(control);
}

// Sets coarse verdicts that SetupProcessingMenu refines, so on opening a client it has to come
// first. After EnableMenuItems(true) the verdict for BtnPost is true even with nothing processed;
// the later call turns it off. Called afterwards, this method would undo those finer rules.
void TFrmMain::EnableMenuItems(bool enable) {
  // Verdicts are only recorded in this loop and applied together in the next one. Items inside
  // Processing and Print are mostly absent because switching off their parent closes them, but the
  // tool bar buttons have no parent item and must be listed.
  for (TComponent* control : std::initializer_list<TComponent*>{
           MnuSaveAs, MnuBackup, MnuRestore, MnuClose, MnuCompany, MnuState, MnuCity, MnuEmployees, MnuCloseMonth,
           MnuCloseQuarter, MnuPrintSetup, MnuPrint, MnuProcessing, MnuTaxForms, MnuCheckGenerator, MnuRecurring,
           MnuPassword, BtnSaveAs, BtnBackup, BtnRestore, BtnExpress, BtnPayPeriod, BtnAutomatic, BtnManual,
           BtnReports, BtnChecks, BtnPost})
    RuleVerdict[control] = enable;
  // Registrations may have changed since the last refresh: every entry that a rule or a
  // registration decides is applied anew (Recent Clients follows its list instead).
  for (const auto& [control, row] : RowOf)
    if (row->Command || RuleVerdict.count(control)) ApplyEnabled(const_cast<TComponent*>(control));
  ScrollBox->SetVisible(enable);
  MessagePanel->SetVisible(!enable);
}

void TFrmMain::SetupProcessingMenu() {
  // With no client open the old verdicts stay in force; switching things off is the job of
  // EnableMenuItems(false).
  if (!FileIsOpen) return;
  // Counted once and passed on to the print rules, so both menus are judged from the same figures.
  const EmployeeCounts counts = CountEmployees();
  const CompanyData& company = CompanyRec;
  // Lists an item together with its speed button so that the two cannot disagree. A later call
  // overrides an earlier one, and the template rule depends on that: with Processed at 3 posting
  // is first allowed, then refused for the template, so that block has to stay last.
  const auto set = [this](std::initializer_list<TComponent*> controls, bool allowed) {
    for (TComponent* control : controls) SetRule(control, allowed);
  };
  set({MnuCloseMonth}, counts.WithGross[1] > 0);
  set({MnuCloseQuarter}, counts.WithGross[2] > 0);
  set({MnuExpress, BtnExpress, MnuPayPeriod, BtnPayPeriod}, company.PayrollPosted && counts.WithPayRate > 0);
  set({MnuAutomatic, BtnAutomatic, MnuManualEntry, BtnManual}, IsValidDateText(company.PayDate.Get()));
  set({MnuCancel, MnuReports, BtnReports, MnuChecks, BtnChecks, MnuPosting, BtnPost}, counts.Processed > 0);
  set({MnuFederalAndStateTaxLiabilities, MnuPriorPayrollPeriods}, company.PPPCount != 0);
  // The template client can be viewed and set up but not processed, posted or closed.
  if (ClientFileName.compare(TemplateFileName, Qt::CaseInsensitive) == 0)
    set({MnuCloseQuarter, MnuAutomatic, BtnAutomatic, MnuCancel, MnuPosting, BtnPost}, false);
  // The template block does not touch the report items, so they are judged from the same data for
  // every client.
  SetupPrintMenuItems(counts);
}

// For callers that have no counts at hand, such as MnuCompanyClick; it does nothing without an
// open client.
void TFrmMain::SetupPrintMenuItems() {
  if (FileIsOpen) SetupPrintMenuItems(CountEmployees());
}

void TFrmMain::SetupPrintMenuItems(const EmployeeCounts& counts) {
  if (!FileIsOpen) return;
  const CompanyData& company = CompanyRec;
  // The index into WithGross is the period: 1 for month, 2 for quarter, 3 for year. One employee
  // with gross pay in the period is enough to allow its reports.
  const bool month = counts.WithGross[1] > 0;
  const bool quarter = counts.WithGross[2] > 0;
  const bool year = counts.WithGross[3] > 0;
  const bool history = company.PPPCount != 0;
  SetRule(MnuEmpoyeeRoster, counts.WithPayRate > 0);
  for (TMenuItem* item : {MnuMTDRpt, MnuMTDRptJ, MnuMTDDeptRpt}) SetRule(item, month);
  for (TMenuItem* item : {MnuQTDRpt, MnuQTDRptJ, MnuQTDDeptRpt}) SetRule(item, quarter);
  // New Jersey clients do not get this report; MnuTaxFormsClick shows them the New Jersey
  // worksheet item instead. The state can change in the company form, which is why MnuCompanyClick
  // recomputes these rules.
  SetRule(MnuStateReport, quarter && !IsNewJersey(company.CurrentState));
  for (TMenuItem* item : {MnuCustPerPayRpt, MnuPriorPayDatesRpt, MnuReconcileRpt, MnuIndEmpPayRpt})
    SetRule(item, history);
  // The verdict on MnuYTDRpt is read again by MnuTaxFormsClick, as the quarter's is through
  // MnuQTDRpt, so dropping either rule would affect the tax forms too.
  for (TMenuItem* item : {MnuYTDRpt, MnuYTDRptJ, MnuYTDDeptRpt}) SetRule(item, year);
}

// Worked out each time the menu opens, so a change of state in the company form shows without a
// separate refresh.
void TFrmMain::MnuTaxFormsClick(TComponent*) {
  const bool newJersey = IsNewJersey(CompanyRec.CurrentState);
  MnuNJUDI->SetVisible(newJersey);
  MnuNJW3->SetVisible(newJersey);
  // Copies the rule's verdict, not the enabled state of the report item: the form depends on there
  // being quarter figures, not on the report command being registered.
  SetRule(MnuNJUDI, RuleAllows(MnuQTDRpt));
  SetRule(MnuNJW3, RuleAllows(MnuYTDRpt));
}

// Checked on each opening because the address may have been filled in or cleared since the last
// one.
void TFrmMain::MnuElectronicTaxPaymentsClick(TComponent*) { SetRule(MnuURLState, !IsBlankText(StatePaymentAddress)); }

// ---- Running ---------------------------------------------------------------------------

void TFrmMain::RunMenuCommand(const MenuRow& row, TComponent* sender) {
  // Checks only the registration, not the enabling rules. A caller that is not a menu item or
  // button has to test those first, as LabelClick does through LinkRuns.
  if (!CanRun(row)) return;
  switch (row.Kind) {
  case Runs::Nothing:
    break;
  case Runs::Handler:
    (this->*row.Handler)(sender);
    break;
  case Runs::Window:
    RunCommand(row.Command, sender);
    break;
  // The refresh runs on both paths. After a success its own errors reach the caller; after a
  // failure they give way to the command's error.
  case Runs::PayCycle:
    try {
      RunCommand(row.Command, sender);
    } catch (...) {
      // A failed command may have left the client closed: the menus must never stay
      // enabled over closed files. The command's error is the one reported.
      try {
        RefreshAfterPayCycle();
      } catch (const std::exception&) {
      }
      // Rethrows the command's own exception: the inner handler has finished by now, so the outer
      // one is current again.
      throw;
    }
    RefreshAfterPayCycle();
    break;
  case Runs::Report:
    // The message only warns; the report is still printed afterwards.
    if (row.Warn != Warning::None && !CompanyRec.PayrollPosted)
      ShowAppMessage(UnpostedPayroll + (row.Warn == Warning::StateWages ? "state wages and tax liability."
                                                                         : "payroll data."),
                     AppTitle, MB_ICONWARNING);
    // Must be set before the command runs, since rows that share a command differ only in this
    // value.
    ReportKind = std::uint8_t(row.ReportKindValue);
    RunCommand(row.Command, sender);
    break;
  case Runs::HelpTopic:
    Application->HelpContext(row.Help);
    break;
  }
}

// Both tests are needed: a client can be marked open while its employee records are not active.
// SetupProcessingMenu would simply return for a closed client and leave the items on, hence the
// explicit switch-off.
void TFrmMain::RefreshAfterPayCycle() {
  if (FileIsOpen && FrmDataModule->RSEmployee->Active()) SetupProcessingMenu();
  else EnableMenuItems(false);
}

void TFrmMain::MnuCompanyClick(TComponent* sender) {
  // Two menu items share this handler and only MnuURLSetup asks for the payment set-up. Assigning
  // on each call clears the mode left by the previous one; the task link passes the window as
  // sender and so gets the ordinary form.
  EPaySetupMode = sender == MnuURLSetup;
  RunCommand("TFrmCompany", sender);
  UpdateFormCaption();
  // The company's state decides whether MnuStateReport is allowed, so the report rules are judged
  // again after the edit.
  SetupPrintMenuItems();
}

void TFrmMain::MnuEmployeesClick(TComponent* sender) {
  RunCommand("TFrmEmployee", sender);
  // Adding, removing or editing employees changes the counts behind the pay-cycle and report
  // rules.
  SetupProcessingMenu();
}

void TFrmMain::MnuTransferClick(TComponent* sender) {
  // MnuClose is enabled exactly when EnableMenuItems was last told that a client is open, so it
  // serves as the test here. The close must come before the transfer window runs.
  if (MnuClose->Enabled()) MnuCloseClick(sender);
  RunCommand("TFrmTransfer", sender);
  // The transfer may have brought last year's paid-preparer settings over.
  TFrmPreparer::LoadFromRegistry();
}

void TFrmMain::MnuAutomaticClick(TComponent*) {
  AutomaticPayroll();
  // The number of processed employees decides whether Cancel, Reports, Checks and Posting are on,
  // so it is counted again.
  SetupProcessingMenu();
}

void TFrmMain::MnuCancelClick(TComponent*) {
  CancelPayroll();
  // With the processed count back at zero, this turns off Cancel, Reports, Checks and Posting
  // along with their buttons.
  SetupProcessingMenu();
}

void TFrmMain::OpenWebAddress(const QString& address) {
  // The address is included in the message so that the user can open it by hand.
  if (!OpenDocument(address))
    ShowAppMessage(TildeToLineBreak("Unable to open the web address~") + address, AppTitle, MB_ICONSTOP);
}

void TFrmMain::MnuURLFederalClick(TComponent*) { OpenWebAddress(FederalPaymentAddress); }
// MnuElectronicTaxPaymentsClick keeps this item off while the address is blank.
void TFrmMain::MnuURLStateClick(TComponent*) { OpenWebAddress(StatePaymentAddress); }
void TFrmMain::MnuTechnicalSupportClick(TComponent*) { OpenWebAddress(TechnicalSupportAddress); }

// ---- Task links ------------------------------------------------------------------------

bool TFrmMain::LinkRuns(const TLabel* link) const {
  const auto target = LinkTargets.find(link);
  // A label that is not a task link, such as the heading, never runs anything.
  if (target == LinkTargets.end()) return false;
  const LinkTarget& t = target->second;
  // The gate's live enabled state already holds the rules, while CanRun covers the command the
  // link really runs, which may differ from the gate's.
  return (!t.GatedBy || t.GatedBy->Enabled()) && CanRun(*RowOf.at(t.Runs));
}

void TFrmMain::LabelClick(TComponent* sender) {
  const auto* link = static_cast<const TLabel*>(sender);
  if (!LinkRuns(link)) return;
  // Passes the window as sender, not the label, so a handler that compares its sender with a menu
  // item sees no match.
  RunMenuCommand(*RowOf.at(LinkTargets.at(link).Runs), this);
}

void TFrmMain::LabelMouseEnter(TComponent* sender) {
  auto* link = static_cast<TLabel*>(sender);
  // A link that would do nothing gets no highlight, so its plain look tells the user it is
  // unavailable.
  if (!LinkRuns(link)) return;
  link->SetCursor(TCursor::crHandPoint);
  // Starts from the label's current font so that only colour, weight and underline change and the
  // size stays.
  TFont font = link->Font();
  font.Color = Qt::yellow;
  font.Bold = true;
  font.Underline = true;
  link->SetFont(font);
}

// Unlike entering, this does not ask LinkRuns: a link that became unavailable while highlighted
// must still lose its highlight. BuildTaskLinks also calls it on new labels.
void TFrmMain::LabelMouseLeave(TComponent* sender) {
  auto* link = static_cast<TLabel*>(sender);
  link->SetCursor(TCursor::crDefault);
  TFont font = link->Font();
  font.Color = Qt::white;
  font.Bold = false;
  font.Underline = false;
  link->SetFont(font);
}

} // namespace qx
