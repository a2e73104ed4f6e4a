#pragma once
// Drawing rules that the canvas composer and the canvas renderer share: where a framed
// figure lies for the pen and frame mode, and how a bitmap is put on the page.

#include "report/engine/composer/RpDefine.h"

#include "platform/gfx/GfxTypes.h"

namespace qx {

class TBitmap;
class TCanvas;
class TPen;

// The rectangle a rectangle or ellipse is drawn in, from its device corners in any order:
// moved in by half the pen for fmInside, out for fmOutside, not at all for a clear pen, and
// always reaching the far corners' pixels.
TRect FramedDeviceRect(int x1, int y1, int x2, int y2, const TPen& pen, TFrameMode mode);

// Stretches the bitmap into the device rectangle: combined with the page by AND when
// transparent (white leaves the page as it is), else copied.
void StretchBitmap(TCanvas& canvas, const TRect& dest, const TBitmap& bitmap, bool transparent);

} // namespace qx
