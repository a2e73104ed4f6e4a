#include "core/PayWebUpdate.h"

#include "common/ToolBox.h"
#include "core/MsgWin.h"
#include "core/PayGlobals.h"
#include "core/PayUtil.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QFile>
#include <QScopeGuard>

#include <sys/stat.h>
#include <utility>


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

// The update files that this run's web updates made, as they made them: the last of each.
WebUpdate& MadeThisRun() {
  static WebUpdate made;
  return made;
}

// Hands the program file of update to the desktop, where it is still the file that update
// downloaded and checked; raises EDownloadException naming what is there otherwise.
void OpenUpdate(const WebUpdate& update) {
  const QString path = ProgramFolder + UpdateProgramName;
  const std::optional<FileIdentity> now = FileIdentityAt(path);
  if (!update.Program || !now || !update.Program->Matches(*now)) {
    struct stat st {};
    const bool there = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    throw EDownloadException("The downloaded update " + path +
                             (there ? " was replaced by a file of " + UserName(st.st_uid) : QStringLiteral(" is gone")) +
                             " after it was checked, so it was not started.");
  }
  OpenDocument(path);
}

} // namespace

bool MnuWebUpdateClick() {
  if (!IsInternetConnected() &&
      ShowAppMessage("An internet connection was not detected. Proceed anyway?", AppTitle,
                     MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return false;
  WebUpdate update;
  // Kept however the command ends: a download that failed has removed its file already.
  const auto kept = qScopeGuard([&update] {
    WebUpdate& made = MadeThisRun();
    if (update.VersionFile) made.VersionFile = update.VersionFile;
    if (update.Program) made.Program = update.Program;
  });
  if (!WhileWaiting("Checking for Update... Please Wait", [&update] { return IsUpdateAvailable(update); })) {
    ShowAppMessage("Your current version is up-to-date.", AppTitle, MB_ICONINFORMATION);
    return true;
  }
  if (ShowAppMessage(TildeToLineBreak("There is an update available.~Would you like to download and install it?"),
                     AppTitle, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return false;
  WhileWaiting("Downloading Update... Please Wait", [&update] { return DownloadUpdate(update); });
  ShowAppMessage("The program must shut down in order to install the update.", AppTitle, MB_OK);
  OpenUpdate(update);
  if (Application->MainForm) Application->MainForm->Close();
  return false;
}

void RemoveWebUpdateFiles() {
  if (ProgramFolder.isEmpty()) return;
  const WebUpdate& made = MadeThisRun();
  for (const auto& [name, identity] :
       {std::pair{UpdateVersionFileName, made.VersionFile}, std::pair{UpdateProgramName, made.Program}})
    static_cast<void>(RemoveIfStill(ProgramFolder + name, identity)); // best effort at shutdown
}

} // namespace qx
