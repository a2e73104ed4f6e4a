/*
 * Decides whether a shell prints at once or first has to start something that calls it back. A
 * report passed in takes precedence over the engine, which may be a run or a composer. When
 * printing can start, the report is stored and true is returned; otherwise a handler is installed,
 * the run is executed, and the handler enters Execute again.
 */
#include "report/project/RpShell.h"

#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"

namespace qx {

TBaseShell::TBaseShell(TComponent* owner) : TRPBaseComponent(owner) {}

TBaseShell::~TBaseShell() = default;

void TBaseShell::SetEngine(TRpComponent* value) {
  // The old engine is released first, so its destruction no longer concerns this shell.
  if (FEngine) RemoveFreeNotification(FEngine);
  FEngine = value;
  if (FEngine) FreeNotification(FEngine);
}

void TBaseShell::ComponentFreed(TRpComponent* component) {
  if (component == FEngine) FEngine = nullptr;
}

void TBaseShell::ShellPrintHandler(TComponent* sender) { Execute(dynamic_cast<TBaseReport*>(sender)); }

bool TBaseShell::PrintOn(TBaseReport& report) {
  if (report.Printing()) {
    FReportPrinter = &report;
    return true;
  }
  // Has to be in place before the report runs, since it leads back into the shell.
  report.OnPrint = [this](TComponent* sender) { ShellPrintHandler(sender); };
  report.Execute();
  return false;
}

bool TBaseShell::RunEngine(TBaseReport* report) {
  if (report) return PrintOn(*report);
  if (!FEngine) RaiseReportError(Trans(QStringLiteral("No reporting engine provided for report shell.")));
  if (auto* run = dynamic_cast<TRvSystem*>(FEngine)) {
    if (run->BaseReport()) {
      FReportPrinter = run->BaseReport();
      return true;
    }
    run->OnPrint = [this](TComponent* sender) { ShellPrintHandler(sender); };
    run->Execute();
    return false;
  }
  auto* composer = dynamic_cast<TBaseReport*>(FEngine);
  if (!composer) RaiseReportError(Trans(QStringLiteral("No reporting engine provided for report shell.")));
  return PrintOn(*composer);
}

} // namespace qx
