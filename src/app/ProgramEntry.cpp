#include "app/ProgramEntry.h"

#include "app/PayMain.h"
#include "core/PayClose.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "forms/FormCommands.h"
#include "platform/sys/Folders.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Theme.h"
#include "report/export/PreviewExport.h"
#include "report/script/RvLEModule.h"
#include "reports/PayrollReports.h"
#include "setup/SetupCommands.h"

namespace qx {

bool ScreenTooSmall(int width, int height) { return width < MinScreenWidth && height < MinScreenHeight; }

void RegisterProgramCommands() {
  RegisterSetupWindows();
  RegisterFormWindows();
  RegisterPayCycleCommands();
  RegisterPayrollReports();
  RegisterPreviewExports();
}

int RunProgram(TApplication& app) {
  if (ScreenTooSmall(Screen.Width(), Screen.Height())) {
    ShowMessage("Unable to run Quillex!\r\n\r\nThis program will not run under screen\r\nresolutions of less than 1280 X 800.");
    return 0;
  }
  app.Initialize();
  // The checks' MICR line is set in the font "MICR" that the program ships beside itself.
  // Without it the line falls back to another face, which the preview shows.
  if (QString refusal; !app.AddProgramFont(ProgramFolderPath(), "MICR.ttf", refusal))
    qWarning("Quillex: %s", refusal.isEmpty() ? "the font MICR.ttf is missing beside the program" : qPrintable(refusal));
  ApplyWindowTheme("Cyan Dusk");
  app.Title = AppTitle;
  app.HelpFile = HelpFileName;
  RegisterProgramCommands();
  // Report scripts: the runtime and its bindings, before any report project is opened.
  InstallScriptRuntime();
  app.CreateForm<TFrmMain>();
  FrmDataModule = new TFrmDataModule(&app);
  app.Run();
  return 0;
}

} // namespace qx
