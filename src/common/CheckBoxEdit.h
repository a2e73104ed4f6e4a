#pragma once
// TCheckBoxEdit: the check box of the printed-form look of the tax forms, a one-character
// box that shows "X" when checked. The space bar and a click toggle it (unless it is
// read-only); no other key changes or moves anything.

#include "platform/ui/StdCtrls.h"

namespace qx {

class TCheckBoxEdit : public TEdit {
public:
  explicit TCheckBoxEdit(TComponent* owner);

  bool Checked() const { return Text() == u"X"; }
  void SetChecked(bool checked);

  void Click() override;

protected:
  void KeyDown(int& key, TShiftState shift) override;
  void KeyPress(QChar& key) override;

private:
  bool IsChecked = false;
};

} // namespace qx
