#pragma once
// The confirmation shown before a pay period is posted. Post closes it with OK, which is
// the only answer on which posting goes on; Backup runs the main window's Backup command
// and leaves the dialog open.

#include "platform/ui/Form.h"

#include <array>

namespace qx {

class TButton;
class TLabel;

class TFrmPostPayrollDlg : public TForm {
public:
  explicit TFrmPostPayrollDlg(TComponent* owner);

  TLabel* LblHeading;
  std::array<TLabel*, 10> Lines;
  TButton* BtnBackup;
  TButton* BtnPost;
  TButton* BtnCancel;

  void BtnBackupClick();
};

} // namespace qx
