/*
 * Works out the device rectangle of a framed figure from its pen and frame mode, and stretches
 * bitmaps onto a canvas; neither function keeps state.
 */
#include "report/engine/composer/RpCanvasDraw.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"

#include <algorithm>

namespace qx {

TRect FramedDeviceRect(int x1, int y1, int x2, int y2, const TPen& pen, TFrameMode mode) {
  const int w = pen.Width();
  int inset = 0;
  int shrink = 0;
  if (pen.Style() == TPenStyle::psClear) {
    inset = shrink = 0;
  } else if (pen.Style() == TPenStyle::psInsideFrame || mode == fmSplit) {
    shrink = 1;
  } else if (mode == fmInside) {
    // An odd pen splits unevenly: with w = 5, inset is 2 and shrink 3, so a span from 10 to 50
    // becomes 12 to 49.
    inset = w / 2;
    shrink = w - w / 2;
  } else {  // fmOutside
    inset = -w / 2;
    shrink = -w / 2 - w;
  }
  return {std::min(x1, x2) + inset, std::min(y1, y2) + inset, std::max(x1, x2) - shrink + 2,
          std::max(y1, y2) - shrink + 2};
}

void StretchBitmap(TCanvas& canvas, const TRect& dest, const TBitmap& bitmap, bool transparent) {
  if (bitmap.Empty()) return;
  // Copied as it is, whatever the bitmap's own transparency says.
  canvas.StretchBits(dest, bitmap, transparent ? TRasterOp::SrcAnd : TRasterOp::SrcCopy);
}

} // namespace qx
