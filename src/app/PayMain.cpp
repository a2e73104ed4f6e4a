/*
 * Builds the main window and runs the program's start and end. The constructor makes the controls
 * and hooks the window's events; the first FormShow then prepares folders, settings, record sizes
 * and file names, and last opens a client named on the command line. FormClose closes the client
 * and writes the settings back. The two share global state: AppRegistry and SettingsRoot must be
 * set before a settings key is used, and the Progress flags record which settings were read, so
 * that just those are written. UpdateFormCaption derives the title and the bottom panel from
 * FileIsOpen and the client's globals.
 */
#include "app/PayMain.h"

#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayMRU.h"
#include "core/PayRecords.h"
#include "core/PayWebUpdate.h"
#include "core/RecordSet.h"
#include "platform/sys/ChosenFile.h"
#include "platform/sys/ClientFolder.h"
#include "platform/sys/Exception.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/renderers/ReportDataFile.h"
#include "report/engine/windows/RpSettings.h"
#include "report/project/RvProject.h"
#include "setup/PayFederal.h"
#include "setup/PayPreparer.h"
#include "setup/Welcome.h"

namespace qx {

// Set by the constructor and cleared by the destructor; code that may run after the window is gone
// tests it first.
TFrmMain* FrmMain = nullptr;

namespace {

// The address of the federal electronic tax-payment site, written on first run.
const QString DefaultFederalPaymentAddress = QStringLiteral("https://www.eftps.gov/eftps/");

constexpr int MainWidth = 650;
constexpr int MainHeight = 515;

// Opens key under the settings root, first creating it with its defaults when it does
// not exist yet.
void OpenKeyWithDefaults(TRegistry& reg, const QString& key, const std::function<void(TRegistry&)>& writeDefaults) {
  // Defaults are written only when the whole key is missing. A key that exists but lacks a value
  // is left as it is, which is why FormShow asks ValueExists for Display and ScalingPct.
  if (!reg.OpenKey(SettingsRoot + key, false)) {
    reg.OpenKey(SettingsRoot + key, true);
    writeDefaults(reg);
    reg.CloseKey();
  }
  // The key stays open on return; the caller reads its values and then calls CloseKey.
  reg.OpenKey(SettingsRoot + key, false);
}

// Needs AppRegistry and SettingsRoot, which FormShow sets, and closes the key again itself.
void WriteKey(const QString& key, const std::function<void(TRegistry&)>& write) {
  AppRegistry->OpenKey(SettingsRoot + key, true);
  write(*AppRegistry);
  AppRegistry->CloseKey();
}

} // namespace

TFrmMain::TFrmMain(TComponent* owner) : TForm(owner) {
  FrmMain = this;
  SetName("FrmMain");
  SetBorderStyle(TBorderStyle::bsSingle);
  Position = TPosition::poScreenCenter;
  WindowState = TWindowState::wsMaximized;
  HelpContext = 1;
  BuildMenu();
  SetClientSize(628, 450);
  BuildToolBar();

  CurFilePanel = new TPanel(this);
  CurFilePanel->SetName("CurFilePanel");
  CurFilePanel->SetParent(this);
  CurFilePanel->SetHeight(20);
  CurFilePanel->SetAlign(TAlign::alBottom);
  CurFilePanel->SetAlignment(TAlignment::taLeftJustify);
  CurFilePanel->SetBevelOuter(TBevelCut::bvLowered);

  BuildTaskLinks();
  BuildMessagePanel();
  BuildDialogs();
  EnableMenuItems(false);

  FormCreate();
  // The post confirmation, a window of a lower layer, offers this window's Backup command.
  RegisterCommand("MnuBackupClick", [main = TControlRef<TFrmMain>(this)](TComponent* sender) {
    // The command may be called after this window is destroyed, so it asks the reference for the
    // window each time and does nothing when it gets none.
    if (TFrmMain* window = main.Get()) window->MnuBackupClick(sender);
  });
  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
  OnCanResize = [this](TForm*, int& w, int& h) { return FormCanResize(w, h); };
}

TFrmMain::~TFrmMain() {
  // The test keeps the end of one window from clearing the pointer to another made after it.
  if (FrmMain == this) FrmMain = nullptr;
}

void TFrmMain::BuildDialogs() {
  OpenFileDialog = new TOpenDialog(this);
  OpenFileDialog->Title = "Open Quillex File";
  OpenFileDialog->Options = ofFileMustExist;
  // A client whose employee file a command that did not finish keeps aside is there to open.
  OpenFileDialog->IsThere = ClientIsThere;
  SaveFileDialog = new TSaveDialog(this);
  SaveFileDialog->Title = "Save Quillex File As";
}

void TFrmMain::BuildMessagePanel() {
  MessagePanel = new TPanel(this);
  MessagePanel->SetName("MessagePanel");
  MessagePanel->SetParent(this);
  MessagePanel->SetAlign(TAlign::alClient);
  MessagePanel->SetBevelOuter(TBevelCut::bvNone);
  // Top is the label's position in the panel and Points its font size.
  struct Line {
    const char* Text;
    int Top;
    int Points;
    bool Bold;
  };
  static constexpr Line Lines[] = {
      {"There is no client file open", 120, 14, true},
      {"To create a new client, select New from the File menu.", 180, 10, false},
      {"To open an existing client, select Open from the File menu.", 210, 10, false},
  };
  for (const Line& line : Lines) {
    auto* label = new TLabel(this);
    label->SetAutoSize(false);
    label->SetParent(MessagePanel);
    // The height follows the font: 14 points give 36 pixels, so the first label spans 120 to 156,
    // and 10 points give 28, so the second ends at 208, just above the third at 210. The width is
    // the client width set in the constructor.
    label->SetBounds(0, line.Top, 628, line.Points * 2 + 8);
    label->SetAlignment(TAlignment::taCenter);
    TFont font;
    font.Size = line.Points;
    font.Bold = line.Bold;
    label->SetFont(font);
    label->SetCaption(line.Text);
  }
}

void TFrmMain::FormCreate() {
  // Equal minimum and maximum fix the window's size, and FormCanResize refuses every change as
  // well.
  Constraints.MaxHeight = MainHeight;
  Constraints.MaxWidth = MainWidth;
  Constraints.MinHeight = MainHeight;
  Constraints.MinWidth = MainWidth;
  SetBounds(Left(), Top(), MainWidth, MainHeight);
}

bool TFrmMain::FormCanResize(int&, int&) { return false; }

void TFrmMain::FormShow() {
  if (ShownOnce) return;
  // Set before the work, so a setup that raises an exception halfway is not started again by a
  // later show.
  ShownOnce = true;

  AppRegistry = std::make_unique<TRegistry>();
  ProgramFolder = AddTrailingPathDelimiter(ProgramFolderPath());
  // A failure here ends the setup before any setting is read, so the Progress flags are not set
  // and FormClose does not write those settings.
  if (!SetWorkingFolder(ProgramFolder)) throw EInOutError("Unable to change to the folder " + ProgramFolder);

  const QString quillexFolder = DocumentsFolderPath() + "/Quillex/";
  CreateFolderIfMissing(quillexFolder);
  // Each folder is made after the one that contains it.
  CreateFolderIfMissing(quillexFolder + "2021");
  DataFolder = quillexFolder + "2021" + "/Data/";
  CreateFolderIfMissing(DataFolder);
  BackupFolder = BackupFolderOf(DataFolder);
  MakeCopiesFolderIfMissing(BackupFolder);
  QuarterlyFolder = QuarterlyFolderOf(DataFolder);
  MakeCopiesFolderIfMissing(QuarterlyFolder);

  // Key names are appended directly, hence the backslash at the end. The two hooks below read the
  // globals when they are called, so they follow later changes of the client and of AppRegistry.
  SettingsRoot = "Software\\Quillex\\2021\\";
  // The report library keeps its printer setup in the program's settings.
  SetReportSettingsHook([] { return TReportSettings{AppRegistry.get(), SettingsRoot}; });
  // What the reports write out is never wider than the client whose data they show.
  SetReportDataFileHook([] { return FileIsOpen ? ClientFileName : QString(); });

  TRegistry& reg = *AppRegistry;
  OpenKeyWithDefaults(reg, "Splash", [](TRegistry& r) { r.WriteBool("Display", true); });
  // A missing Display value counts as true, so the welcome window is shown.
  const bool showWelcome = !reg.ValueExists("Display") || reg.ReadBool("Display");
  reg.CloseKey();
  if (showWelcome) {
    auto* welcome = new TFrmWelcome(Application);
    welcome->Show();
    // Draws the window before BlockFor starts to wait.
    welcome->Repaint();
    BlockFor(1000);
    welcome->Close();
    delete welcome;
  }

  OpenKeyWithDefaults(reg, "TaxPayments", [](TRegistry& r) {
    r.WriteString("Federal", DefaultFederalPaymentAddress);
    r.WriteString("State", QString());
  });
  FederalPaymentAddress = reg.ReadString("Federal");
  StatePaymentAddress = reg.ReadString("State");
  reg.CloseKey();
  // From here on FormClose may write the addresses back. Without the flag, a start that failed
  // earlier would overwrite the stored ones with values never read.
  Progress.TaxPaymentsRead = true;

  EnableMenuItems(false);
  SetRule(MnuSSAForms, true);
  SetCaption("Quillex Version " + VersionText);
  CurFilePanel->SetCaption("No Client File Open");

  TFrmDataModule& dm = *FrmDataModule;
  // The caption and the status bar follow the client, whatever opens or closes it.
  dm.OnClientChange = [](TComponent*) {
    // The handler belongs to the data module and goes through the global, which is null once the
    // window is destroyed.
    if (FrmMain) FrmMain->UpdateFormCaption();
  };
  // Record lengths are the sizes of the structures in memory, so a changed structure changes the
  // length of its records. They are set before OpenCommandLineFile can open a client.
  dm.RSCompany->SetRecSize(int(sizeof(CompanyData)));
  dm.RSEmployee->SetRecSize(int(sizeof(EmployeeData)));
  dm.RSState->SetRecSize(int(sizeof(StateTaxData)));
  dm.RSCity->SetRecSize(int(sizeof(CityTaxData)));

  FederalFileName = ProgramFolder + "QUILLEX.FTT";
  StateFileName = ProgramFolder + "QUILLEX.ST";
  CityFileName = ProgramFolder + "QUILLEX.CIT";
  // The report runs keep their snapshot in this copy's own folder of the user's: the program
  // folder may be read-only, and every running copy shares it.
  ReportFileName = RunFilePath("QUILLEX.RPT");
  TemplateFileName = DataFolder + "KEM PAYROLL" + ".P21";
  dm.RSState->FileName = StateFileName;
  dm.RSCity->FileName = CityFileName;

  dm.DuzoProject->SetProjectFile(ProgramFolder + "TAXFORMS.ZUV");

  TFrmFederal::LoadFromFile();
  TFrmPreparer::LoadFromRegistry();

  RecentFileList.clear();
  // Either branch appends exactly RecentFileCount entries, so the list has its full length even
  // when nothing is stored.
  if (reg.OpenKey(SettingsRoot + "RecentFiles", false)) {
    for (int i = 0; i < RecentFileCount; ++i) RecentFileList.append(reg.ReadString(QString::number(i)));
    reg.CloseKey();
  } else {
    for (int i = 0; i < RecentFileCount; ++i) RecentFileList.append(QString());
  }
  Progress.RecentFilesRead = true;
  RefreshRecentFilesMenu();

  OpenKeyWithDefaults(reg, "Scaling", [](TRegistry& r) { r.WriteInteger("ScalingPct", 100); });
  ScalingPct = reg.ValueExists("ScalingPct") ? reg.ReadInteger("ScalingPct") : 100;
  reg.CloseKey();
  Progress.ScalingRead = true;

  // The cast gives both list elements one type; without it the type of the braced list could not
  // be deduced.
  for (TOpenDialog* dialog : {OpenFileDialog, static_cast<TOpenDialog*>(SaveFileDialog)}) {
    dialog->InitialDir = DataFolder;
    dialog->DefaultExt = "P21";
    dialog->Filter = "Quillex Files (*.P21)|*.P21";
  }

  RecIndexTabbed = true;
  FilingCopy = true;

  // Comes last because opening a client relies on the record sizes and file names set above.
  OpenCommandLineFile();
}

void TFrmMain::OpenCommandLineFile() {
  const QStringList& params = Application->Params;
  if (params.isEmpty()) return;
  // A path with blanks may arrive as several parameters, so they are joined with one blank between
  // them: "My" and "Client.P21" give "My Client.P21". The blank after the last one is cut off
  // again.
  QString joined;
  for (const QString& p : params) joined += p + " ";
  while (joined.endsWith(' ')) joined.chop(1);
  const ChosenFile chosen = JudgeChosenFile(joined, ChosenLink::Followed);
  ClientFileName = chosen.Path;
  // The extension is compared case-sensitively: "x.p21" is not opened.
  if (!ClientFileName.endsWith(".P21") || !ClientIsThere(ClientFileName)) return;
  FrmDataModule->OpenClientFile(ClientFileName, chosen.Judged);
  UpdateFormCaption();
  // Passes FileIsOpen rather than true, so the menu follows what the opening actually achieved.
  EnableMenuItems(FileIsOpen);
  SetupProcessingMenu();
}

void TFrmMain::FormClose() {
  if (FrmDataModule) FrmDataModule->RSEmployee->CloseRecSet();
  // An empty name means that FormShow did not get as far as setting it, so there is no snapshot to
  // delete. The file goes before its folder.
  if (!ReportFileName.isEmpty()) {
    DeleteFileIfExists(ReportFileName);
    RemoveRunFolder();
  }
  if (AppRegistry) {
    if (Progress.RecentFilesRead)
      WriteKey("RecentFiles", [](TRegistry& r) {
        // value gives an empty string beyond the end of the list, so all RecentFileCount entries
        // are written even if the list is shorter.
        for (int i = 0; i < RecentFileCount; ++i) r.WriteString(QString::number(i), RecentFileList.value(i));
      });
    if (Progress.TaxPaymentsRead)
      WriteKey("TaxPayments", [](TRegistry& r) {
        r.WriteString("Federal", FederalPaymentAddress);
        r.WriteString("State", StatePaymentAddress);
      });
    if (Progress.ScalingRead) WriteKey("Scaling", [](TRegistry& r) { r.WriteInteger("ScalingPct", ScalingPct); });
  }
  RemoveWebUpdateFiles();
  // Released only now because WriteKey above writes through it.
  AppRegistry.reset();
  RecentFileList.clear();
}

void TFrmMain::UpdateFormCaption() {
  if (FileIsOpen) {
    // The two-argument arg replaces both places in one pass, so a company name that contains "%1"
    // is shown unchanged.
    SetCaption(QString("Quillex Version %1 - %2").arg(VersionText, CompanyRec.Name.Get()));
    // A single ampersand in a panel's caption marks a shortcut letter, so those in the path are
    // doubled: "A&B.P21" becomes "A&&B.P21".
    CurFilePanel->SetCaption(QString("Current File: %1").arg(DoubleAmpersands(ClientFileName)));
  } else {
    SetCaption("Quillex Version " + VersionText);
    CurFilePanel->SetCaption("No Client File Open");
  }
}

// Goes through Close so that the OnClose handler runs FormClose and the settings are saved.
void TFrmMain::MnuExitClick(TComponent*) { Close(); }

} // namespace qx
