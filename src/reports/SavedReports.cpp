/*
 * The click handler builds the component on the stack, gives it its table row's settings and binds
 * the page's drawing procedure before Execute, because ConfigureReportComponent leaves OnPrint to
 * the caller and the component dies on return.
 */
#include "reports/SavedReports.h"

#include "reports/ReportForms.h"

#include "platform/ui/Application.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"

namespace qx {

void RptSavedReportsPrint(TComponent* sender) {
  TBaseReport& r = *static_cast<TBaseReport*>(sender);
  r.SetFont(QStringLiteral("Arial"), 16);
  r.SetBold(true);
  r.GotoXY(0.5, 3);
  r.PrintCenter(QStringLiteral("Click on the file folder icon to load a saved report."), 4.25);
}

void MnuSavedReportsClick(TComponent*) {
  TRvSystem report(Application);
  ConfigureReportComponent(report, QStringLiteral("TFrmMain.RptSavedReports"));
  report.OnPrint = RptSavedReportsPrint;
  report.Execute();
}

} // namespace qx
