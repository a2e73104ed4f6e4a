#pragma once
// TFrmTransfer: carries last year's clients (".C20" and ".P20") into this year's data
// folder as new ".C21" and ".P21" files, dropping terminated and deceased employees and
// numbering the others anew, and once per user copies last year's backup folder, paid
// preparer and printer settings. Last year's files are only read. This year's files of a
// client are replaced together, and only when the client has an employee to keep: each
// pair is written under temporary names beside the targets first, so a failure leaves
// the files that were there as they were.

#include "platform/sys/OpenFolder.h"
#include "platform/ui/Form.h"

#include <QFileDevice>
#include <QStringList>

namespace qx {

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TStatusBar;
class TTabbedListBox;

class TFrmTransfer : public TForm {
public:
  explicit TFrmTransfer(TComponent* owner);

  // Transfers the client whose last-year company file is name (in Path); a failure is
  // reported per file in a stop box and the next file goes on.
  void TransferData(const QString& name);
  // Copies last year's backup folder, preparer and printer settings unless this user's
  // settings were already transferred.
  void TransferRegSettings();

  TEdit* Path;
  TButton* BtnBrowse;
  TButton* BtnOk;
  TButton* BtnCancel;
  TButton* BtnHelp;
  TButton* BtnSelectAll;
  TButton* BtnDeselectAll;
  TButton* BtnTransfer;
  TTabbedListBox* FileListBox;
  TCheckBox* ChkNoOverwrite;
  TLabel* Label3;
  TStatusBar* StatusBar;

  QString PriorSettingsRoot;
  int TransferredCount = 0;

private:
  void FormShow();
  void FormClose();
  void BtnBrowseClick();
  void BtnOkClick();
  void BtnCancelClick();
  void BtnHelpClick();
  void FileListBoxClick();
  void ChkNoOverwriteClick();
  void BtnSelectAllClick();
  void BtnDeselectAllClick();
  void BtnTransferClick();
  void SelectAll(bool selected);
  // Reads the client's files and writes the new pair into the open files beside the
  // targets; returns the number of employees kept.
  int ConvertClient(const QString& name, QFileDevice& companyOut, QFileDevice& employeesOut);
  // Last year's file name in the folder of last year's files, through the folder held.
  QString PriorFile(const QString& name) const { return Prior.Through(name); }

  // The folder of last year's files, reached once Ok is clicked and held until the form goes,
  // so that every file read is read there, whatever another user renames meanwhile.
  OpenFolder Prior;

  QStringList TransferDepartments;
  QStringList TransferPositions;
};

} // namespace qx
