#pragma once
// The main window: start-up when it is first shown, shutdown when it closes, its caption
// and status line, and the menus and task area it holds.

#include "platform/ui/Form.h"

#include <QString>

#include <exception>
#include <functional>
#include <vector>

namespace qx {

class TLabel;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TScrollBox;

class TFrmMain : public TForm {
public:
  explicit TFrmMain(TComponent* owner);

  TMainMenu* MainMenu;
  TMenuItem* MnuFile;
  TMenuItem* MnuOpen;
  TMenuItem* MnuNew;
  TMenuItem* MnuSaveAs;
  TMenuItem* MnuBackup;
  TMenuItem* MnuRestore;
  TMenuItem* MnuClose;
  TMenuItem* MnuRecentClients;
  TMenuItem* MnuMRUSeparator;
  TMenuItem* MnuExit;
  TPanel* ToolBar;
  TPanel* MessagePanel;
  TScrollBox* ScrollBox;
  TPanel* CurFilePanel;
  TOpenDialog* OpenFileDialog;
  TSaveDialog* SaveFileDialog;

  void UpdateFormCaption();
  // Enables the menu items that need an open client file and shows the task area
  // instead of the no-client message while one is open.
  void EnableMenuItems(bool enable);
  void MnuExitClick();

  // The client file commands.
  void MnuOpenClick();
  void MnuNewClick();
  void MnuSaveAsClick();
  void MnuBackupClick();
  void MnuRestoreClick();
  void MnuCloseClick();
  void OpenMRUFileClick(int index);
  void LoadTemplate();

private:
  void FormCreate();
  void FormShow();
  void FormClose();
  bool FormCanResize(int& newWidth, int& newHeight);
  void BuildMenu();
  void BuildMessagePanel();
  void ReadStartupSettings();
  void OpenCommandLineFile();
  void BuildFileMenu();
  // Reopens the client after the program's own copies, without the password prompt.
  void ReopenQuietly();
  // Closes the client and runs copy under the wait window; a copy error is kept for
  // ReopenAfterCopy, which reopens the client and then raises it. True when copy succeeded.
  // The commands copy a client's two files as a pair that replaces both targets or
  // neither, so a failure never leaves a client (or a backup) of mismatched halves.
  bool CopyClosedClient(const QString& waitText, const std::function<void()>& copy);
  void ReopenAfterCopy();
  std::exception_ptr PendingCopyError;
  void RestoreWorkingFolder();

  // What start-up managed to read, so that shutdown writes back only real settings and
  // never overwrites stored ones with the empty values of a start-up that failed early.
  struct StartupProgress {
    bool TaxPaymentsRead = false;
    bool RecentFilesRead = false;
    bool ScalingRead = false;
  } Progress;
  bool ShownOnce = false;
  std::vector<TMenuItem*> FileDependentItems;
};

extern TFrmMain* FrmMain;

} // namespace qx
