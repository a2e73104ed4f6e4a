#include "report/engine/composer/Rprinter.h"

#include "platform/ui/Dialogs.h"

#include <exception>

namespace qx {

TReportPrinter::TReportPrinter(TComponent* owner) : TCanvasReport(owner) {}

void TReportPrinter::Start() {
  if (NoPrinters()) {
    MessageBox(Trans(QStringLiteral("No printers are defined, aborting print job.")), QString(), MB_OK | MB_ICONSTOP);
    // The run ends here: no drawing procedure runs against a job that never began.
    throw EReportAbort();
  }
  CheckNotPrinting();
  ReportDateTime = QDateTime::currentDateTime();
  FAborted = false;
  FCurrentPage = 0;
  DoBeforePrint();
  TRPBaseDevice& device = Device();
  device.SetTitle(Title);
  device.BeginDocSelect();
  HookCanvasFont();
  ResetPrinter();
  FPrinting = true;
  CreateLineLists();
  PushTabs();
  Reset();
  PopTabs();
  FCurrentPage = 1;
  FPageInvalid = !(PageSelected(1) && !FAborted);
  device.NewPageSelect(!FPageInvalid);
  UpdateStatus();
  if (!FAborted) FireReportEvents(reBeginPage);
  if (!FAborted) DoNewPage();
  if (!FAborted) DoPrintHeader();
}

void TReportPrinter::NewPage() {
  DoPrintFooter();
  FireReportEvents(reEndPage);
  TCanvasReport::NewPage();
  FireReportEvents(reBeginPage);
  DoNewPage();
  if (Columns() > 1) DoNewColumn();
  DoPrintHeader();
}

void TReportPrinter::Finish() {
  std::exception_ptr failure;
  try {
    if (!FAborted) {
      DoPrintFooter();
      if (!FAborted) FireReportEvents(reEndPage);
    }
  } catch (const EReportAbort&) {
  } catch (...) {
    failure = std::current_exception();
  }
  UnhookCanvasFont();
  EndRunCleanup();
  try {
    // A run whose drawing failed is abandoned like an aborted one: its pages are not
    // printed as if they were the whole report.
    TRPBaseDevice& device = Device();
    if (device.Printing()) {
      if (FAborted || FRunFailed || failure) device.Abort();
      else device.EndDoc();
    }
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  FPrinting = false;
  try {
    DoAfterPrint();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

} // namespace qx
