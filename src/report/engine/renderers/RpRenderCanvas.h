#pragma once
// TRvRenderCanvas: draws a played snapshot on a platform canvas. Every callback turns inches
// into device pixels with XI2D and YI2D (which the printer and preview renderers refine:
// printer offsets, preview zoom) and draws with the canvas. Descendants supply the canvas.

#include "report/engine/renderers/RpRender.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/FontModel.h"

namespace qx {

class TRvRenderCanvas : public TRPRenderStream {
public:
  explicit TRvRenderCanvas(TComponent* owner);
  ~TRvRenderCanvas() override;

  // The canvas to draw on.
  virtual TCanvas& Canvas() = 0;
  // Width in inches of a text in the current font.
  double TextWidth(const QString& text);
  // The platform font made from the player's font data; null before the first font record.
  const HFont& CurrFont() const { return FCurrFont; }
  // The logical font the player's font data asks for.
  TLogFont CurrentLogFont() const;

  void ApplyBKColor(TColor color) override;
  void BrushChanged(const TBrush& brush) override;
  void PenChanged(const TPen& pen) override;
  void FontChanged(const TCanvasFont& font) override;
  void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
           double y4) override;
  void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
             double y4) override;
  void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
           double y4) override;
  void Ellipse(double x1, double y1, double x2, double y2) override;
  void Rectangle(double x1, double y1, double x2, double y2) override;
  void RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void Polygon(const std::vector<TInchPoint>& points) override;
  void Polyline(const std::vector<TInchPoint>& points) override;
  void Draw(double x, double y, const TGraphic& graphic) override;
  void StretchDraw(const TRect& rect, const TGraphic& graphic) override;
  void FillRect(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void DrawFocusRect(const TRect& rect) override;
  void FloodFill(double x, double y, TColor color, TFillStyle fillStyle) override;
  void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                 TColor color) override;
  void PrintBitmap(double x, double y, double scaleX, double scaleY, const TBitmap& bitmap) override;
  void PrintBitmapRect(double x1, double y1, double x2, double y2, const TBitmap& bitmap) override;
  void CenterText(const QString& text, double x, double y) override;
  void LeftText(const QString& text, double x, double y) override;
  void RightText(const QString& text, double x, double y) override;
  void PrintSpaces(const QString& text, double x, double y, double width) override;
  void PrintJustifiedWord(double& x, double& y, const QString& text, double width) override;
  void TextRect(const TRect& rect, double x, double y, const QString& text) override;
  void EndDocument() override;

protected:
  // Draws a text at its baseline, aligned left, centred or right (TA_LEFT, TA_CENTER,
  // TA_RIGHT), in the current font and the font data's colour, without a background.
  void OutputText(const QString& text, double x, double y, int alignment);
  // The width of a character in the current font, in inches: its design width at the
  // font's size, as the PDF writer measures it too.
  double CharWidth(char32_t codePoint);
  // The advance of each character of a text drawn at x (inches) in device pixels: where
  // the design widths put the character on the page's grid. Widths rounded to whole pixels
  // one character at a time add up, at the screen's few pixels to the em, to squeezed or
  // stretched words and spaces.
  std::vector<int> DeviceAdvances(const QString& text, double x);
  // Draws a bitmap stretched into the device rectangle: combined with what is there (AND)
  // when the snapshot asks for transparent bitmaps, else copied.
  void StretchBits(const TRect& dest, const TBitmap& bitmap);

private:
  const TSaveFont& FontData() const;
  void EnsureFont();
  // The corners in device pixels, ordered, with the frame mode's adjustment of the pen.
  TRect FramedRect(double x1, double y1, double x2, double y2);

  HFont FCurrFont;
};

} // namespace qx
