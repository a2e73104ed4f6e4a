// The client file commands of the main window: Open, New, Save As, Backup, Restore, Close
// and the recent clients. Each closes and reopens the client through the data module and
// leaves either no client or exactly one, reopened from disk.

#include "app/PayMain.h"

#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/MsgWin.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayMRU.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "core/RestorePoint.h"
#include "platform/sys/ChosenFile.h"
#include "platform/sys/Folders.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Menus.h"
#include "setup/PayBackup.h"
#include "setup/PayNewFile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstring>
#include <exception>
#include <functional>
#include <utility>
#include <memory>

namespace qx {
namespace {

void CloseClient() {
  if (FrmDataModule->RSEmployee->Active()) FrmDataModule->RSEmployee->CloseRecSet();
}

void ZeroClientRecords() {
  std::memset(&CompanyRec, 0, sizeof CompanyRec);
  std::memset(&EmployeeRec, 0, sizeof EmployeeRec);
}

// The wait window and hourglass around a copy; both go whatever happens.
struct CopyInProgress {
  explicit CopyInProgress(const QString& text) {
    ShowWaitMessage(AppTitle, text);
    Screen.SetCursor(TCursor::crHourGlass);
  }
  ~CopyInProgress() {
    Screen.SetCursor(TCursor::crDefault);
    CloseWaitMessage();
  }
  CopyInProgress(const CopyInProgress&) = delete;
  CopyInProgress& operator=(const CopyInProgress&) = delete;
};

// The Save As target: the chosen path with everything from the first "." of its file name
// cut, then ".P21". Dots in folder names stay.
QString SaveAsTarget(const QString& chosen) {
  const qsizetype slash = chosen.lastIndexOf('/');
  QString folder = chosen.left(slash + 1);
  QString name = chosen.mid(slash + 1);
  if (const qsizetype dot = name.indexOf('.'); dot >= 0) name.truncate(dot);
  return folder + name + ".P21";
}

QString WithExtension(const QString& path, const QString& extension) {
  const QFileInfo info(path);
  return info.path() + "/" + info.completeBaseName() + extension;
}

} // namespace

void TFrmMain::RestoreWorkingFolder() {
  if (AddTrailingPathDelimiter(QDir::currentPath()) != ProgramFolder) SetWorkingFolder(ProgramFolder);
}

void TFrmMain::ReopenQuietly() {
  FrmDataModule->ReopenClientQuietly();
  UpdateFormCaption();
}

void TFrmMain::LoadTemplate() { FrmDataModule->OpenClientFile(TemplateFileName); }

void TFrmMain::MnuOpenClick(TComponent*) {
  const auto restore = qScopeGuard([this] { RestoreWorkingFolder(); });
  OpenFileDialog->FileName.clear();
  if (!OpenFileDialog->Execute()) return;
  // Only a link of the user's own, or of root's, is the user's choice: one that another user
  // laid at the name (a clerk of a shared folder) is refused as the client's files open.
  const ChosenFile chosen = JudgeChosenFile(OpenFileDialog->FileName, ChosenLink::Followed);
  if (("." + QFileInfo(chosen.Path).suffix()).toUpper() != ".P21") {
    ShowAppMessage("The selected file is not valid", AppTitle, MB_ICONSTOP);
    return;
  }
  // Only an existing client is opened here: a new one is made by File > New.
  if (!ClientIsThere(chosen.Path)) {
    ShowAppMessage("File not found", AppTitle, MB_ICONSTOP);
    return;
  }
  CloseClient();
  FrmDataModule->OpenClientFile(chosen.Path, chosen.Judged);
  AfterClientOpened();
  // A company without an unemployment wage base for its own state is shown once more.
  const int state = CompanyRec.CurrentState;
  if (FileIsOpen && (state < 1 || state > StateCount || CompanyRec.UnempMaxWage[state - 1] == 0))
    MnuCompanyClick(this);
}

void TFrmMain::AfterClientOpened() {
  if (FileIsOpen && !IsCompanySetupComplete()) MnuCompanyClick(this);
  UpdateFormCaption();
  EnableMenuItems(FileIsOpen);
  SetupProcessingMenu();
}

void TFrmMain::MnuNewClick(TComponent*) {
  auto dialog = std::make_unique<TFrmNewFileDlg>(Application);
  if (dialog->ShowModal() != mrOk) return;
  const QString text = dialog->NewFileName->Text();
  if (FileExists(DataFolder + text + ".P21")) {
    ShowAppMessage("File already exists!", AppTitle, MB_ICONSTOP);
    return;
  }
  if (ClientLeftBeside(DataFolder + text + ".P21")) {
    ShowClientFilesGone(DataFolder + text + ".P21");
    return;
  }
  if (!FileIsOpen) LoadTemplate();
  CloseClient();
  ZeroClientRecords();
  FrmDataModule->OpenClientFile(DataFolder + text + ".P21");
  if (FileIsOpen) {
    CompanyRec.Name = text;
    // The new client is set up window by window: company, state, city, employees.
    for (TMenuItem* item : {MnuCompany, MnuState, MnuCity, MnuEmployees}) RunMenuCommand(*RowOf.at(item), this);
  }
  UpdateFormCaption();
  EnableMenuItems(FileIsOpen);
  SetupProcessingMenu();
}

void TFrmMain::MnuSaveAsClick(TComponent*) {
  const auto restore = qScopeGuard([this] { RestoreWorkingFolder(); });
  SaveFileDialog->FileName.clear();
  if (!SaveFileDialog->Execute()) return;
  // What stands at the open client's names is copied only where it is the client's own, as
  // every command that copies it checks first.
  RefuseFilesPutAtClientNamesOrRaise();
  const QString target = SaveAsTarget(SaveFileDialog->FileName);
  // The folder the user named, reached once and held: the copy is made in it, whatever
  // another user renames meanwhile.
  const OpenFolder into = ReachFolderOrRaise(QFileInfo(target).absolutePath());
  if (const QString unsettled = UnsettledClientText(target); !unsettled.isEmpty()) {
    ShowAppMessage(unsettled, AppTitle, MB_ICONSTOP);
    return;
  }
  if (ClientIsThere(target) &&
      ShowAppMessage("This file already exists. Do you want to replace it?", AppTitle, 289) != IDOK)
    return;
  // Both clients are held until the copy has been opened in place of the client.
  const FileHold source = HoldOrRaise(ClientFileName),
                 copy = into.IsOpen() ? HoldOrRaise(into, QFileInfo(target).fileName()) : HoldOrRaise(target);
  const bool copied = CopyClosedClient("Saving " + ClientFileName + " as " + target, [&] {
    CopyFilesOrRaise({{ClientFileName, target}, {CompanyFileName, WithExtension(target, ".C21")}}, CopyKind::NewClient,
                     nullptr, into.IsOpen() ? &into : nullptr);
  });
  if (copied) {
    ShowAppMessage("File save completed successfully", AppTitle, MB_OK);
    ClientFileName = target;
    FrmDataModule->RSEmployee->FileName = target;
  }
  ReopenAfterCopy();
}

void TFrmMain::MnuBackupClick(TComponent*) {
  BackupDone = false;
  QString folder;
  if (!ShowBackupDialog(folder)) return;
  RefuseFilesPutAtClientNamesOrRaise();
  // The client's own Backup folder, however the user spelt it, is reached as posting reaches it,
  // below the client's folder without following a link at its name, which another clerk of that
  // folder may swap; a folder the user named elsewhere is reached as OpenFolder reaches a folder
  // the user names. Either is held for the copies.
  const bool ownBackup = IsBackupFolderOf(folder, ClientFileName);
  const QString into = ownBackup ? BackupFolderOf(ClientFileName) : AddTrailingPathDelimiter(folder);
  const OpenFolder held = ownBackup ? UseClientFolderOrRaise(into, ClientFileName) : ReachFolderOrRaise(into);
  const FileHold client = HoldOrRaise(ClientFileName); // until it is open again
  const bool copied = CopyClosedClient("Copying files to " + folder, [&] {
    CopyFilesOrRaise({{ClientFileName, into + QFileInfo(ClientFileName).fileName()},
                      {CompanyFileName, into + QFileInfo(CompanyFileName).fileName()}},
                     CopyKind::Backup, nullptr, held.IsOpen() ? &held : nullptr);
  });
  ReopenAfterCopy();
  ShowAppMessage("Backup completed successfully", AppTitle, MB_OK);
  BackupDone = copied;
}

void TFrmMain::MnuRestoreClick(TComponent*) {
  QString folder;
  if (!ShowRestoreDialog(folder)) return;
  RefuseFilesPutAtClientNamesOrRaise();
  const QString from = AddTrailingPathDelimiter(folder);
  // A link of another user's on the way to the folder named is refused before anything is
  // closed; the copy then reads the backups through the folder it holds.
  static_cast<void>(ReachFolderOrRaise(from));
  const FileHold client = HoldOrRaise(ClientFileName); // until it is open again
  CopyClosedClient("Copying files from " + folder, [&] {
    ZeroClientRecords();
    RestoreClientFrom(from);
  });
  ReopenQuietly();
  SetupProcessingMenu();
  RaisePendingCopyError();
  ShowAppMessage("File restore completed successfully", AppTitle, MB_OK);
}

bool TFrmMain::CopyClosedClient(const QString& waitText, const std::function<void()>& copy) {
  PendingCopyError = nullptr;
  CopyInProgress wait(waitText);
  CloseClient();
  try {
    copy();
    return true;
  } catch (const ECopyFileException&) {
    PendingCopyError = std::current_exception();
    return false;
  }
}

void TFrmMain::ReopenAfterCopy() {
  ReopenQuietly();
  RaisePendingCopyError();
}

void TFrmMain::RaisePendingCopyError() {
  // A failed copy is reported once the client is open again; no success message follows.
  if (PendingCopyError) std::rethrow_exception(std::exchange(PendingCopyError, nullptr));
}

void TFrmMain::MnuCloseClick(TComponent*) {
  CloseClient();
  ClientFileName.clear();
  FrmDataModule->RSEmployee->FileName.clear();
  FileIsOpen = false;
  UpdateFormCaption();
  EnableMenuItems(false);
}

void TFrmMain::OpenMRUFileClick(int index) {
  const QString entry = RecentFileList.value(index);
  const ChosenFile chosen = JudgeChosenFile(entry, ChosenLink::Refused); // as the program recorded it
  if (!ClientIsThere(entry)) {
    ShowAppMessage("File not found", AppTitle, MB_ICONSTOP);
    return;
  }
  if (!IsBlankText(entry)) {
    CloseClient();
    FrmDataModule->OpenClientFile(entry, chosen.Judged);
  }
  AfterClientOpened();
}

} // namespace qx
