#pragma once
// The window-scaling dialog: the percentage by which the larger maintenance windows shrink
// themselves the next time they open.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TComboBox;

class TFrmScaling : public TForm {
public:
  explicit TFrmScaling(TComponent* owner);

  TComboBox* CbxScalingPct;
  TButton* BtnOk;
  TButton* BtnCancel;

private:
  void FormShow();
  void BtnOkClick();
  void BtnCancelClick();
};

} // namespace qx
