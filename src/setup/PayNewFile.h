#pragma once
// The name dialog of the New command: the name of the company/employer file to create.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TFilterEdit;
class TLabel;

class TFrmNewFileDlg : public TForm {
public:
  explicit TFrmNewFileDlg(TComponent* owner);

  TLabel* Label1;
  TFilterEdit* NewFileName;
  TButton* BtnOk;
  TButton* BtnCancel;

private:
  void FormShow();
  void FormKeyPress(QChar& key);
  void FormClose();
};

} // namespace qx
