#pragma once
// TStateEdit: a drop-down list of the 54 state codes. A letter key steps through the codes
// that begin with it (A: AK, AL, AR, AZ, AK ...); no free text can be typed. When OkToDel
// is set, Delete and Backspace clear the choice.

#include "platform/ui/ComboBox.h"

namespace qx {

class TStateEdit : public TComboBox {
public:
  explicit TStateEdit(TComponent* owner);

  bool OkToDel = true;

protected:
  void KeyDown(int& key, TShiftState shift) override;
  void KeyPress(QChar& key) override;

private:
  void Choose(int index);
};

} // namespace qx
