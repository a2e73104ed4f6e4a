/*
 * Asks for the folder to back up to or restore from; copying the client is left to the caller. One
 * dialog class serves both directions, with a table of texts chosen by direction. The shared
 * routine proposes a folder, shows the dialog and, once a folder is confirmed, remembers it and
 * returns it.
 */
#include "setup/PayBackup.h"

#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "platform/sys/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdCtrls.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace qx {
namespace {

// Both directions fill all four texts by position, so a new member needs a value in each table, in
// the same place.
struct DirectionTexts {
  const char* Caption;
  const char* Info;
  const char* FolderGroup;
  const char* BrowseCaption;
};

const DirectionTexts BackupTexts = {
    "Quillex Client Backup",
    "You are about to make a backup of your current client file. If you are backing-up to a removable storage "
    "device (such as a USB flash drive), connnect it to your system before clicking Ok. Use the Restore command "
    "to retrieve your backup.",
    " Backup Current Client To: ", "Select the backup to folder"};
const DirectionTexts RestoreTexts = {
    "Quillex Restore Client Backup",
    "You are about to restore your current client file from a previous backup. If you are restoring from a "
    "removable storage device (such as a USB flash drive), connect it to your system before clicking Ok.",
    " Restore Current Client Backup From: ", "Select the folder to restore from"};

const DirectionTexts& TextsOf(TBackupDirection d) { return d == TBackupDirection::Backup ? BackupTexts : RestoreTexts; }

TLabel* NewLabel(TForm* form, TWinControl* parent, int left, int top, int width, const QString& caption) {
  auto* label = new TLabel(form);
  // Turned off so that the label keeps the width given here instead of following its caption,
  // which for some labels is set later.
  label->SetAutoSize(false);
  label->SetParent(parent);
  label->SetBounds(left, top, width, 16);
  label->SetCaption(caption);
  return label;
}

TButton* NewButton(TForm* form, TWinControl* parent, int left, int top, const QString& caption) {
  auto* button = new TButton(form);
  button->SetParent(parent);
  button->SetBounds(left, top, 75, 25);
  button->SetCaption(caption);
  return button;
}

// On false, the caller's folder and the stored setting are left as they were.
bool ShowFolderDialog(TBackupDirection direction, QString& folder) {
  // Until a folder is chosen, both propose the one where posting keeps its copies of the
  // open client; with none open, the data folder's.
  QString path = QDir::cleanPath(FileIsOpen ? BackupFolderOf(ClientFileName) : BackupFolder);
  TRegistry& reg = *AppRegistry;
  // Opened without creating it, so until a folder has been confirmed the default above stands.
  // Both directions share the key, which means that a restore proposes the folder last used for a
  // backup.
  if (reg.OpenKey(SettingsRoot + "Backup", false)) {
    path = reg.ReadString("Path");
    reg.CloseKey();
  }
  // Declared as the base class so that the code below serves either dialog; it is destroyed on
  // return, after its text has been copied out.
  std::unique_ptr<TFrmBackupFolder> dialog;
  if (direction == TBackupDirection::Backup) dialog = std::make_unique<TFrmBackup>(Application);
  else dialog = std::make_unique<TFrmRestore>(Application);
  const QFileInfo client(ClientFileName);
  // A label takes a single & as the mark of an accelerator key, so a file named A&B is passed as
  // A&&B. The location goes in unchanged because its label has that reading turned off.
  dialog->LblFileName->SetCaption(DoubleAmpersands(client.fileName()));
  dialog->LblLocation->SetCaption(client.absolutePath());
  dialog->LblLocation->SetHint(client.absolutePath());
  dialog->Path->SetText(path);
  // OK with a blank path counts as a cancel. Whether the folder exists is not checked here.
  if (dialog->ShowModal() != mrOk || IsBlankText(dialog->Path->Text())) return false;
  folder = dialog->Path->Text();
  // This time the key is created if it is missing, as it is after the first confirmed folder.
  reg.OpenKey(SettingsRoot + "Backup", true);
  reg.WriteString("Path", folder);
  reg.CloseKey();
  return true;
}

} // namespace

TFrmBackupFolder::TFrmBackupFolder(TComponent* owner, TBackupDirection direction)
    : TForm(owner), Direction(direction) {
  const DirectionTexts& texts = TextsOf(direction);
  SetCaption(texts.Caption);
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  SetClientSize(420, 258);

  GrpClient = new TGroupBox(this);
  GrpClient->SetParent(this);
  GrpClient->SetBounds(8, 8, 404, 128);
  GrpClient->SetCaption(" Current Client: ");
  LblInfo = NewLabel(this, GrpClient, 10, 20, 384, texts.Info);
  LblInfo->SetWordWrap(true);
  // Replaces the 16-pixel height from NewLabel to make room for the wrapped text: 20 + 52 ends at
  // 72, above the file name row at 78.
  LblInfo->SetHeight(52);
  NewLabel(this, GrpClient, 10, 78, 70, "File name:");
  LblFileName = NewLabel(this, GrpClient, 84, 78, 310, QString());
  NewLabel(this, GrpClient, 10, 100, 70, "Location:");
  LblLocation = NewLabel(this, GrpClient, 84, 100, 310, QString());
  LblLocation->ShowAccelChar = false;
  // A long folder keeps its start and its last names on the line; the hint shows it whole.
  LblLocation->SetEllipsisPosition(TEllipsisPosition::epPathEllipsis);

  GrpFolder = new TGroupBox(this);
  GrpFolder->SetParent(this);
  GrpFolder->SetBounds(8, 144, 404, 64);
  GrpFolder->SetCaption(texts.FolderGroup);
  Path = new TEdit(this);
  Path->SetName("Path");
  Path->SetParent(GrpFolder);
  Path->SetBounds(10, 26, 300, 22);
  BtnBrowse = NewButton(this, GrpFolder, 318, 24, "&Browse");
  BtnBrowse->OnClick = [this](TComponent*) { BtnBrowseClick(); };

  BtnOk = NewButton(this, this, 254, 220, "&Ok");
  BtnOk->SetDefault(true);
  // Setting a modal result is enough to close the dialog, and ShowModal returns it for comparison
  // with mrOk.
  BtnOk->ModalResult = mrOk;
  BtnCancel = NewButton(this, this, 337, 220, "&Cancel");
  BtnCancel->Cancel = true;
  BtnCancel->ModalResult = mrCancel;
}

void TFrmBackupFolder::BtnBrowseClick() {
  // The picker works on a copy, so abandoning it leaves the typed path alone.
  QString folder = Path->Text();
  if (PickFolder(TextsOf(Direction).BrowseCaption, folder)) Path->SetText(folder);
}

bool ShowBackupDialog(QString& folder) { return ShowFolderDialog(TBackupDirection::Backup, folder); }
bool ShowRestoreDialog(QString& folder) { return ShowFolderDialog(TBackupDirection::Restore, folder); }

} // namespace qx
