#pragma once
// TFrmStateList: the small modal list from which a form picks one of the 54 state codes.
// The opener sets the two caption lines with AssignLabels, shows the form modally and
// reads Selection: 0 ("AK") .. 53 ("WY"), or -1 when nothing was picked.

#include "core/PickListForm.h"

namespace qx {

class TLabel;
class TTabbedListBox;

class TFrmStateList : public TPickListForm {
public:
  explicit TFrmStateList(TComponent* owner);

  void AssignLabels(const QString& line1, const QString& line2);

  TLabel* Label1;
  TLabel* Label2;
  TTabbedListBox* StateListBox;
  int Selection = -1;

private:
  void FormShow();
};

} // namespace qx
