#pragma once
// TFrmStateList: the small modal list from which a form picks one of the 54 state codes.
// The opener sets the two caption lines with AssignLabels, shows the form modally and
// reads Selection: 0 ("AK") .. 53 ("WY"), or -1 when nothing was picked.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TLabel;
class TTabbedListBox;

class TFrmStateList : public TForm {
public:
  explicit TFrmStateList(TComponent* owner);

  void AssignLabels(const QString& line1, const QString& line2);

  TLabel* Label1;
  TLabel* Label2;
  TTabbedListBox* StateListBox;
  TButton* BtnOk;
  TButton* BtnCancel;
  int Selection = -1;

private:
  void FormShow();
  void BtnOkClick();
  void BtnCancelClick();
  void StateListBoxDblClick();
  void StateListBoxKeyPress(QChar& key);
};

} // namespace qx
