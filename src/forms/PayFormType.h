#pragma once
// TFrmFormType: the "Form W-2 Type" dialog Print All shows. It chooses which copy prints
// for all employees (W2FormType) and whether employee and employer copies mask the social
// security number (W2MaskSSN). Both are kept however the dialog closes; the mask box is
// checked again at every show.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TCheckBox;
class TRadioButton;

class TFrmFormType : public TForm {
public:
  explicit TFrmFormType(TComponent* owner);

  TRadioButton* RbEmployee;
  TRadioButton* RbEmployer;
  TRadioButton* RbState;
  TRadioButton* RbSSA;
  TCheckBox* ChkMaskSSN;
  TButton* BtnOk;
  TButton* BtnCancel;

private:
  void FormShow();
  void FormClose();
};

} // namespace qx
