/*
 * Holds the settings of the program's report components in one constant table and applies them to
 * a component on request. ConfigureReportComponent looks up the row by its form and component
 * name, then fills the component's titles, printer, snapshot, setup choices and preview, and hooks
 * up its events. Later, when the component raises its before-print event, ReportBeforePrint loads
 * the printer setup and settles the orientation from the same row. The table lives as long as the
 * program, which is why rows are handed out and captured by reference and never copied.
 */
#include "reports/ReportForms.h"

#include "core/PayGlobals.h"
#include "report/engine/windows/CustPreviewForm.h"
#include "report/engine/windows/PrinterSetup.h"

#include <array>
#include <stdexcept>

namespace qx {

namespace {

// Unqualified names for the window states, so that a table row can give one in its departures as
// briefly as it gives its other enumerators.
constexpr auto wsNormal = TWindowState::wsNormal;
constexpr auto wsMaximized = TWindowState::wsMaximized;
// The preview routine name shared by many rows; a row with a routine of its own spells that name
// out instead.
constexpr const char* Sys = "RptSysOverridePreview";

// Form, component, the titles of setup, status, preview and printer, snapshot, orientation,
// before-print handler, stored orientation applied, own orientation set again, preview
// routine, after-print handler, then the departures.
const std::array<ReportFormRow, 35> Rows{{
    {"TFrmMain", "RptCurPayroll", "Employee Earnings Statement Setup", "Employee Earnings Statement Status",
     "Employee Earnings Statement Preview", "Employee Earnings Statement", smFile, poPortrait,
     "RptCurPayrollBeforePrint", true, false, Sys, ""},
    {"TFrmReports", "RptEmpRoster", "Employee Roster Report Setup", "Employee Roster Report Status",
     "Employee Roster Report Preview", "Employee Roster Report", smFile, poPortrait, "RptBeforePrint", true, false,
     Sys, ""},
    {"TFrmMain", "RptSavedReports", "Saved Reports Output Options", "Saved Reports Status", "Saved Reports Preview",
     "Saved Reports", smFile, poPortrait, "", false, false, Sys, "", false, false, 800, 600},
    {"TFrmReports", "RptToDateJ", "Report Setup", "Report Status", "Report Preview", "To Date Report", smFile,
     poLandScape, "RptBeforePrint", false, true, Sys, ""},
    {"TFrmReports", "RptToDate", "Report Setup", "Report Status", "Report Preview", "To Date Report", smFile,
     poPortrait, "RptBeforePrint", true, false, Sys, ""},
    {"TFrmReports", "RptState", "State Report Setup", "State Report Status",
     "State Unemployment & Disability Tax Preview", "State Unemp & Disb Tax Report", smFile, poPortrait,
     "RptBeforePrint", true, false, Sys, ""},
    {"TFrmReports", "RptDepartmental", "Report Setup", "Report Status", "Report Preview", "ReportPrinter Report",
     smFile, poPortrait, "RptBeforePrint", true, false, Sys, ""},
    {"TFrmReconcileRpt", "RptReconcile", "Payroll Register Report Setup", "Payroll Register Report Status",
     "Payroll Register Report Preview", "Payroll Reconciliation Report", smFile, poLandScape,
     "RptReconcileBeforePrint", false, false, "RptReconcileOverridePreview", ""},
    {"TFrmCustomPayRpt", "RptCustomPay", "Custom Period Payroll Report Setup", "Custom Period Payroll Report Status",
     "Custom Period Payroll Report Preview", "Custom Period Payroll Report", smFile, poPortrait,
     "RptCustomPayBeforePrint", true, false, "RptCustomPayOverridePreview", ""},
    {"TFrmCustomPayRpt", "RptCustomPayJ", "Custom Period Payroll Report Journal Setup",
     "Custom Period Payroll Report Journal Status", "Custom Period Payroll Report Journal Preview",
     "Custom Period Payroll Report Jounal", smFile, poLandScape, "RptCustomPayBeforePrint", false, true,
     "RptCustomPayOverridePreview", ""},
    {"TFrmTaxLiability", "RptTaxLiability", "Tax Liability Options", "Tax Liability Status", "Tax Liability Preview",
     "Tax Liability Report", smMemory, poPortrait, "RptTaxLiabilityBeforePrint", true, false,
     "RptTaxLiabilityOverridePreview", ""},
    {"TFrmPriorPayDatesRpt", "RptPriorPayDates", "Prior Earnings Statement Setup", "Prior Earnings Statement Status",
     "Prior Earnings Statement Preview", "Prior Earnings Statement", smFile, poPortrait,
     "RptPriorPayDatesBeforePrint", true, false, "RptPriorPayDatesOverridePreview", ""},
    {"TFrmPriorPayDatesRpt", "RptPriorDatesJ", "Employee Payroll Journal Setup", "Employee Payroll Journal Status",
     "Employee Payroll Journal Preview", "Employee Payroll Journal", smFile, poLandScape,
     "RptPriorPayDatesBeforePrint", false, true, "RptPriorPayDatesOverridePreview", ""},
    {"TFrmIndEmpPayRpt", "RptEarnings", "Employee Earnings Statement Setup", "Employee Earnings Statement Status",
     "Employee Earnings Statement Preview", "Employee Earnings Statement", smFile, poPortrait, "RptBeforePrint", true,
     false, Sys, ""},
    {"TFrmIndEmpPayRpt", "RptJournal", "Employee Payroll Journal Setup", "Employee Payroll Journal Status",
     "Employee Payroll Journal Preview", "Employee Payroll Journal", smFile, poLandScape, "RptBeforePrint", false,
     true, Sys, ""},
    {"TFrmManual", "ReportSystem", "Year-to-Date Report Options", "Year-to-Date Report Status",
     "Year-to-Date Report Preview", "Year-to-Date Report", smMemory, poPortrait, "ReportSystemBeforePrint", true,
     false, "ReportSystemOverridePreview", "", false, true, 640, 600, wsNormal, 75.2, 0},
    {"TFrmCheck", "RptPrintChecks", "Payroll Check Setup", "Payroll Check Status", "Payroll Check Preview",
     "Payroll Check Report", smFile, poPortrait, "RptPrintChecksBeforePrint", true, false,
     "RptPrintChecksOverridePreview", "RptPrintChecksAfterPrint"},
    {"TFrmCheckSetup", "RptCheckTest", "Check Test Setup", "Check Test Status", "Check Test Preview",
     "Check Test Report", smMemory, poPortrait, "RptBeforePrint", true, false, Sys, ""},
    {"TFrmCheckSetup", "RptPrinterGrid", "Printer Grid Options", "Printer Grid Status", "Printer Grid Preview",
     "Printer Grid", smMemory, poPortrait, "RptBeforePrint", true, false, Sys, ""},
    {"TFrmPayCheckGen", "RptCheckTest", "Check Test Setup", "Check Test Status", "Check Test Preview",
     "Check Test Report", smMemory, poPortrait, "RptCheckTestBeforePrint", true, false, "RptCheckTestOverridePreview",
     ""},
    {"TFrmMain", "RptEmpLabels", "Employee Labels Setup", "Employee Labels Status",
     "Employee Labels Preview (Avery 5160)", "Employee Labels", smFile, poPortrait, "RptEmpLabelsBeforePrint", false,
     true, Sys, "RptEmpLabelsAfterPrint"},
    {"TFrm941", "Rpt941", "Form 941 Setup", "Form 941 Status", "Form 941 Preview", "Form 941", smMemory, poPortrait,
     "Rpt941BeforePrint", true, false, "Rpt941OverridePreview", ""},
    {"TFrmScheduleB", "RptScheduleB", "Schedule B (Form 941) Setup", "Schedule B (Form 941) Status",
     "Schedule B (Form 941) Preview", "Schedule B (Form 941)", smMemory, poPortrait, "RptScheduleBBeforePrint", true,
     false, "RptScheduleBOverridePreview", ""},
    {"TFrm944", "Rpt944", "Form 944 Setup", "Form 944 Status", "Form 944 Preview", "Form 944", smMemory, poPortrait,
     "Rpt944BeforePrint", true, false, "Rpt944OverridePreview", ""},
    {"TFrm940", "Rpt940", "Form 940 Setup", "Form 940 Status", "Form 940 Preview", "Form 940", smMemory, poPortrait,
     "Rpt940BeforePrint", true, false, "Rpt940OverridePreview", ""},
    {"TFrmW2", "RptW2", "Employee Form W-2 Setup", "Employee Form W-2 Status", "Employee Form W-2 Preview",
     "Form W-2", smFile, poPortrait, "RptW2BeforePrint", true, false, Sys, "", true, true, 615, 450, wsMaximized, 120},
    {"TFrmW2", "RptW2D1", "Employee Form W-2 Setup", "Employee Form W-2 Status", "Employee Form W-2 Preview",
     "Form W-2", smFile, poPortrait, "RptW2BeforePrint", true, false, Sys, "", true, true, 615, 450, wsMaximized, 120},
    {"TFrmW2", "RptSSAW2", "SSA Form W-2 Setup", "SSA Form W-2 Status", "SSA Form W-2 Preview", "SSA Form W-2",
     smFile, poPortrait, "RptW2BeforePrint", true, false, Sys, "", true, true, 615, 450, wsMaximized, 120},
    {"TFrmW3", "RptW3", "Form W-3 Setup", "Form W-3 Status", "Form W-3 Preview", "Form W-3", smMemory, poPortrait,
     "RptW3BeforePrint", true, false, "RptW3OverridePreview", ""},
    {"TFrm1094C", "Rpt1094C", "Form 1094-C Setup", "Form 1094-C Status", "Form 1094-C Preview", "Form 1094-C",
     smFile, poPortrait, "Rpt1094CBeforePrint", false, false, "Rpt1094COverridePreview", ""},
    {"TFrm1095C", "Rpt1095C", "Form 1095-C Setup", "Form 1095-C Status", "Form 1095-C Preview", "Form 1095-C",
     smFile, poLandScape, "Rpt1095CBeforePrint", false, false, "Rpt1095COverridePreview", ""},
    {"TFrm1095C", "Rpt1095CInst", "Form 1095-C Instructions Setup", "Form 1095-C Instructions Status",
     "Form 1095-C Instructions Preview", "Form 1095-C Instructions", smFile, poLandScape, "Rpt1095CBeforePrint", false,
     false, "Rpt1095COverridePreview", ""},
    {"TFrmNJUIDIRA", "RptNUUIDIRA", "New Jersey State UI/DI Rate Change Utility Report Output Options",
     "New Jersey State UI/DI Rate Change Utility Report Status",
     "New Jersey State UI/DI Rate Change Utility Report Preview", "New Jersey State UI/DI Rate Change Utility Report",
     smFile, poPortrait, "RptNUUIDIRABeforePrint", true, false, "RptNUUIDIRAOverridePreview", ""},
    {"TFrmNJUDI", "RptNJUDI", "NJ Employer's Quarterly Report Output Options", "NJ Employer's Quarterly Report Status",
     "NJ Employer's Quarterly Report Preview", "NJ Employer's Quarterly Report", smFile, poPortrait,
     "RptNJUDIBeforePrint", true, false, "RptNJUDIOverridePreview", ""},
    {"TFrmNJW3", "RptNJW3", "NJ Form NJ-W-3 Output Options", "NJ Form NJ-W-3 Status", "NJ Form NJ-W-3 Preview",
     "NJ Form NJ-W-3", smMemory, poPortrait, "RptNJW3BeforePrint", true, false, "RptNJW3OverridePreview", ""},
}};

} // namespace

// The form is part of the key because a component name alone is not unique: RptCheckTest belongs
// to both TFrmCheckSetup and TFrmPayCheckGen, giving "TFrmCheckSetup.RptCheckTest" and
// "TFrmPayCheckGen.RptCheckTest". The string is built anew on each call.
QString ReportFormRow::Name() const { return QString::fromLatin1(Form) + '.' + QString::fromLatin1(Component); }

// The span views the table itself, so it stays valid for the whole run and the caller frees
// nothing.
std::span<const ReportFormRow> ReportFormRows() { return Rows; }

// Compares the full name, case included, row by row and returns the first match, so a second row
// with the same form and component would never be reached. The reference points into the constant
// table and may be kept.
const ReportFormRow& FindReportForm(const QString& name) {
  for (const ReportFormRow& row : Rows)
    if (row.Name() == name) return row;
  // A name without its form, such as "RptW3", matches no row and ends here too. Throwing leaves no
  // default row to fall back on, so a misspelt name cannot quietly take another report's settings.
  throw std::invalid_argument("No report component is named " + name.toStdString());
}

// Sets the component up from its row and can be called again for the same component, since each
// setting is assigned afresh. The handler it installs acts only when printing starts, so the
// orientation set here may still change then.
void ConfigureReportComponent(TRvSystem& component, const QString& name) {
  // Looked up before anything is assigned, so an unknown name throws and leaves the component as
  // it was.
  const ReportFormRow& row = FindReportForm(name);
  // The table's texts are read as Latin-1; a character beyond ASCII saved in the source as UTF-8
  // would come out as two or more wrong ones.
  component.TitleSetup = QString::fromLatin1(row.TitleSetup);
  component.TitleStatus = QString::fromLatin1(row.TitleStatus);
  component.TitlePreview = QString::fromLatin1(row.TitlePreview);
  component.SystemPrinter.Title = QString::fromLatin1(row.PrinterTitle);
  // This is the row's starting orientation. The stored printer setup loaded before printing may
  // replace it, unless the row asks for its own to be set again.
  component.SystemPrinter.Orientation = row.Orientation;
  component.SystemPrinter.ScaleX = 100;
  component.SystemPrinter.ScaleY = 100;
  // The report code gives its positions in inches, such as 4.25 for the centre of a letter page,
  // and a factor of 1 keeps them so.
  component.SystemPrinter.SetUnitsFactor(1.0);
  component.SystemPrinter.StatusFormat = QStringLiteral("Printing page %p");

  // Worded differently from the printer's status, so the user can tell pages being generated from
  // pages being printed.
  component.SystemFiler.StatusFormat = QStringLiteral("Generating page %p");
  // The mode and the file name below must agree: a memory report such as
  // TFrmTaxLiability.RptTaxLiability gets an empty name, while a file report such as
  // TFrmReports.RptState gets the shared snapshot file.
  component.SystemFiler.StreamMode = row.Snapshot;
  // Every file-mode report writes the program's one snapshot file, which the main window
  // removes at close; before the main window has set its name, the engine places the bare
  // name in this running copy's own folder.
  component.SystemFiler.FileName =
      row.Snapshot != smFile ? QString() : ReportFileName.isEmpty() ? QStringLiteral("QUILLEX.RPT") : ReportFileName;

  // Starts from the full set of choices and then takes some away. The exclusions must follow this
  // assignment, which would otherwise put them back; it also clears what an earlier configuration
  // had excluded.
  component.SystemSetups = {ssAllowSetup,       ssAllowCopies,      ssAllowCollate,
                            ssAllowDuplex,      ssAllowDestPreview, ssAllowDestPrinter,
                            ssAllowDestFile,    ssAllowPrinterSetup, ssAllowPreviewSetup};
  if (!row.AllowSetup) component.SystemSetups.Exclude(ssAllowSetup);
  // Both destinations go together, which leaves preview as the only one offered; it is also the
  // default destination set below, so the default remains a permitted choice.
  if (!row.AllowPrinterAndFile) {
    component.SystemSetups.Exclude(ssAllowDestPrinter);
    component.SystemSetups.Exclude(ssAllowDestFile);
  }
  // These options are the same for every report. Printing and saving from the preview stay enabled
  // even where the setup choices above leave out the printer and file destinations.
  component.SystemOptions = {soShowStatus, soAllowPrintFromPreview, soAllowSaveFromPreview, soPreviewModal};
  component.DefaultDest = rdPreview;

  // Size and state are set together: a window that opens maximized, as those of the W-2 reports
  // do, uses the width and height only once it is restored.
  component.SystemPreview.FormWidth = row.PreviewWidth;
  component.SystemPreview.FormHeight = row.PreviewHeight;
  component.SystemPreview.FormState = row.PreviewState;
  component.SystemPreview.MarginPercent = row.MarginPercent;
  component.SystemPreview.SetZoomFactor(row.ZoomFactor);
  component.SystemPreview.SetShadowDepth(5);

  // Every component gets this one routine, whichever preview routine its row names.
  component.OverridePreview = ReportPreviewOverride;
  // Only whether the name is empty counts here; any name leads to the same ReportBeforePrint.
  // TFrmMain.RptSavedReports has an empty one, so it prints without loading the printer setup. The
  // handler keeps references to the row, which is permanent, and to the component, so it must not
  // be called once that component is gone. Assigning null in the other case removes a handler set
  // earlier.
  if (*row.BeforePrint)
    component.OnBeforePrint = [&row, &component](TComponent* sender) { ReportBeforePrint(row, component, sender); };
  else
    component.OnBeforePrint = nullptr;
}

// The row's two flags give three cases in the table. TFrmReports.RptToDate applies the stored
// orientation, TFrmReports.RptToDateJ does not and sets its own landscape again, and
// TFrmReconcileRpt.RptReconcile does neither.
void ReportBeforePrint(const ReportFormRow& row, TRvSystem& component, TComponent* sender) {
  TFrmPrinterSetup::SetPrinterSetup(sender, row.ApplyStoredOrientation);
  // Must come after the setup is loaded, so that the row's orientation has the last word. Done
  // first, it could be overwritten by the loading.
  if (row.ForceOrientation) component.SystemPrinter.Orientation = row.Orientation;
}

} // namespace qx
