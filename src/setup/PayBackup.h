#pragma once
// The folder dialogs of the Backup and Restore commands: which client is concerned and the
// folder to copy it to or from, remembered in the settings for next time.

#include "platform/ui/Form.h"

#include <QString>

namespace qx {

class TButton;
class TEdit;
class TGroupBox;
class TLabel;

enum class TBackupDirection { Backup, Restore };

// TFrmBackup and TFrmRestore differ only in their texts.
class TFrmBackupFolder : public TForm {
public:
  TFrmBackupFolder(TComponent* owner, TBackupDirection direction);

  TGroupBox* GrpClient;
  TLabel* LblInfo;
  TLabel* LblFileName;
  TLabel* LblLocation;
  TGroupBox* GrpFolder;
  TEdit* Path;
  TButton* BtnBrowse;
  TButton* BtnOk;
  TButton* BtnCancel;

private:
  void BtnBrowseClick();
  TBackupDirection Direction;
};

class TFrmBackup : public TFrmBackupFolder {
public:
  explicit TFrmBackup(TComponent* owner) : TFrmBackupFolder(owner, TBackupDirection::Backup) {}
};

class TFrmRestore : public TFrmBackupFolder {
public:
  explicit TFrmRestore(TComponent* owner) : TFrmBackupFolder(owner, TBackupDirection::Restore) {}
};

// Shows the dialog for the open client; true when the user confirmed a non-blank folder,
// which is then stored as the "Path" of the "Backup" settings key and returned in folder.
bool ShowBackupDialog(QString& folder);
bool ShowRestoreDialog(QString& folder);

} // namespace qx
