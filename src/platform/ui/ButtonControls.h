#pragma once
// TCheckBox and TRadioButton. A click of the user toggles a check box, or checks a radio
// button and clears the other radio buttons of the same parent, then fires OnClick. Setting
// Checked from the program fires OnClick too, the way the Windows controls do, when it
// changes a check box or checks a radio button.

#include "platform/ui/Control.h"

class QAbstractButton;

namespace qx {

class TButtonControl : public TWinControl {
public:
  bool Checked() const;
  void SetChecked(bool checked);
  bool ClicksOnMouseUp() const override { return false; }  // the button reports its clicks

protected:
  TButtonControl(TComponent* owner, QAbstractButton* button);
  void CaptionChanged() override;
  QAbstractButton* Button() const;
  // Clearing from the program fires OnClick too (a check box; not a radio button).
  bool ClickWhenCleared = false;
};

class TCheckBox : public TButtonControl {
public:
  explicit TCheckBox(TComponent* owner);
};

class TRadioButton : public TButtonControl {
public:
  explicit TRadioButton(TComponent* owner);
};

} // namespace qx
