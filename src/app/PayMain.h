#pragma once
// The main window: start-up when it is first shown, shutdown when it closes, its caption
// and status line, and the menus and task area it holds.

#include "platform/ui/Form.h"

#include <vector>

namespace qx {

class TLabel;
class TMainMenu;
class TMenuItem;
class TPanel;
class TScrollBox;

class TFrmMain : public TForm {
public:
  explicit TFrmMain(TComponent* owner);

  TMainMenu* MainMenu;
  TMenuItem* MnuFile;
  TMenuItem* MnuRecentClients;
  TMenuItem* MnuMRUSeparator;
  TMenuItem* MnuExit;
  TPanel* ToolBar;
  TPanel* MessagePanel;
  TScrollBox* ScrollBox;
  TPanel* CurFilePanel;

  void UpdateFormCaption();
  // Enables the menu items that need an open client file and shows the task area
  // instead of the no-client message while one is open.
  void EnableMenuItems(bool enable);
  void MnuExitClick();

private:
  void FormCreate();
  void FormShow();
  void FormClose();
  bool FormCanResize(int& newWidth, int& newHeight);
  void BuildMenu();
  void BuildMessagePanel();
  void ReadStartupSettings();
  void OpenCommandLineFile();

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
