#pragma once
// TFrmFormCopy: the small dialog every tax form shows before it prints, asking whether the
// filing copy or the file copy is wanted. The choice is kept in FilingCopy however the
// dialog closes, so a Cancel keeps a changed choice for the next print.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TRadioButton;

class TFrmFormCopy : public TForm {
public:
  explicit TFrmFormCopy(TComponent* owner);

  TRadioButton* RbFilingCopy;
  TRadioButton* RbFileCopy;
  TButton* BtnOk;
  TButton* BtnCancel;

private:
  void FormShow();
  void FormClose();
};

} // namespace qx
