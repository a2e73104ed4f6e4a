#pragma once
// TUpDown: a pair of small arrow buttons beside an edit that step the whole number in the
// edit up or down by Increment, kept within Min .. Max.

#include "platform/ui/Control.h"

namespace qx {

class TEdit;

class TUpDown : public TWinControl {
public:
  explicit TUpDown(TComponent* owner);

  int Min = 0;
  int Max = 100;
  int Increment = 1;

  // The edit the buttons step: the up-down moves into the edit's parent and takes the
  // right end of the edit's place, the edit giving up that width.
  void SetAssociate(TEdit* edit);
  TEdit* Associate() const { return Edit; }

  // The value last set, read from the edit when it holds a whole number.
  int Position() const;
  // Shows the value, kept within Min .. Max, in the edit.
  void SetPosition(int position);
  // What the up (or down) button does: the edit's value plus (or less) Increment.
  void Step(bool up);

private:
  TEdit* Edit = nullptr;
  int Value = 0;
};

} // namespace qx
