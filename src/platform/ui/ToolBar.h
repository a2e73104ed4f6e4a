#pragma once
// TToolBar: a row of tool buttons along the top of a window. The tool bar places every
// control put on it itself, side by side in the order they were put there, each at its own
// width, whatever alignment the control brings: a status panel, which lines the bottom of a
// form, takes its turn in the row here instead of stretching across the buttons.

#include "platform/ui/Control.h"

namespace qx {

class TToolBar : public TWinControl {
public:
  explicit TToolBar(TComponent* owner);

  // Ends a group of buttons: a gap with a dividing line after the controls placed so far.
  void AddSeparator();
  void AlignControls() override;

protected:
  bool PlacesEveryChild() const override { return true; }
};

} // namespace qx
