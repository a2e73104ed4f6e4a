#pragma once
// The report-run components of the payroll reports, checks and tax forms: their titles,
// where each keeps its snapshot, its orientation and the settings it departs in, and how
// its before-print handler treats the stored printer setup. A report form creates its
// component and calls ConfigureReportComponent with the component's name; the form then
// binds its own drawing procedure (OnPrint) and starts the run with Execute.

#include "report/engine/windows/RpSystem.h"

#include <QString>

#include <span>

namespace qx {

struct ReportFormRow {
  const char* Form;       // "TFrmMain"
  const char* Component;  // "RptCurPayroll"
  const char* TitleSetup;
  const char* TitleStatus;
  const char* TitlePreview;
  const char* PrinterTitle;  // SystemPrinter.Title, the job title
  TStreamMode Snapshot;      // smFile (the one snapshot file) or smMemory
  TOrientation Orientation;
  // The before-print handler; empty: the component has none.
  const char* BeforePrint;
  // Whether the handler applies the stored orientation (SetPrinterSetup's SetPO).
  bool ApplyStoredOrientation;
  // After the printer setup the handler sets the component's own orientation again.
  bool ForceOrientation;
  const char* OverridePreview;
  const char* AfterPrint;  // empty: none
  // Departures from the shared settings.
  bool AllowSetup = true;            // without it the run goes straight to the preview
  bool AllowPrinterAndFile = true;   // the destinations printer and file
  int PreviewWidth = 615;
  int PreviewHeight = 450;
  TWindowState PreviewState = TWindowState::wsMaximized;
  double ZoomFactor = 100;
  double MarginPercent = 2.5;

  // "Form.Component", the name ConfigureReportComponent takes.
  QString Name() const;
};

// All 35 components, in the order of the reports they run.
std::span<const ReportFormRow> ReportFormRows();
// The row of "Form.Component"; std::invalid_argument for a name that is not in the table.
const ReportFormRow& FindReportForm(const QString& name);

// Gives the component the settings of its row and the settings all of them share: the
// titles, the snapshot (the program's one snapshot file, ReportFileName, or memory), the
// orientation, the setups offered, the preview window (ReportPreviewOverride, its size,
// state, zoom, margin and a shadow of 5), the options 60 and the destination preview. The
// row's before-print handler is bound as OnBeforePrint; OnPrint is left to the form.
void ConfigureReportComponent(TRvSystem& component, const QString& name);

// The before-print family: applies the stored printer setup to the run's composer
// (sender), the stored orientation only where the row says, and then, where the row says,
// sets the component's own orientation again.
void ReportBeforePrint(const ReportFormRow& row, TRvSystem& component, TComponent* sender);

} // namespace qx
