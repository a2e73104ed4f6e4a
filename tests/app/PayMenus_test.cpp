// The main window's menus, speed buttons and task links: the tree read back from the built
// menu, what each entry runs, the enabling rules one client state at a time, the task
// links' gating and look, and the report commands' warning.

#include "app/PayMain.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/MainWindowCase.h"
#include "fixtures/ProgramState.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "setup/PayNewFile.h"
#include "setup/SetupCommands.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qx {
namespace {

// Every window and command name the menus run.
const QStringList CommandNames = {
    "TFrmCompany", "TFrmFederal", "TFrmState", "TFrmCity", "TFrmEmployee", "TFrmPreparer", "MnuCloseMonthClick",
    "MnuCloseQuarterClick", "TFrmPrinterSetup", "TFrmReports", "MnuEmployeeLabelsClick", "TFrmCustomPayRpt",
    "TFrmPriorPayDatesRpt", "TFrmIndEmpPayRpt", "TFrmReconcileRpt", "MnuSavedReportsClick", "MnuExpressClick",
    "MnuPayPeriodClick", "MnuManualEntryClick", "MnuStandardClick", "PrintToDateJReportClick", "PrintDeptReportClick",
    "TFrmCheck", "MnuPostingClick", "TFrmTaxLiability", "TFrmPriorPayPeriods", "TFrm940", "TFrm941", "TFrm944",
    "TFrmScheduleB", "TFrmW2", "TFrmW3", "TFrm1095C", "TFrm1094C", "TFrmNJUDI", "TFrmNJW3", "TFrmSSAForms",
    "TFrmPayCheckGen", "TFrmRecurring", "TFrmTransfer", "TFrmScaling", "TFrmPassword", "MnuWebUpdateClick",
    "TFrmAbout"};

// Serves both sides of a check: tests store it in the company, and the case loop compares against
// it to decide whether the New Jersey forms must be visible.
constexpr int NewJersey = 33; // CurrentState of "NJ"

// Fixture whose registered commands only note that they ran, so a test can click real menu entries
// and read the effect from Ran and Senders. Commands in CommandNames open no window here; handlers
// outside that list, such as Automatic and Cancel, run for real.
class PayMenusTest : public test::MainWindowTest {
protected:

  // Registers every command with a recorder of its name (the report commands add the
  // report kind, the company window whether it was opened for the payment setup).
  void RegisterAll(const QStringList& except = {}) {
    // A name in the except list stays unregistered, which lets a test check how the menus treat a
    // missing command or register its own in that place.
    for (const QString& name : CommandNames) {
      if (except.contains(name)) continue;
      // The name is captured by value because the command runs long after this loop variable is
      // gone.
      RegisterCommand(name, [this, name](TComponent* sender) {
        // ReportKind and EPaySetupMode are read when the command runs, not when it is registered,
        // so the entry records what the menu handler set just before. A month-to-date report with
        // ReportKind 2 is noted as "TFrmReports 2", and the payment setup entry as "TFrmCompany
        // epay".
        QString entry = name;
        if (name == "TFrmReports" || name.startsWith("Print")) entry += " " + QString::number(ReportKind);
        if (name == "TFrmCompany" && EPaySetupMode) entry += " epay";
        Ran.push_back(entry);
        Senders.push_back(sender);
      });
    }
  }

  // Finds a menu item by component name. A name that is absent or belongs to another kind of
  // component marks the test as failed and still returns null, since a fatal assertion cannot be
  // used in a function that returns a value.
  TMenuItem* Item(const char* name) const {
    auto* item = dynamic_cast<TMenuItem*>(Main->FindComponent(name));
    EXPECT_NE(item, nullptr) << name;
    return item;
  }
  // Looks the link up by Tag and not by position, because the tags have a gap: 101 to 119 fill
  // indexes 0 to 18, then 121 follows at index 19.
  TLabel* Link(int tag) const {
    for (TLabel* link : Main->TaskLinks)
      if (link->Tag == tag) return link;
    ADD_FAILURE() << "no task link " << tag;
    return nullptr;
  }

  // Writes and opens a client of one company and its employees through the menus' own path.
  void OpenClient(const CompanyData& company, const std::vector<EmployeeData>& employees,
                  const QString& file = QString()) {
    // Tests that need several clients pass their own path; the others share one default name in
    // the data folder.
    const QString path = file.isEmpty() ? DataFolder + "ACME.P21" : file;
    test::WriteClient(path, company, employees);
    FrmDataModule->OpenClientFile(path);
    // A fatal failure here returns only from OpenClient, not from the test that called it. A
    // caller that must stop as well has to wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(FileIsOpen);
    // The file was opened through the data module and not through the menu handler, so both
    // recomputing steps are called here by hand. Without them the enabled states would not be tied
    // to the client just opened.
    Main->EnableMenuItems(true);
    Main->SetupProcessingMenu();
  }

  // Names of the commands run, oldest first. Commands a test registers for itself may add a name
  // here without adding a sender, so the two lists match by index only while the recorders of
  // RegisterAll are the ones running.
  QStringList Ran;
  std::vector<TComponent*> Senders;
};

// The baseline the tests vary: a posted payroll, a state other than New Jersey, and the remaining
// fields at their defaults, which leaves the pay date blank. From here one changed field shows the
// effect of one rule.
CompanyData PostedCompany() {
  CompanyData c{};
  c.PayrollPosted = true;
  c.CurrentState = 5;
  return c;
}

// An employee with nothing but a pay rate. A rate of 0 stands for an employee whose rate has not
// been entered yet, and all the wage columns start empty.
EmployeeData Employee(double rate) {
  EmployeeData e{};
  e.RegularRate = rate;
  return e;
}

// The menu tree as "parent>name|caption|shortcut|help|what it ran", the recent clients'
// own entries left out. Each entry that opens a window or a command is clicked; the file
// commands and the pay cycle's own handlers are not.
QStringList ReadBack(TFrmMain& main, const QStringList& ran, const TestDriver& driver,
                     const std::function<void(TMenuItem*)>& click) {
  // Entries named here still get a row in the result, but its last field stays empty because
  // nothing was clicked.
  static const QStringList NotClicked = {"MnuOpen",  "MnuNew",  "MnuSaveAs",    "MnuBackup", "MnuRestore",
                                         "MnuClose", "MnuExit", "MnuAutomatic", "MnuCancel"};
  QStringList rows;
  std::function<void(const QString&, TMenuItem*)> walk = [&](const QString& parent, TMenuItem* item) {
    QString runs;
    // Only a leaf can run something: entries with children and separators are skipped, as are the
    // names above.
    if (item->Count() == 0 && item->Caption() != "-" && !NotClicked.contains(item->Name())) {
      // A click can show itself in three places: a recorded command, a help request or an opened
      // address. The sizes taken before the click tell which list grew, so an old entry is never
      // taken for the result of this click. If more than one grew, the later test below wins.
      const auto before = ran.size();
      const auto helpBefore = driver.HelpContexts.size();
      const auto openedBefore = driver.OpenedAddresses.size();
      click(item);
      if (ran.size() > before) runs = ran.back();
      if (driver.HelpContexts.size() > helpBefore) runs = "help " + QString::number(driver.HelpContexts.back());
      if (driver.OpenedAddresses.size() > openedBefore) runs = "open " + driver.OpenedAddresses.back();
    }
    // The fields are filled in by one arg call, which replaces all markers in a single pass, so a
    // percent sign inside a caption could not be taken for a marker. A hidden entry gets one extra
    // field at the end; a visible one gets nothing.
    rows << QString("%1>%2|%3|%4|%5|%6")
                .arg(parent, item->Name(), item->Caption(), item->ShortCut().toString(),
                     QString::number(item->HelpContext), runs) +
                (item->Visible() ? "" : "|hidden");
    // The row of the recent clients entry itself is already written at this point; only its
    // children are skipped.
    if (item->Name() == "MnuRecentClients") return;
    // Children follow directly after their parent and carry its name in front, so the rows come
    // out in the order the menu is read from top to bottom. The walk refers to itself through the
    // std::function, which a plain lambda could not do by name.
    for (int i = 0; i < item->Count(); ++i) walk(item->Name(), item->Item(i));
  };
  // Top-level entries have no parent name, which is why their rows begin with the ">" sign.
  for (int i = 0; i < main.MainMenu->Count(); ++i) walk("", main.MainMenu->Item(i));
  return rows;
}

TEST_F(PayMenusTest, MenuTreeCaptionsShortcutsHelpAndCommands) {
  RegisterAll();
  // With a posted payroll the report commands have nothing to warn about, so the test can demand
  // that no message box appears during the whole walk.
  CompanyRec.PayrollPosted = true;
  // Gives the state payment entry an address to open, so that its row has a result to compare.
  StatePaymentAddress = "https://state.example/pay";
  // Captions are compared exactly, accelerator marks included; a double ampersand is how a menu
  // caption shows a literal one. The number after a report command is its ReportKind, so two
  // entries that open the same window still have different rows. Adding, moving or renaming a menu
  // entry means changing this list at the same place.
  const QStringList expected = {
      ">MnuFile|&File||0|",
      "MnuFile>MnuOpen|&Open...|Ctrl+O|2|",
      "MnuFile>MnuNew|&New...|Ctrl+N|3|",
      "MnuFile>MnuSaveAs|Save &As...|Ctrl+A|4|",
      "MnuFile>MnuBackup|&Backup...|Ctrl+B|5|",
      "MnuFile>MnuRestore|&Restore...|Ctrl+R|6|",
      "MnuFile>MnuClose|C&lose|Ctrl+F4|50|",
      "MnuFile>N1|-||0|",
      "MnuFile>MnuCompany|&Company|Ctrl+C|7|TFrmCompany",
      "MnuFile>MnuFederal|&Federal|Ctrl+F|0|TFrmFederal",
      "MnuFile>MnuState|&State|Ctrl+S|8|TFrmState",
      "MnuFile>MnuCity|C&ity|Ctrl+I|49|TFrmCity",
      "MnuFile>MnuEmployees|&Employees|Ctrl+E|9|TFrmEmployee",
      "MnuFile>MnuPreparer|Preparer|Ctrl+P|52|TFrmPreparer",
      "MnuFile>N2|-||0|",
      "MnuFile>MnuCloseMonth|Close &Month...||14|MnuCloseMonthClick",
      "MnuFile>MnuCloseQuarter|Close &Quarter...||15|MnuCloseQuarterClick",
      "MnuFile>N3|-||0|",
      "MnuFile>MnuPrintSetup|Print Set&up||45|TFrmPrinterSetup",
      "MnuFile>MnuPrint|&Print||16|",
      "MnuPrint>MnuEmpoyeeRoster|Empoyee Roster||16|TFrmReports 0",
      "MnuPrint>MnuEmployeeLabels|Employee Labels||16|MnuEmployeeLabelsClick",
      "MnuPrint>MnuMTDRpt|Month-to-Date Detailed Report||16|TFrmReports 2",
      "MnuPrint>MnuMTDRptJ|Month-to-Date Journal Report||16|TFrmReports 3",
      "MnuPrint>MnuQTDRpt|Quarter-to-Date Detailed Report||16|TFrmReports 4",
      "MnuPrint>MnuQTDRptJ|Quarter-to-Date Jounal Report||16|TFrmReports 5",
      "MnuPrint>MnuYTDRpt|Year-to-Date Detailed Report||16|TFrmReports 6",
      "MnuPrint>MnuYTDRptJ|Year-to-Date Jounal Report||16|TFrmReports 7",
      "MnuPrint>MnuCustPerPayRpt|Custom Period Payroll Report||16|TFrmCustomPayRpt",
      "MnuPrint>MnuPriorPayDatesRpt|Prior Earnings Statements||0|TFrmPriorPayDatesRpt",
      "MnuPrint>MnuIndEmpPayRpt|Individual Employee Reports||0|TFrmIndEmpPayRpt",
      "MnuPrint>MnuStateReport|State Unemployment && Disability Tax Report||16|TFrmReports 8",
      "MnuPrint>MnuReconcileRpt|Payroll Register Report||16|TFrmReconcileRpt",
      "MnuPrint>MnuMTDDeptRpt|Month-to-Date Report by Department||16|TFrmReports 10",
      "MnuPrint>MnuQTDDeptRpt|Quarter-to-Date Report by Department||16|TFrmReports 11",
      "MnuPrint>MnuYTDDeptRpt|Year-to-Date Report by Department||16|TFrmReports 12",
      "MnuPrint>MnuSavedReports|Saved Reports||16|MnuSavedReportsClick",
      "MnuFile>N4|-||0|",
      "MnuFile>MnuRecentClients|Recen&t Clients||0|",
      "MnuFile>MnuMRUSeparator|-||0||hidden",
      "MnuFile>MnuExit|E&xit|Ctrl+X|0|",
      ">MnuProcessing|Pr&ocessing||0|",
      "MnuProcessing>MnuExpress|&Express|Alt+E|17|MnuExpressClick",
      "MnuProcessing>MnuPayPeriod|Pay Perio&d...|Alt+D|18|MnuPayPeriodClick",
      "MnuProcessing>MnuAutomatic|&Automatic...|Alt+A|19|",
      "MnuProcessing>MnuCancel|&Cancel...|Alt+C|20|",
      "MnuProcessing>MnuManualEntry|&Manual Entry|Alt+M|21|MnuManualEntryClick",
      "MnuProcessing>N5|-||0|",
      "MnuProcessing>MnuReports|&Reports||0|",
      "MnuReports>MnuStandard|Standard||27|MnuStandardClick",
      "MnuReports>MnuJournal|Journal||0|PrintToDateJReportClick 1",
      "MnuReports>MnuDepartmental|Departmental||0|PrintDeptReportClick 9",
      "MnuProcessing>MnuChecks|Chec&ks|Alt+K|28|TFrmCheck",
      "MnuProcessing>N6|-||0|",
      "MnuProcessing>MnuPosting|&Posting...|Alt+P|30|MnuPostingClick",
      "MnuProcessing>N7|-||0|",
      "MnuProcessing>MnuFederalAndStateTaxLiabilities|Federal and State Tax Liabilities|Alt+T|0|TFrmTaxLiability",
      "MnuProcessing>N8|-||0|",
      "MnuProcessing>MnuElectronicTaxPayments|Electronic &Tax Payments||0|",
      "MnuElectronicTaxPayments>MnuURLFederal|&Federal||0|open https://www.eftps.gov/eftps/",
      "MnuElectronicTaxPayments>MnuURLState|&State||0|open https://state.example/pay",
      "MnuElectronicTaxPayments>MnuURLSetup|S&etup||0|TFrmCompany epay",
      "MnuProcessing>N9|-||0|",
      "MnuProcessing>MnuPriorPayrollPeriods|P&rior Payroll Periods|Alt+R|0|TFrmPriorPayPeriods",
      ">MnuTaxForms|Ta&x Forms||0|",
      "MnuTaxForms>MnuForm940|Form 94&0||48|TFrm940",
      "MnuTaxForms>MnuForm941|Form 94&1||32|TFrm941",
      "MnuTaxForms>MnuForm944|Form94&4||53|TFrm944",
      "MnuTaxForms>MnuScheduleB|Schedule &B (Form 941)||33|TFrmScheduleB",
      "MnuTaxForms>MnuFormW2|Form W-&2||34|TFrmW2",
      "MnuTaxForms>MnuFormW3|Form W-&3||35|TFrmW3",
      "MnuTaxForms>MnuForm1095C|Form 109&5-C||0|TFrm1095C",
      "MnuTaxForms>MnuForm1094C|Form 109&4-C||0|TFrm1094C",
      "MnuTaxForms>MnuNJUDI|Forms &NJ-927/WR-30 Worksheets||51|TFrmNJUDI",
      "MnuTaxForms>MnuNJW3|N&J-W-3||0|TFrmNJW3",
      "MnuTaxForms>MnuSSAForms|&SSA Forms||36|TFrmSSAForms",
      ">MnuTools|Too&ls||0|",
      "MnuTools>MnuCheckGenerator|&Check Generator||46|TFrmPayCheckGen",
      "MnuTools>MnuRecurring|&Recurring||37|TFrmRecurring",
      "MnuTools>MnuTransfer|&Transfer||39|TFrmTransfer",
      "MnuTools>N10|-||0|",
      "MnuTools>MnuWindowScaling|&Window Scaling||0|TFrmScaling",
      "MnuTools>N11|-||0|",
      "MnuTools>MnuPassword|&Password...||44|TFrmPassword",
      ">MnuHelp|&Help||0|",
      "MnuHelp>MnuContents|&Contents||1|help 1",
      "MnuHelp>MnuLicenseAgreement|&License Agreement||42|help 42",
      "MnuHelp>MnuDirectDeposit|&Direct Deposit||47|help 47",
      "MnuHelp>N12|-||0|",
      "MnuHelp>MnuWebUpdate|&Web Update||0|MnuWebUpdateClick",
      "MnuHelp>MnuTechnicalSupport|&Technical Support||0|open https://www.quillex.com/support/",
      "MnuHelp>N13|-||0|",
      "MnuHelp>MnuAboutQuillex|&About Quillex...||0|TFrmAbout",
  };
  // The handlers run as the item's own click, whatever the item's enabled state.
  const QStringList rows = ReadBack(*Main, Ran, Driver, [](TMenuItem* item) { item->OnClick(item); });
  EXPECT_EQ(rows, expected);
  EXPECT_TRUE(Driver.Boxes.empty());
  // A menu item runs its command with itself as sender.
  EXPECT_EQ(Senders.front(), Item("MnuCompany"));
}

TEST_F(PayMenusTest, SpeedButtonsAndTaskLinks) {
  struct Button {
    // A pointer to member lets the table name a button without needing the window, which is
    // applied only inside the loop.
    TSpeedButton* TFrmMain::*Member;
    const char* Hint;
    int Glyphs;
  };
  // Listed in the order the buttons stand on the window, because the loop checks positions as well
  // as properties. The three with one glyph are the same three that stay enabled when no client is
  // open.
  const Button buttons[] = {
      {&TFrmMain::BtnOpen, "Open Existing File", 1},       {&TFrmMain::BtnNew, "Create New File", 1},
      {&TFrmMain::BtnSaveAs, "Save File As", 2},           {&TFrmMain::BtnBackup, "Backup File", 2},
      {&TFrmMain::BtnRestore, "Restore File", 2},          {&TFrmMain::BtnExpress, "Express Payroll Processing", 2},
      {&TFrmMain::BtnPayPeriod, "Payroll Period Setup", 2}, {&TFrmMain::BtnAutomatic, "Automatic Payroll Processing", 2},
      {&TFrmMain::BtnManual, "Manual Payroll", 2},         {&TFrmMain::BtnReports, "Print Payroll Reports", 2},
      {&TFrmMain::BtnChecks, "Print Payroll Checks", 2},   {&TFrmMain::BtnPost, "Post the Payroll", 2},
      {&TFrmMain::BtnHelp, "Help", 1},
  };
  // Starting below zero lets the first button stand at position 0. The strict comparison in the
  // loop then rejects two buttons in the same place as well as a wrong order.
  int left = -1;
  for (const Button& b : buttons) {
    const TSpeedButton& button = *(Main.get()->*b.Member);
    EXPECT_EQ(button.Hint(), b.Hint);
    EXPECT_EQ(button.Width(), 32);
    EXPECT_EQ(button.Height(), 32);
    EXPECT_EQ(button.NumGlyphs(), b.Glyphs) << b.Hint;
    EXPECT_GT(button.Left(), left) << "left to right";
    left = button.Left();
  }

  // Tags 101 to 137 are 37 numbers, and 120 is not used, which leaves 36 links.
  ASSERT_EQ(Main->TaskLinks.size(), 36u);
  std::vector<int> tags;
  for (const TLabel* link : Main->TaskLinks) tags.push_back(link->Tag);
  std::vector<int> expectedTags;
  for (int tag = 101; tag <= 137; ++tag)
    if (tag != 120) expectedTags.push_back(tag);
  // Compares the order too, so the links must be stored by rising tag.
  EXPECT_EQ(tags, expectedTags);
  EXPECT_EQ(Link(116)->Caption(), "Print Earnings Statement Report");
  EXPECT_EQ(Link(125)->Caption(), "Print Forms W-2/W3 SSA copy");

  // Buttons and links run the command of their menu entry; the links with the main window
  // as sender.
  RegisterAll();
  Main->BtnHelp->Click();
  // The handler is called directly because this test opens no client, and the button's enabled
  // state is not what is being checked.
  Main->BtnReports->OnClick(Main->BtnReports);
  EXPECT_EQ(Driver.HelpContexts, std::vector<int>{1});
  // The help button reached the help system and not a command, so the reports button accounts for
  // the only entry.
  EXPECT_EQ(Ran, QStringList{"MnuStandardClick"});
  EXPECT_EQ(Senders.back(), Main->BtnReports);
  // The company link runs the same command as its menu entry, without the payment setup mark,
  // since EPaySetupMode is not set on this path.
  Main->LabelClick(Link(104));
  EXPECT_EQ(Ran.back(), "TFrmCompany");
  EXPECT_EQ(Senders.back(), Main.get());
}

// One client state per case: which entries are on and which off afterwards.
struct StateCase {
  const char* Name;
  std::function<void(CompanyData&, std::vector<EmployeeData>&)> Setup;
  QStringList On;
  QStringList Off;
  bool Template = false;
};

TEST_F(PayMenusTest, EnablingFollowsTheOpenClient) {
  // Marks the first employee as processed for the current pay period. Column 0 of the wages is the
  // current period, and the cases below use 1 for the month, 2 for the quarter and 3 for the year.
  const auto processed = [](std::vector<EmployeeData>& staff) {
    staff[0].GrossWages[0] = 800;
    staff[0].NetPay[0] = 640;
  };
  // Each case starts from a posted company with two employees, one at a rate of 20 and one at 0.
  // That the pay period entries are on in the blank pay date case shows that one employee with a
  // rate is enough. Wages are put on the second employee in several cases, so a rule that looked
  // only at the first record would fail.
  const std::vector<StateCase> cases = {
      {"employees without rates", [](CompanyData&, std::vector<EmployeeData>& s) { s = {Employee(0), Employee(0)}; },
       {"MnuEmployees", "MnuPrint"},
       {"MnuExpress", "BtnExpress", "MnuPayPeriod", "BtnPayPeriod", "MnuEmpoyeeRoster"}},
      {"rates but an unposted payroll", [](CompanyData& c, std::vector<EmployeeData>&) { c.PayrollPosted = false; },
       {"MnuEmpoyeeRoster"},
       {"MnuExpress", "BtnExpress", "MnuPayPeriod", "BtnPayPeriod"}},
      {"a blank pay date", [](CompanyData&, std::vector<EmployeeData>&) {},
       {"MnuExpress", "BtnExpress", "MnuPayPeriod", "BtnPayPeriod", "MnuEmpoyeeRoster"},
       {"MnuAutomatic", "BtnAutomatic", "MnuManualEntry", "BtnManual", "MnuCancel", "MnuReports", "BtnReports",
        "MnuChecks", "BtnChecks", "MnuPosting", "BtnPost", "MnuCloseMonth", "MnuCloseQuarter",
        "MnuFederalAndStateTaxLiabilities", "MnuPriorPayrollPeriods", "MnuCustPerPayRpt", "MnuMTDRpt", "MnuQTDRpt",
        "MnuYTDRpt", "MnuStateReport"}},
      {"valid pay date", [](CompanyData& c, std::vector<EmployeeData>&) { c.PayDate = "03/08/2021"; },
       {"MnuAutomatic", "BtnAutomatic", "MnuManualEntry", "BtnManual"},
       {"MnuCancel"}},
      {"processed employees",
       [&](CompanyData& c, std::vector<EmployeeData>& s) {
         // An unposted payroll switches Express off, while the processed wages switch on the steps
         // that come next: reports, checks, posting and cancelling.
         c.PayrollPosted = false;
         processed(s);
       },
       {"MnuCancel", "MnuReports", "BtnReports", "MnuChecks", "BtnChecks", "MnuPosting", "BtnPost"},
       {"MnuExpress"}},
      {"PPPCount 1", [](CompanyData& c, std::vector<EmployeeData>&) { c.PPPCount = 1; },
       {"MnuFederalAndStateTaxLiabilities", "MnuPriorPayrollPeriods", "MnuCustPerPayRpt", "MnuPriorPayDatesRpt",
        "MnuReconcileRpt", "MnuIndEmpPayRpt"},
       {}},
      {"month-to-date gross only", [](CompanyData&, std::vector<EmployeeData>& s) { s[1].GrossWages[1] = 500; },
       {"MnuCloseMonth", "MnuMTDRpt", "MnuMTDRptJ", "MnuMTDDeptRpt"},
       {"MnuCloseQuarter", "MnuQTDRpt", "MnuQTDRptJ", "MnuQTDDeptRpt", "MnuStateReport", "MnuYTDRpt"}},
      {"quarter and year gross", [](CompanyData&, std::vector<EmployeeData>& s) {
         // The month column stays at zero here, so Close Month must be off although the quarter
         // and year have wages. Together with the month-only case this proves that each group of
         // entries looks at its own column.
         s[1].GrossWages[2] = 500;
         s[1].GrossWages[3] = 900;
       },
       {"MnuCloseQuarter", "MnuQTDRpt", "MnuQTDRptJ", "MnuQTDDeptRpt", "MnuStateReport", "MnuYTDRpt", "MnuYTDRptJ",
        "MnuYTDDeptRpt"},
       {"MnuCloseMonth"}},
      {"CurrentState 33", [](CompanyData& c, std::vector<EmployeeData>& s) {
         // The same quarter wages of 500 turn the state report on for state 5 in the case before.
         // Here the quarter report is on and the state report is off, so the state alone makes the
         // difference.
         c.CurrentState = NewJersey;
         s[1].GrossWages[2] = 500;
       },
       {"MnuQTDRpt"},
       {"MnuStateReport"}},
      {"template client",
       [&](CompanyData& c, std::vector<EmployeeData>& s) {
         // A template gets everything that would enable an ordinary client: a pay date, processed
         // wages and amounts in all three to-date columns. Automatic, Cancel, Posting and Close
         // Quarter must be off all the same, so only the template rule can be the cause.
         c.PayDate = "03/08/2021";
         c.PayrollPosted = false;
         processed(s);
         for (int column : {1, 2, 3}) s[1].GrossWages[column] = 500;
       },
       {"MnuCloseMonth", "MnuManualEntry", "MnuChecks", "MnuReports"},
       {"MnuAutomatic", "BtnAutomatic", "MnuCancel", "MnuPosting", "BtnPost", "MnuCloseQuarter"},
       true},
  };
  RegisterAll();
  int n = 0;
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // What makes a client a template is its file name. The other cases are numbered CASE1, CASE2
    // and so on, so no case opens a file left by an earlier one.
    const QString file = c.Template ? TemplateFileName : DataFolder + "CASE" + QString::number(++n) + ".P21";
    CompanyData company = PostedCompany();
    std::vector<EmployeeData> staff = {Employee(20), Employee(0)};
    c.Setup(company, staff);
    // If the client did not open, the menus would still show the state of the previous case, so
    // the test stops here instead of comparing stale values.
    ASSERT_NO_FATAL_FAILURE(OpenClient(company, staff, file));
    // Menu items and speed buttons are looked up by the same kind of name but have no common type
    // used here for Enabled, so the item is tried first and the control second.
    const auto enabled = [&](const QString& name) {
      TComponent* control = Main->FindComponent(name);
      if (auto* item = dynamic_cast<TMenuItem*>(control)) return item->Enabled();
      return dynamic_cast<TControl*>(control)->Enabled();
    };
    for (const QString& name : c.On) EXPECT_TRUE(enabled(name)) << name.toStdString();
    for (const QString& name : c.Off) EXPECT_FALSE(enabled(name)) << name.toStdString();
    // The New Jersey forms show only for a New Jersey company, enabled like the to-date reports.
    Main->MnuTaxForms->Click();
    const bool nj = company.CurrentState == NewJersey;
    EXPECT_EQ(Main->MnuNJUDI->Visible(), nj);
    EXPECT_EQ(Main->MnuNJW3->Visible(), nj);
    // Compared with the matching report entries and not with fixed values, so the check holds in
    // each case. In the New Jersey case the quarter has wages and the year has none, which tests
    // the two forms against different columns.
    EXPECT_EQ(Main->MnuNJUDI->Enabled(), Main->MnuQTDRpt->Enabled());
    EXPECT_EQ(Main->MnuNJW3->Enabled(), Main->MnuYTDRpt->Enabled());
  }
}

TEST_F(PayMenusTest, WithoutAClientOnlyTheAlwaysAvailableEntriesWork) {
  RegisterAll();
  // No client is opened in this test, so this call alone has to bring the menus into the closed
  // state.
  Main->EnableMenuItems(false);
  for (TComponent* off : std::initializer_list<TComponent*>{
           Main->MnuSaveAs, Main->MnuBackup, Main->MnuRestore, Main->MnuClose, Main->MnuCompany, Main->MnuState,
           Main->MnuCity, Main->MnuEmployees, Main->MnuCloseMonth, Main->MnuCloseQuarter, Main->MnuPrintSetup,
           Main->MnuPrint, Main->MnuProcessing, Main->MnuTaxForms, Main->MnuCheckGenerator, Main->MnuRecurring,
           Main->MnuPassword})
    EXPECT_FALSE(static_cast<TMenuItem*>(off)->Enabled()) << off->Name().toStdString();
  for (TSpeedButton* off : {Main->BtnSaveAs, Main->BtnBackup, Main->BtnRestore, Main->BtnExpress, Main->BtnPayPeriod,
                            Main->BtnAutomatic, Main->BtnManual, Main->BtnReports, Main->BtnChecks, Main->BtnPost})
    EXPECT_FALSE(off->Enabled()) << off->Name().toStdString();
  for (const char* on : {"MnuFile", "MnuOpen", "MnuNew", "MnuFederal", "MnuPreparer", "MnuExit", "MnuTools",
                         "MnuTransfer", "MnuWindowScaling", "MnuHelp", "MnuContents", "MnuWebUpdate",
                         "MnuAboutQuillex"})
    EXPECT_TRUE(Item(on)->Enabled()) << on;
  for (TSpeedButton* on : {Main->BtnOpen, Main->BtnNew, Main->BtnHelp}) EXPECT_TRUE(on->Enabled());
  // The message panel and the scroll box with the task links take turns: one is visible while a
  // client is closed, the other while it is open.
  EXPECT_TRUE(Main->MessagePanel->Visible());
  EXPECT_FALSE(Main->ScrollBox->Visible());
  EXPECT_FALSE(Main->MnuRecentClients->Enabled()); // no recent client yet
  // A shortcut of a disabled entry runs nothing.
  Main->MnuCompany->Click();
  // The company command is registered, so an empty list shows that the disabled state stopped the
  // click. Calling OnClick directly, as other tests do, would have gone past that check.
  EXPECT_TRUE(Ran.isEmpty());
}

TEST_F(PayMenusTest, AnUnregisteredEntryIsOffAndItsLinkInert) {
  // One name has a menu entry and a task link, the other a menu entry and a speed button, so the
  // effect of a missing command is covered for both.
  RegisterAll({"TFrmState", "MnuStandardClick"});
  OpenClient(PostedCompany(), {Employee(20)});
  // City is the control: same client, same rules, but its command is registered. The only
  // difference to State is the registration.
  EXPECT_TRUE(Main->MnuCity->Enabled());
  EXPECT_FALSE(Main->MnuState->Enabled());
  // An active link turns yellow under the mouse; one without a command behind its entry must keep
  // its plain colour.
  Main->LabelMouseEnter(Link(105));
  EXPECT_EQ(Link(105)->Font().Color, QColor(Qt::white));
  Main->LabelClick(Link(105));
  EXPECT_TRUE(Ran.isEmpty());
  // Once registered, the rule decides (here: no processed employee yet for the reports).
  RegisterCommand("TFrmState", [this](TComponent*) { Ran << "TFrmState"; });
  RegisterCommand("MnuStandardClick", [this](TComponent*) { Ran << "MnuStandardClick"; });
  // The rules are applied again after the registration, and the checks below read the new result.
  Main->EnableMenuItems(true);
  Main->SetupProcessingMenu();
  EXPECT_TRUE(Main->MnuState->Enabled());
  // The Standard entry depends only on its command being registered. The speed button for the same
  // command also waits for processed employees, so it stays off.
  EXPECT_TRUE(Item("MnuStandard")->Enabled());
  EXPECT_FALSE(Main->BtnReports->Enabled());
  // Goes through the mouse this time. The list holds one entry, which also confirms that the
  // earlier click on the inert link left nothing behind.
  TestDriver::Click(*Link(105));
  EXPECT_EQ(Ran, QStringList{"TFrmState"});
}

TEST_F(PayMenusTest, SetupWindowsRegisteredAtStartUpOpenFromTheMenus) {
  // Uses the program's own registration in place of the recorders, so real windows open and the
  // result is read from the forms shown.
  RegisterSetupWindows();
  OpenClient(PostedCompany(), {Employee(20)});
  // The empty handler answers each modal window without doing anything in it, so the test does not
  // wait for a user.
  for (const char* window : {"TFrmCompany", "TFrmFederal", "TFrmPassword"}) Driver.OnModal(window, [](TForm&) {});
  // Forgets forms shown while the client was being opened; the final comparison covers only the
  // three clicks below.
  Driver.ShownForms.clear();
  Main->MnuCompany->Click();
  Main->MnuFederal->Click();
  Main->LabelClick(Link(129)); // Password protect this Client file
  EXPECT_EQ(Driver.ShownForms, (std::vector<QString>{"TFrmCompany", "TFrmFederal", "TFrmPassword"}));
}

TEST_F(PayMenusTest, GatedLinkWhoseItemIsOffStaysWhiteAndDoesNothing) {
  RegisterAll();
  OpenClient(PostedCompany(), {Employee(20)});
  TLabel& cancel = *Link(114); // gated by MnuCancel: nobody is processed
  // The rest of the test makes sense only if the gate is closed, so a wrong starting state ends it
  // here.
  ASSERT_FALSE(Main->MnuCancel->Enabled());
  TestDriver::MouseEnter(cancel);
  EXPECT_EQ(cancel.Font().Color, QColor(Qt::white));
  EXPECT_FALSE(cancel.Font().Bold);
  EXPECT_FALSE(cancel.Font().Underline);
  EXPECT_NE(cancel.Widget()->cursor().shape(), Qt::PointingHandCursor);
  // Cancel is not one of the recorded commands, so Ran could not show that it had started. Its
  // confirmation box is the visible sign, and none may appear.
  TestDriver::Click(cancel);
  EXPECT_TRUE(Driver.Boxes.empty()); // Cancel would have asked first

  TLabel& express = *Link(111); // gated by MnuExpress, which is on
  // Measured before the mouse enters, because the bold font needs more room and the label must
  // grow with it.
  const int plainWidth = express.Width();
  TestDriver::MouseEnter(express);
  EXPECT_GT(express.Width(), plainWidth); // the bold text is not cut off
  EXPECT_EQ(express.Font().Color, QColor(Qt::yellow));
  EXPECT_TRUE(express.Font().Bold);
  EXPECT_TRUE(express.Font().Underline);
  EXPECT_EQ(express.Widget()->cursor().shape(), Qt::PointingHandCursor);
  // Leaving has to undo the colour, the bold and the underline, or the link would look active
  // after the mouse has gone.
  TestDriver::MouseLeave(express);
  EXPECT_EQ(express.Font().Color, QColor(Qt::white));
  EXPECT_FALSE(express.Font().Bold);
  EXPECT_FALSE(express.Font().Underline);
  TestDriver::Click(express);
  EXPECT_EQ(Ran, QStringList{"MnuExpressClick"});
}

TEST_F(PayMenusTest, ReportCommandsWarnOfAnUnpostedPayroll) {
  // The tilde marks a line break and is converted before the comparison. The double spaces belong
  // to the text and must stay, as the message is compared exactly.
  const QString data = "There is currently an un-posted payroll period.~This  will  cause the report to reflect "
                       "incorrect~payroll data.";
  const QString state = "There is currently an un-posted payroll period.~This  will  cause the report to reflect "
                        "incorrect~state wages and tax liability.";
  struct Case {
    const char* Item;
    QString Warning; // empty: none
    QString Ran;
  };
  // Covers the plain warning, the state report's own wording and three commands that run without a
  // warning even while a payroll is unposted.
  const Case cases[] = {
      {"MnuEmpoyeeRoster", "", "TFrmReports 0"},
      {"MnuMTDRpt", data, "TFrmReports 2"},
      {"MnuQTDRptJ", data, "TFrmReports 5"},
      {"MnuYTDDeptRpt", data, "TFrmReports 12"},
      {"MnuStateReport", state, "TFrmReports 8"},
      {"MnuJournal", "", "PrintToDateJReportClick 1"},
      {"MnuDepartmental", "", "PrintDeptReportClick 9"},
  };
  RegisterAll();
  for (const bool posted : {false, true}) {
    // The flag is set directly in the current company record and no client is opened, which is why
    // the items are run through OnClick, independent of their enabled state.
    CompanyRec.PayrollPosted = posted;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Item);
      // Boxes from the previous case would spoil the count below, so the list is emptied each
      // time. Ran is not emptied, and therefore only its last entry is compared.
      Driver.Boxes.clear();
      TMenuItem* item = Item(c.Item);
      item->OnClick(item);
      // The warning does not stop the report: the command must have run in both rounds, with or
      // without a box.
      EXPECT_EQ(Ran.back(), c.Ran);
      EXPECT_EQ(Senders.back(), item);
      if (posted || c.Warning.isEmpty()) {
        EXPECT_TRUE(Driver.Boxes.empty());
      } else {
        // A fatal check, since the next two lines read the first box.
        ASSERT_EQ(Driver.Boxes.size(), 1u);
        EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak(c.Warning));
        EXPECT_EQ(Driver.Boxes[0].Flags, 48u);
      }
    }
  }
}

TEST_F(PayMenusTest, ElectronicPaymentsStateNeedsAnAddress) {
  RegisterAll();
  OpenClient(PostedCompany(), {Employee(20)});
  // An address of two blanks counts as none: trimmed, its size is 0 and the entry must be off. The
  // second address turns it on.
  for (const QString& address : {QString("  "), QString("https://state.example/pay")}) {
    StatePaymentAddress = address;
    // Opening the submenu is the only step between changing the address and reading the state, so
    // this click has to apply the rule again.
    Main->MnuElectronicTaxPayments->Click();
    EXPECT_EQ(Main->MnuURLState->Enabled(), address.trimmed().size() > 0);
  }
  // The loop ends with the real address in place, so the entry is on and the click gets through.
  Main->MnuURLState->Click();
  EXPECT_EQ(Driver.OpenedAddresses, std::vector<QString>{"https://state.example/pay"});
}

TEST_F(PayMenusTest, AutomaticAndCancelRecomputeTheMenus) {
  RegisterAll();
  CompanyData company = PostedCompany();
  // Automatic is not recorded but runs its real handler, so the company needs a full pay period
  // and the worker the details set below, not just a rate.
  company.PayDate = "03/08/2021";
  company.PayDateFrom = "03/01/2021";
  company.PayDateTo = "03/07/2021";
  EmployeeData worker = Employee(20);
  worker.Frequency = 1;
  worker.Single = true;
  worker.StdRegTime = 40;
  worker.StateRecNum = 5;
  worker.CityRecNum = 1;
  worker.CityName = "NONE";
  OpenClient(company, {worker});
  // Both starting states are asserted because the test is about the change: Automatic available
  // and nothing to cancel.
  ASSERT_TRUE(Main->BtnAutomatic->Enabled());
  ASSERT_FALSE(Main->MnuCancel->Enabled());

  // The answer is queued before the click, because the question is asked and answered while the
  // click is still running.
  Driver.Answer(IDOK);
  Main->BtnAutomatic->Click();
  // Nothing in the test recomputes the menus, so these new states can only come from the command
  // itself.
  EXPECT_TRUE(Main->MnuCancel->Enabled());
  EXPECT_TRUE(Main->BtnPost->Enabled());
  EXPECT_FALSE(Main->MnuExpress->Enabled()); // an unposted payroll now

  Driver.Answer(IDOK);
  Main->MnuCancel->Click();
  // Cancelling leaves no processed wages and no unposted payroll, so Express is available again.
  // Automatic is not, until a new pay date is set.
  EXPECT_FALSE(Main->MnuCancel->Enabled());
  EXPECT_FALSE(Main->MnuAutomatic->Enabled()); // the pay date is blank again
  EXPECT_TRUE(Main->MnuExpress->Enabled());
}

TEST_F(PayMenusTest, CommandsRecomputeWhatTheyMayHaveChanged) {
  RegisterAll();
  // The only employee has no rate, so the pay period starts out unavailable and the first command
  // has something to change.
  OpenClient(PostedCompany(), {Employee(0)});
  ASSERT_FALSE(Main->MnuPayPeriod->Enabled());
  // Employees: a rate given makes the pay period available.
  RegisterCommand("TFrmEmployee", [](TComponent*) {
    EmployeeRec.RegularRate = 18;
    FrmDataModule->RSEmployee->PostRec();
  });
  // Each click in this test is followed at once by a check. The test never calls the recomputing
  // methods, so the main window has to do so after the command returns.
  Main->MnuEmployees->Click();
  EXPECT_TRUE(Main->MnuPayPeriod->Enabled());
  // A pay-cycle command: a pay date set makes Automatic available.
  RegisterCommand("MnuPayPeriodClick", [](TComponent*) { CompanyRec.PayDate = "03/08/2021"; });
  Main->MnuPayPeriod->Click();
  EXPECT_TRUE(Main->MnuAutomatic->Enabled());
  // Company: the caption and the state report follow the company.
  RegisterCommand("TFrmCompany", [](TComponent*) {
    CompanyRec.Name = "Acme Renamed";
    CompanyRec.CurrentState = NewJersey;
  });
  Main->MnuCompany->Click();
  // The ordinary company entry must not leave the payment setup mode switched on.
  EXPECT_FALSE(EPaySetupMode);
  EXPECT_EQ(Main->Caption(), "Quillex Version 2021.05-X64 - Acme Renamed");
  // Transfer closes the client first.
  bool openDuringTransfer = true;
  // The flag starts as true and is overwritten from inside the command, so the check below fails
  // both if the client was still open and if the command never ran.
  RegisterCommand("TFrmTransfer", [&](TComponent*) { openDuringTransfer = FileIsOpen; });
  Main->MnuTransfer->Click();
  EXPECT_FALSE(openDuringTransfer);
  // The transfer does not reopen the client afterwards, so the window falls back to its message
  // panel.
  EXPECT_FALSE(FileIsOpen);
  EXPECT_TRUE(Main->MessagePanel->Visible());
}

TEST_F(PayMenusTest, OpeningAClientShowsTheCompanyWhileItsSetupIsIncomplete) {
  RegisterAll();
  const QString path = DataFolder + "ACME.P21";
  // The client is only written here; opening it is left to the menu handler, whose checks are the
  // subject of the test.
  test::WriteClient(path, PostedCompany(), {Employee(20)});
  // Incomplete, and no wage base for its state: the company window twice.
  Driver.ChooseFile(path);
  Main->MnuOpenClick();
  // The recorder changes nothing in the company, so the second check finds it as incomplete as the
  // first and asks for the window again.
  EXPECT_EQ(Ran, (QStringList{"TFrmCompany", "TFrmCompany"}));
  EXPECT_TRUE(Main->MnuPayPeriod->Enabled());

  // Recent clients test the setup but not the wage base.
  Ran.clear();
  // The client has to be closed before it is opened a second time by the other route. Index 0 is
  // the file that was opened last.
  Main->MnuCloseClick();
  Main->OpenMRUFileClick(0);
  EXPECT_EQ(Ran, QStringList{"TFrmCompany"});
  EXPECT_TRUE(Main->MnuPayPeriod->Enabled());
}

TEST_F(PayMenusTest, NewClientRunsTheSetupWindowsInOrder) {
  RegisterAll();
  // Plays the user in the file name dialog: enters a name and presses OK. It is registered before
  // the command because the dialog is handled while the command runs.
  Driver.OnModal("TFrmNewFileDlg", [](TForm& form) {
    auto& dlg = static_cast<TFrmNewFileDlg&>(form);
    dlg.NewFileName->SetText("Acme");
    dlg.BtnOk->Click();
  });
  Main->MnuNewClick();
  // The comparison covers order and number: company, state, city and employee, once each.
  EXPECT_EQ(Ran, (QStringList{"TFrmCompany", "TFrmState", "TFrmCity", "TFrmEmployee"}));
  EXPECT_TRUE(Main->ScrollBox->Visible());
  EXPECT_TRUE(Main->MnuEmployees->Enabled());
}

// Makes a window active as far as Qt is concerned, even where the platform does not grant
// activation by itself. Processing the events afterwards lets the change arrive before a test
// sends keys.
void Activate(TForm& form) {
  form.Widget()->activateWindow();
  QApplication::setActiveWindow(form.Widget());
  QApplication::processEvents();
}

TEST_F(PayMenusTest, MenuShortcutsActOnlyWhileTheMainWindowIsActive) {
  RegisterAll();
  OpenClient(PostedCompany(), {Employee(20)});
  Activate(*Main);
  // Ctrl+S belongs to the State entry, so one recorded command shows that shortcuts work while the
  // main window is active.
  QTest::keyClick(Main->Widget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Ran, QStringList{"TFrmState"});

  // Keys typed in another window (a form over the main window) are that window's own.
  TForm other(Application);
  auto* edit = new TEdit(&other);
  edit->SetParent(&other);
  other.Show();
  Activate(other);
  // Focus is given after the form is shown and active, so the keys below are typed into this edit
  // field.
  edit->SetFocus();
  QTest::keyClick(edit->Widget(), Qt::Key_S, Qt::ControlModifier);
  // Ctrl+F4 is the shortcut of Close, which is not a recorded command. Its effect would show only
  // in the client being closed, so the test checks FileIsOpen as well as the unchanged list.
  QTest::keyClick(edit->Widget(), Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(Ran, QStringList{"TFrmState"});
  EXPECT_TRUE(FileIsOpen);
  other.Close();
}

TEST_F(PayMenusTest, APayCycleCommandThatFailsWithTheClientClosedLeavesEveryClientMenuOff) {
  RegisterAll({"MnuPostingClick"});
  RegisterCommand("MnuPostingClick", [](TComponent*) {
    // The record set is closed before the exception leaves the command, so the window finds the
    // client gone when it handles the failure.
    FrmDataModule->RSEmployee->CloseRecSet(); // as a posting whose client could not be reopened
    throw ECopyFileException("The copy failed.");
  });
  EmployeeData processed = Employee(10);
  // Wages in column 0 count the employee as processed, which is what makes Posting available for
  // the click.
  processed.GrossWages[0] = 100;
  OpenClient(PostedCompany(), {processed});
  ASSERT_TRUE(Main->MnuPosting->Enabled());
  // The exception must not escape from the click; it is turned into one message box with the
  // exception's text.
  Main->MnuPosting->Click();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "The copy failed.");
  // The menus have to be brought up to date on the failure path too, from whether the client is
  // really open and not from its state before the command.
  for (TMenuItem* item : {Main->MnuSaveAs, Main->MnuProcessing, Main->MnuTaxForms})
    EXPECT_FALSE(item->Enabled()) << item->Name().toStdString();
  EXPECT_FALSE(Main->BtnPost->Enabled());
  EXPECT_FALSE(Main->ScrollBox->Visible()); // no task links over a closed client
}

} // namespace
} // namespace qx
