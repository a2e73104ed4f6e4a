#include "core/PayWebUpdate.h"

#include "common/ToolBox.h"
#include "core/MsgWin.h"
#include "core/PayGlobals.h"
#include "core/PayUtil.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QScopeGuard>


namespace qx {
namespace {

// Runs a download under the hourglass and the wait window, both gone again however it ends.
template <class Step> auto WhileWaiting(const QString& text, Step step) {
  Screen.SetCursor(TCursor::crHourGlass);
  ShowWaitMessage(AppTitle, text);
  const auto done = qScopeGuard([] {
    Screen.SetCursor(TCursor::crDefault);
    CloseWaitMessage();
  });
  return step();
}

} // namespace

bool MnuWebUpdateClick() {
  if (!IsInternetConnected() &&
      ShowAppMessage("An internet connection was not detected. Proceed anyway?", AppTitle,
                     MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return false;
  if (!WhileWaiting("Checking for Update... Please Wait", IsUpdateAvailable)) {
    ShowAppMessage("Your current version is up-to-date.", AppTitle, MB_ICONINFORMATION);
    return true;
  }
  if (ShowAppMessage("There is an update available.~Would you like to download and install it?", AppTitle,
                     MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return false;
  WhileWaiting("Downloading Update... Please Wait", DownloadUpdate);
  ShowAppMessage("The program must shut down in order to install the update.", AppTitle, MB_OK);
  OpenDocument(ProgramFolder + UpdateProgramName);
  if (Application->MainForm) Application->MainForm->Close();
  return false;
}

} // namespace qx
