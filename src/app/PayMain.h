#pragma once
// The main window: start-up when it is first shown, shutdown when it closes, its caption
// and status line, and the menus and task area it holds.

#include "platform/ui/Form.h"

#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <vector>

namespace qx {

class TLabel;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TScrollBox;
class TSpeedButton;
struct EmployeeCounts;
namespace detail {
struct MenuRow;
}

class TFrmMain : public TForm {
public:
  explicit TFrmMain(TComponent* owner);
  ~TFrmMain() override;

  TMainMenu* MainMenu;
  // File
  TMenuItem* MnuFile;
  TMenuItem* MnuOpen;
  TMenuItem* MnuNew;
  TMenuItem* MnuSaveAs;
  TMenuItem* MnuBackup;
  TMenuItem* MnuRestore;
  TMenuItem* MnuClose;
  TMenuItem* MnuCompany;
  TMenuItem* MnuFederal;
  TMenuItem* MnuState;
  TMenuItem* MnuCity;
  TMenuItem* MnuEmployees;
  TMenuItem* MnuPreparer;
  TMenuItem* MnuCloseMonth;
  TMenuItem* MnuCloseQuarter;
  TMenuItem* MnuPrintSetup;
  TMenuItem* MnuPrint;
  TMenuItem* MnuRecentClients;
  TMenuItem* MnuMRUSeparator;
  TMenuItem* MnuExit;
  // File > Print
  TMenuItem* MnuEmpoyeeRoster;
  TMenuItem* MnuMTDRpt;
  TMenuItem* MnuMTDRptJ;
  TMenuItem* MnuQTDRpt;
  TMenuItem* MnuQTDRptJ;
  TMenuItem* MnuYTDRpt;
  TMenuItem* MnuYTDRptJ;
  TMenuItem* MnuCustPerPayRpt;
  TMenuItem* MnuPriorPayDatesRpt;
  TMenuItem* MnuIndEmpPayRpt;
  TMenuItem* MnuStateReport;
  TMenuItem* MnuReconcileRpt;
  TMenuItem* MnuMTDDeptRpt;
  TMenuItem* MnuQTDDeptRpt;
  TMenuItem* MnuYTDDeptRpt;
  // Processing
  TMenuItem* MnuProcessing;
  TMenuItem* MnuExpress;
  TMenuItem* MnuPayPeriod;
  TMenuItem* MnuAutomatic;
  TMenuItem* MnuCancel;
  TMenuItem* MnuManualEntry;
  TMenuItem* MnuReports;
  TMenuItem* MnuStandard;
  TMenuItem* MnuJournal;
  TMenuItem* MnuDepartmental;
  TMenuItem* MnuChecks;
  TMenuItem* MnuPosting;
  TMenuItem* MnuFederalAndStateTaxLiabilities;
  TMenuItem* MnuElectronicTaxPayments;
  TMenuItem* MnuURLFederal;
  TMenuItem* MnuURLState;
  TMenuItem* MnuURLSetup;
  TMenuItem* MnuPriorPayrollPeriods;
  // Tax Forms, Tools, Help
  TMenuItem* MnuTaxForms;
  TMenuItem* MnuNJUDI;
  TMenuItem* MnuNJW3;
  TMenuItem* MnuSSAForms;
  TMenuItem* MnuTools;
  TMenuItem* MnuCheckGenerator;
  TMenuItem* MnuRecurring;
  TMenuItem* MnuTransfer;
  TMenuItem* MnuPassword;
  TMenuItem* MnuHelp;

  TPanel* ToolBar;
  TSpeedButton* BtnOpen;
  TSpeedButton* BtnNew;
  TSpeedButton* BtnSaveAs;
  TSpeedButton* BtnBackup;
  TSpeedButton* BtnRestore;
  TSpeedButton* BtnExpress;
  TSpeedButton* BtnPayPeriod;
  TSpeedButton* BtnAutomatic;
  TSpeedButton* BtnManual;
  TSpeedButton* BtnReports;
  TSpeedButton* BtnChecks;
  TSpeedButton* BtnPost;
  TSpeedButton* BtnHelp;
  TPanel* MessagePanel;
  TScrollBox* ScrollBox;
  // The task links of ScrollBox, each with its tag.
  std::vector<TLabel*> TaskLinks;
  TPanel* CurFilePanel;
  TOpenDialog* OpenFileDialog;
  TSaveDialog* SaveFileDialog;

  void UpdateFormCaption();
  // Enables the menu items that need an open client file and shows the task area
  // instead of the no-client message while one is open.
  void EnableMenuItems(bool enable);
  // The pay-cycle items from the open client's data; ends with SetupPrintMenuItems.
  void SetupProcessingMenu();
  // The report items from the open client's data.
  void SetupPrintMenuItems();
  // Run as the Tax Forms and the Electronic Tax Payments menus open.
  void MnuTaxFormsClick(TComponent* sender = nullptr);
  void MnuElectronicTaxPaymentsClick(TComponent* sender = nullptr);
  void MnuExitClick(TComponent* sender = nullptr);

  // Commands with steps of their own around the window they open.
  void MnuCompanyClick(TComponent* sender = nullptr);
  void MnuEmployeesClick(TComponent* sender = nullptr);
  void MnuTransferClick(TComponent* sender = nullptr);
  void MnuAutomaticClick(TComponent* sender = nullptr);
  void MnuCancelClick(TComponent* sender = nullptr);
  void MnuURLFederalClick(TComponent* sender = nullptr);
  void MnuURLStateClick(TComponent* sender = nullptr);
  void MnuTechnicalSupportClick(TComponent* sender = nullptr);

  // The task links.
  void LabelClick(TComponent* sender);
  void LabelMouseEnter(TComponent* sender);
  void LabelMouseLeave(TComponent* sender);

  // The client file commands.
  void MnuOpenClick(TComponent* sender = nullptr);
  void MnuNewClick(TComponent* sender = nullptr);
  void MnuSaveAsClick(TComponent* sender = nullptr);
  void MnuBackupClick(TComponent* sender = nullptr);
  void MnuRestoreClick(TComponent* sender = nullptr);
  void MnuCloseClick(TComponent* sender = nullptr);
  void OpenMRUFileClick(int index);
  void LoadTemplate();

private:
  void FormCreate();
  void FormShow();
  void FormClose();
  bool FormCanResize(int& newWidth, int& newHeight);
  void BuildMenu();
  void BuildToolBar();
  void BuildTaskLinks();
  void BuildMessagePanel();
  void ReadStartupSettings();
  void OpenCommandLineFile();
  void BuildDialogs();
  // Runs the command of a menu row, as its item, speed button or task link does.
  void RunMenuCommand(const detail::MenuRow& row, TComponent* sender);
  // A row whose window or command nobody registered cannot run.
  static bool CanRun(const detail::MenuRow& row);
  // The menus after a pay-cycle command: recomputed, or all off when the client is closed.
  void RefreshAfterPayCycle();
  // Sets a rule's verdict for an item or button; it is on when the rule allows it and its
  // command can run.
  void SetRule(TComponent* control, bool allowed);
  bool RuleAllows(TComponent* control) const;
  void ApplyEnabled(TComponent* control);
  void SetupPrintMenuItems(const EmployeeCounts& counts);
  // The task link would run now.
  bool LinkRuns(const TLabel* link) const;
  // Open steps shared by Open and the recent clients: the company form for an incomplete
  // setup, then the caption and menus.
  void AfterClientOpened();
  void OpenWebAddress(const QString& address);
  // Reopens the client after the program's own copies, without the password prompt.
  void ReopenQuietly();
  // Closes the client and runs copy under the wait window; a copy error is kept for
  // ReopenAfterCopy, which reopens the client and then raises it. True when copy succeeded.
  // The commands copy a client's two files as a pair that replaces both targets or
  // neither, so a failure never leaves a client (or a backup) of mismatched halves.
  bool CopyClosedClient(const QString& waitText, const std::function<void()>& copy);
  void ReopenAfterCopy();
  void RaisePendingCopyError();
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
  // The menu row each item and speed button runs, and what the enabling rules last said.
  std::map<const TComponent*, const detail::MenuRow*> RowOf;
  std::map<const TComponent*, bool> RuleVerdict;
  struct LinkTarget {
    TMenuItem* Runs;
    TMenuItem* GatedBy; // null for an ungated link
  };
  std::map<const TLabel*, LinkTarget> LinkTargets;
};

extern TFrmMain* FrmMain;

} // namespace qx
