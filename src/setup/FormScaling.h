#pragma once
// The window-scaling setting applied to a form built at 100 %: below 100, every control
// (position, size and font) and the client area shrink to ScalingPct.

namespace qx {

class TForm;

// Scales the form's controls when ScalingPct is below 100 and gives it the client area
// width x height, scaled likewise.
void SetScaledClientSize(TForm& form, int width, int height);

} // namespace qx
