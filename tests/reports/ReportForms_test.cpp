// The report components' settings, the before-print family's orientations, the one
// snapshot file, the narrow face of the reports and the Print Setup window's registration.

#include "reports/PayrollReports.h"
#include "reports/ReportForms.h"

#include "core/CommandRegistry.h"
#include "core/PayGlobals.h"
#include "fixtures/FakePrintSystem.h"
#include "fixtures/ProgramState.h"
#include "fixtures/ReportCapture.h"
#include "fixtures/TestHome.h"
#include "platform/gfx/FontModel.h"
#include "platform/sys/Registry.h"
#include "platform/ui/TestDriver.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/engine/windows/PrinterSetup.h"
#include "report/engine/windows/RpSettings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qx {
namespace {

// Checks what ConfigureReportComponent sets on each report component against a table of expected
// values, then how those settings act in a run: page orientation with a stored printer, the shared
// snapshot file, and the narrow fonts. The fixture directs the report settings to its own registry
// object and the snapshot to a folder under the test home. A test therefore stores printer values
// first, configures a component, sets its OnPrint and reads the capture of the run. The last test
// opens the Print Setup window by its registered name.
struct Expected {
  // The form's and the component's name joined by a dot, the key that ConfigureReportComponent and
  // FindReportForm take.
  const char* Name;
  const char* Setup;
  const char* Status;
  const char* Preview;
  // The title of SystemPrinter, which may differ from the wording of the window titles: RptToDate
  // previews as "Report Preview" but prints as "To Date Report".
  const char* Printer;
  // True stands for smFile with ReportFileName, false for smMemory with an empty file name.
  bool File;
  // The orientation right after configuring; a stored printer can still change it when the report
  // runs, as it does for RptCurPayroll.
  bool Landscape;
};

// The components as their report forms show them.
const Expected Components[] = {
    {"TFrmMain.RptCurPayroll", "Employee Earnings Statement Setup", "Employee Earnings Statement Status",
     "Employee Earnings Statement Preview", "Employee Earnings Statement", true, false},
    {"TFrmReports.RptEmpRoster", "Employee Roster Report Setup", "Employee Roster Report Status",
     "Employee Roster Report Preview", "Employee Roster Report", true, false},
    {"TFrmMain.RptSavedReports", "Saved Reports Output Options", "Saved Reports Status", "Saved Reports Preview",
     "Saved Reports", true, false},
    {"TFrmReports.RptToDateJ", "Report Setup", "Report Status", "Report Preview", "To Date Report", true, true},
    {"TFrmReports.RptToDate", "Report Setup", "Report Status", "Report Preview", "To Date Report", true, false},
    {"TFrmReports.RptState", "State Report Setup", "State Report Status", "State Unemployment & Disability Tax Preview",
     "State Unemp & Disb Tax Report", true, false},
    {"TFrmReports.RptDepartmental", "Report Setup", "Report Status", "Report Preview", "ReportPrinter Report", true,
     false},
    {"TFrmReconcileRpt.RptReconcile", "Payroll Register Report Setup", "Payroll Register Report Status",
     "Payroll Register Report Preview", "Payroll Reconciliation Report", true, true},
    {"TFrmCustomPayRpt.RptCustomPay", "Custom Period Payroll Report Setup", "Custom Period Payroll Report Status",
     "Custom Period Payroll Report Preview", "Custom Period Payroll Report", true, false},
    {"TFrmCustomPayRpt.RptCustomPayJ", "Custom Period Payroll Report Journal Setup",
     "Custom Period Payroll Report Journal Status", "Custom Period Payroll Report Journal Preview",
     "Custom Period Payroll Report Jounal", true, true},
    {"TFrmTaxLiability.RptTaxLiability", "Tax Liability Options", "Tax Liability Status", "Tax Liability Preview",
     "Tax Liability Report", false, false},
    {"TFrmPriorPayDatesRpt.RptPriorPayDates", "Prior Earnings Statement Setup", "Prior Earnings Statement Status",
     "Prior Earnings Statement Preview", "Prior Earnings Statement", true, false},
    {"TFrmPriorPayDatesRpt.RptPriorDatesJ", "Employee Payroll Journal Setup", "Employee Payroll Journal Status",
     "Employee Payroll Journal Preview", "Employee Payroll Journal", true, true},
    {"TFrmIndEmpPayRpt.RptEarnings", "Employee Earnings Statement Setup", "Employee Earnings Statement Status",
     "Employee Earnings Statement Preview", "Employee Earnings Statement", true, false},
    {"TFrmIndEmpPayRpt.RptJournal", "Employee Payroll Journal Setup", "Employee Payroll Journal Status",
     "Employee Payroll Journal Preview", "Employee Payroll Journal", true, true},
    {"TFrmManual.ReportSystem", "Year-to-Date Report Options", "Year-to-Date Report Status",
     "Year-to-Date Report Preview", "Year-to-Date Report", false, false},
    {"TFrmCheck.RptPrintChecks", "Payroll Check Setup", "Payroll Check Status", "Payroll Check Preview",
     "Payroll Check Report", true, false},
    {"TFrmCheckSetup.RptCheckTest", "Check Test Setup", "Check Test Status", "Check Test Preview", "Check Test Report",
     false, false},
    {"TFrmCheckSetup.RptPrinterGrid", "Printer Grid Options", "Printer Grid Status", "Printer Grid Preview",
     "Printer Grid", false, false},
    {"TFrmPayCheckGen.RptCheckTest", "Check Test Setup", "Check Test Status", "Check Test Preview",
     "Check Test Report", false, false},
    {"TFrmMain.RptEmpLabels", "Employee Labels Setup", "Employee Labels Status", "Employee Labels Preview (Avery 5160)",
     "Employee Labels", true, false},
    {"TFrm941.Rpt941", "Form 941 Setup", "Form 941 Status", "Form 941 Preview", "Form 941", false, false},
    {"TFrmScheduleB.RptScheduleB", "Schedule B (Form 941) Setup", "Schedule B (Form 941) Status",
     "Schedule B (Form 941) Preview", "Schedule B (Form 941)", false, false},
    {"TFrm944.Rpt944", "Form 944 Setup", "Form 944 Status", "Form 944 Preview", "Form 944", false, false},
    {"TFrm940.Rpt940", "Form 940 Setup", "Form 940 Status", "Form 940 Preview", "Form 940", false, false},
    {"TFrmW2.RptW2", "Employee Form W-2 Setup", "Employee Form W-2 Status", "Employee Form W-2 Preview", "Form W-2",
     true, false},
    {"TFrmW2.RptW2D1", "Employee Form W-2 Setup", "Employee Form W-2 Status", "Employee Form W-2 Preview", "Form W-2",
     true, false},
    {"TFrmW2.RptSSAW2", "SSA Form W-2 Setup", "SSA Form W-2 Status", "SSA Form W-2 Preview", "SSA Form W-2", true,
     false},
    {"TFrmW3.RptW3", "Form W-3 Setup", "Form W-3 Status", "Form W-3 Preview", "Form W-3", false, false},
    // The 2021 Form 1094-C is a portrait form.
    {"TFrm1094C.Rpt1094C", "Form 1094-C Setup", "Form 1094-C Status", "Form 1094-C Preview", "Form 1094-C", true,
     false},
    {"TFrm1095C.Rpt1095C", "Form 1095-C Setup", "Form 1095-C Status", "Form 1095-C Preview", "Form 1095-C", true, true},
    {"TFrm1095C.Rpt1095CInst", "Form 1095-C Instructions Setup", "Form 1095-C Instructions Status",
     "Form 1095-C Instructions Preview", "Form 1095-C Instructions", true, true},
    {"TFrmNJUIDIRA.RptNUUIDIRA", "New Jersey State UI/DI Rate Change Utility Report Output Options",
     "New Jersey State UI/DI Rate Change Utility Report Status",
     "New Jersey State UI/DI Rate Change Utility Report Preview", "New Jersey State UI/DI Rate Change Utility Report",
     true, false},
    {"TFrmNJUDI.RptNJUDI", "NJ Employer's Quarterly Report Output Options", "NJ Employer's Quarterly Report Status",
     "NJ Employer's Quarterly Report Preview", "NJ Employer's Quarterly Report", true, false},
    {"TFrmNJW3.RptNJW3", "NJ Form NJ-W-3 Output Options", "NJ Form NJ-W-3 Status", "NJ Form NJ-W-3 Preview",
     "NJ Form NJ-W-3", false, false},
};

// Ends in a backslash, so a key is formed by appending its name, as in Root + "Printer".
const QString Root = QStringLiteral("Software\\Quillex\\2021\\");

// Lends its own registry object to the report settings for the length of one test. The hook is
// global and holds a pointer to the fixture, so it has to be taken back before the fixture goes.
class ReportFormsTest : public testing::Test {
protected:
  ReportFormsTest() {
    test::ResetProgramState();
    // Set after the reset, so that the reset cannot undo it. The separate folder lets the snapshot
    // test list everything written there.
    ReportFileName = QDir(test::TestHome()).filePath("run/QUILLEX.RPT");
    // Opening a file for writing does not create missing folders, so the folder has to exist
    // before a report runs.
    QDir().mkpath(QDir(test::TestHome()).filePath("run"));
    SetReportSettingsHook([this] { return TReportSettings{&Registry, Root}; });
    // A global too: printer choices left by an earlier test would otherwise carry over into this
    // one.
    PrinterSetupRec = PrinterSetupData{};
  }
  // The destructor body runs before the members are destroyed, so Registry is still alive when the
  // hook lets go of it.
  ~ReportFormsTest() override { SetReportSettingsHook(nullptr); }

  // Stores a full set of printer values with portrait orientation. A failing ASSERT leaves only
  // this helper, not the test that called it.
  void StorePortraitPrinter() {
    // The true lets the key be created, as a new fixture has not stored one yet.
    ASSERT_TRUE(Registry.OpenKey(Root + "Printer", true));
    Registry.WriteString("Name", "HP LaserJet");
    Registry.WriteString("Paper", "Letter");
    Registry.WriteString("Bin", "");
    // 0 is portrait; the orientation test later writes 1 for landscape.
    Registry.WriteInteger("Orientation", 0);
    Registry.WriteBool("Collate", false);
    Registry.WriteInteger("Duplex", 0);
    Registry.WriteInteger("Copies", 1);
    Registry.CloseKey();
  }

  test::ScopedPrintSystem Spooler{test::TwoPrinters()};
  TestDriver Driver;
  // The object whose address the settings hook hands out, so what a test writes here is what the
  // reports read.
  TRegistry Registry;
};

TEST_F(ReportFormsTest, EveryComponentHasTheTitlesSnapshotAndOrientationOfItsForm) {
  // The loop visits only the names in this table, so a report form added without a row here would
  // go unnoticed but for this count.
  ASSERT_EQ(ReportFormRows().size(), std::size(Components));
  for (const Expected& e : Components) {
    SCOPED_TRACE(e.Name);
    TRvSystem c(nullptr);
    ConfigureReportComponent(c, e.Name);
    EXPECT_EQ(c.TitleSetup, e.Setup);
    EXPECT_EQ(c.TitleStatus, e.Status);
    EXPECT_EQ(c.TitlePreview, e.Preview);
    EXPECT_EQ(c.SystemPrinter.Title, e.Printer);
    EXPECT_EQ(c.SystemFiler.StreamMode, e.File ? smFile : smMemory);
    // Every file-mode component writes the one snapshot file.
    EXPECT_EQ(c.SystemFiler.FileName, e.File ? ReportFileName : QString());
    EXPECT_EQ(c.SystemPrinter.Orientation, e.Landscape ? poLandScape : poPortrait);
    // Shared values.
    EXPECT_EQ(c.SystemOptions.Mask(), 60u);
    EXPECT_EQ(c.DefaultDest, rdPreview);
    EXPECT_EQ(c.SystemPreview.ShadowDepth(), 5);
    EXPECT_EQ(c.SystemPrinter.ScaleX, 100);
    EXPECT_EQ(c.SystemPrinter.UnitsFactor(), 1.0);
    EXPECT_EQ(c.SystemFiler.StatusFormat, "Generating page %p");
    EXPECT_EQ(c.SystemPrinter.StatusFormat, "Printing page %p");
    EXPECT_TRUE(c.OverridePreview);
    // The saved-reports component is the one row without a before-print handler.
    EXPECT_EQ(bool(c.OnBeforePrint), QString(e.Name) != "TFrmMain.RptSavedReports");
  }
  // An unknown name throws; it does not fall back to some default row.
  EXPECT_THROW(FindReportForm("TFrmMain.RptNothing"), std::invalid_argument);
}

// RptCurPayroll stands for the shared settings. RptSavedReports differs from it in the setups mask
// and the window size, ReportSystem in every column, and RptSSAW2 only in its zoom of 120.
TEST_F(ReportFormsTest, ThreeKindsOfComponentDepartFromTheSharedSettings) {
  struct Case {
    const char* Name;
    // 511 has the nine lowest bits set; the cases subtract the bits they lack, so RptSavedReports
    // expects 511 - 1 - 32 - 64 = 414.
    std::uint32_t Setups;
    int Width, Height;
    TWindowState State;
    double Zoom, Margin;
  };
  constexpr auto max = TWindowState::wsMaximized;
  const Case cases[] = {
      {"TFrmMain.RptCurPayroll", 511, 615, 450, max, 100, 2.5},
      // Without the setup window, and only the preview as destination.
      {"TFrmMain.RptSavedReports", 511 - 1 - 32 - 64, 800, 600, max, 100, 2.5},
      {"TFrmManual.ReportSystem", 511 - 1, 640, 600, TWindowState::wsNormal, 75.2, 0},
      {"TFrmW2.RptSSAW2", 511, 615, 450, max, 120, 2.5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TRvSystem c(nullptr);
    ConfigureReportComponent(c, k.Name);
    EXPECT_EQ(c.SystemSetups.Mask(), k.Setups);
    EXPECT_EQ(c.SystemPreview.FormWidth, k.Width);
    EXPECT_EQ(c.SystemPreview.FormHeight, k.Height);
    EXPECT_EQ(c.SystemPreview.FormState, k.State);
    EXPECT_EQ(c.SystemPreview.ZoomFactor(), k.Zoom);
    EXPECT_EQ(c.SystemPreview.MarginPercent, k.Margin);
  }
}

// Orientation depends on the component's before-print handler: a stored portrait printer does not
// turn the landscape reports, while a stored landscape one does turn the earnings statement.
TEST_F(ReportFormsTest, AStoredPortraitPrinterLeavesTheJournalsLandscape) {
  StorePortraitPrinter();
  struct Case {
    const char* Name;
    double Width;
  };
  // Two landscape and two portrait components, all run with the same portrait printer stored.
  // Letter paper is 11 wide when landscape and 8.5 when portrait.
  for (const Case k : {Case{"TFrmReports.RptToDateJ", 11}, Case{"TFrmReports.RptEmpRoster", 8.5},
                       Case{"TFrmMain.RptEmpLabels", 8.5}, Case{"TFrm1095C.Rpt1095C", 11}}) {
    SCOPED_TRACE(k.Name);
    TRvSystem c(nullptr);
    ConfigureReportComponent(c, k.Name);
    c.OnPrint = [](TComponent* sender) { static_cast<TBaseReport*>(sender)->PrintXY(1, 1, "Page"); };
    test::ReportCapture capture(c, Driver);
    // Has to stop the test on failure, as Pages[0] is read next.
    ASSERT_EQ(capture.PageCount(), 1);
    EXPECT_EQ(capture.Pages[0].Width, k.Width);
    EXPECT_EQ(capture.PreviewCaption, FindReportForm(k.Name).TitlePreview);
  }
  // A stored landscape printer turns the statements, whose handler applies it.
  ASSERT_TRUE(Registry.OpenKey(Root + "Printer", false));
  // Only this value changes; the other printer values stay as StorePortraitPrinter wrote them.
  Registry.WriteInteger("Orientation", 1);
  Registry.CloseKey();
  TRvSystem c(nullptr);
  ConfigureReportComponent(c, "TFrmMain.RptCurPayroll");
  c.OnPrint = [](TComponent* sender) { static_cast<TBaseReport*>(sender)->PrintXY(1, 1, "Page"); };
  // The table has this component as portrait, so a width of 11 can come only from the stored
  // orientation.
  EXPECT_EQ(test::ReportCapture(c, Driver).Pages.at(0).Width, 11);
}

TEST_F(ReportFormsTest, ASecondRunAfterAFilePreviewRewritesTheOneSnapshotOwnerOnly) {
  QString text = "First";
  // Configures a fresh component for each run and returns the capture, which outlives it. The text
  // is captured by reference, so it has to be changed before the next run.
  auto run = [&](const char* name) {
    TRvSystem c(nullptr);
    ConfigureReportComponent(c, name);
    c.OnPrint = [&](TComponent* sender) { static_cast<TBaseReport*>(sender)->PrintXY(1, 1, text); };
    return test::ReportCapture(c, Driver);
  };
  const test::ReportCapture first = run("TFrmMain.RptCurPayroll");
  EXPECT_EQ(first.SnapshotFile, ReportFileName);
  EXPECT_EQ(first.Only("First").Baseline, 1);
  // The W-2's components write the same file, again owner-only.
  text = "Second";
  const test::ReportCapture second = run("TFrmW2.RptW2");
  EXPECT_EQ(second.SnapshotFile, ReportFileName);
  // The second text stands on page 1, so the file was rewritten and not added to.
  EXPECT_EQ(second.Only("Second").Page, 1);
  // The struct keyword is needed because stat is also the name of the function called below.
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(ReportFileName).constData(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group and others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Neither run may leave a second or temporary file beside the snapshot.
  EXPECT_EQ(QDir(QFileInfo(ReportFileName).path()).entryList(QDir::Files), QStringList{"QUILLEX.RPT"});
}

TEST_F(ReportFormsTest, TheNarrowFacesMeasureNarrow) {
  for (const char* name : {"Helvetica Narrow", "Tax Font"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FontFace::Resolve(name, false, false, DEFAULT_PITCH)->Family(), "Liberation Sans Narrow");
    EXPECT_TRUE(FontFace::Resolve(name, true, false, DEFAULT_PITCH)->HasTrueTypeOutlines());
  }
  TRvNDRWriter report(nullptr);
  report.StreamMode = smMemory;
  // Filled inside OnPrint and checked after Execute. Starting at zero makes the first check fail
  // if the handler never ran.
  double iii = 0, www = 0, arial = 0;
  report.OnPrint = [&](TComponent*) {
    report.SetFont("Helvetica Narrow", 7);
    iii = report.TextWidth("iii");
    www = report.TextWidth("WWW");
    // The same size as the narrow face, so that the ratio below compares the faces alone.
    report.SetFont("Arial", 7);
    arial = report.TextWidth("WWW");
  };
  report.Execute();
  EXPECT_GT(iii, 0);
  // In a fixed-pitch font both texts would be equally wide, so this shows that the letters have
  // widths of their own.
  EXPECT_GT(www, 3 * iii);
  // The narrow W is 82 percent of Arial's.
  EXPECT_NEAR(www / arial, 0.82, 0.02);
}

TEST_F(ReportFormsTest, PrintSetupOpensThePrinterSetupWindow) {
  // Has to come first, as RunWindow finds the window by the name registered here.
  RegisterPayrollReports();
  // The window is modal, so its handler has to be in place before RunWindow; an empty one is
  // enough to let it close.
  Driver.OnModal("TFrmPrinterSetup", [](TForm&) {});
  RunWindow("TFrmPrinterSetup");
  // Compares the whole list, so a second window would fail the test too.
  EXPECT_EQ(Driver.ShownForms, std::vector<QString>{"TFrmPrinterSetup"});
}

} // namespace
} // namespace qx
