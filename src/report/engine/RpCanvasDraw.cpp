/*
 * Works out the device rectangle for a framed shape and stretches bitmaps onto a canvas. The
 * rectangle depends on the pen's width and style and on the frame mode. A bitmap is either copied
 * opaquely or, when transparent, combined with what is already drawn.
 */
#include "report/engine/RpCanvasDraw.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"

#include <QPainter>

#include <algorithm>

namespace qx {

namespace {

// A bitmap that draws itself combined with the destination by AND.
class TAndBits : public TGraphic {
public:
  explicit TAndBits(const TBitmap& bitmap) : Source(bitmap) {}
  TGraphicKind Kind() const override { return TGraphicKind::Bitmap; }
  int Width() const override { return Source.Width(); }
  int Height() const override { return Source.Height(); }
  QByteArray SaveToBytes() const override { return Source.SaveToBytes(); }
  void Draw(QPainter& painter, const QRectF& target) const override {
    // With a bitwise AND, white source pixels leave the destination as it is and black ones turn
    // it black.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(target, Source.Image());
  }

private:
  // Held by reference, so the bitmap must outlive this object; StretchBitmap uses it only as a
  // temporary within one call.
  const TBitmap& Source;
};

} // namespace

TRect FramedDeviceRect(int x1, int y1, int x2, int y2, const TPen& pen, TFrameMode mode) {
  const int w = pen.Width();
  int inset = 0;
  int shrink = 0;
  if (pen.Style() == TPenStyle::psClear) {
    inset = shrink = 0;
  } else if (pen.Style() == TPenStyle::psInsideFrame || mode == fmSplit) {
    shrink = 1;
  } else if (mode == fmInside) {
    // For a pen of width 5 and x from 10 to 110, inset 2 and shrink 3 give 12 to 109; fmOutside
    // gives -2 and -7, thus 8 to 119.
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
  if (transparent) {
    canvas.StretchDraw(dest, TAndBits(bitmap));
    return;
  }
  // Copied as it is, whatever the bitmap's own transparency says.
  const TBitmap opaque(bitmap.Image());
  canvas.StretchDraw(dest, opaque);
}

} // namespace qx
