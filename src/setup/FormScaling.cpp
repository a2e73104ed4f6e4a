/*
 * Shrinks a form's controls and client area by ScalingPct, going down through nested containers.
 */
#include "setup/FormScaling.h"

#include "core/PayGlobals.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

namespace qx {
namespace {

// Adding 50 rounds to the nearest whole: 21 at 75 % is (1575 + 50) / 100 = 16.
int Scaled(int v, int percent) { return (v * percent + 50) / 100; }

// Shrinks every control inside parent, positions and fonts, to the given percentage.
void ScaleControls(TWinControl& parent, int percent) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl& c = *parent.ControlAt(i);
    c.SetBounds(Scaled(c.Left(), percent), Scaled(c.Top(), percent), Scaled(c.Width(), percent),
                Scaled(c.Height(), percent));
    TFont font = c.Font();
    font.Size = std::max(1, Scaled(font.Size, percent));
    c.SetFont(font);
    if (auto* inner = dynamic_cast<TWinControl*>(&c)) ScaleControls(*inner, percent);
  }
  // Comes after the loop, as the box must fit the contents at their new size.
  if (auto* box = dynamic_cast<TScrollBox*>(&parent)) box->FitContents();
}

} // namespace

// Call it once per form: a second call would shrink the controls again.
void SetScaledClientSize(TForm& form, int width, int height) {
  if (ScalingPct < 100) {
    ScaleControls(form, ScalingPct);
    width = Scaled(width, ScalingPct);
    height = Scaled(height, ScalingPct);
  }
  form.SetClientSize(width, height);
}

} // namespace qx
