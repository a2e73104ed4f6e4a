#pragma once
// TCanvas: a drawing surface with a pen, a brush and a font over QPainter, with the
// platform's device-context semantics the report engine relies on: a font can be selected
// into the canvas apart from the canvas's own font object, text metrics and extents come
// from the font model (so measuring and drawing agree), text can be anchored at its
// baseline, shapes exclude their right and bottom edges, and a canvas without a paint
// device still measures (an information context).

#include "platform/gfx/FontModel.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/GfxTypes.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;

namespace qx {

class TBitmap;
class TGraphic;

// How copied pixels combine with those already there (the platform's raster operations).
enum class TRasterOp { SrcCopy, SrcAnd };

// Text alignment flags (the platform's TA_* values).
inline constexpr int TA_LEFT = 0;
inline constexpr int TA_TOP = 0;
inline constexpr int TA_RIGHT = 2;
inline constexpr int TA_CENTER = 6;
inline constexpr int TA_BOTTOM = 8;
inline constexpr int TA_BASELINE = 24;

class TCanvas {
public:
  TCanvas();
  // A canvas drawing on an image it does not own.
  explicit TCanvas(QImage* image);
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TCanvasFont Font;
  TPen Pen;
  TBrush Brush;

  // Where drawing goes: an image (a painter is opened per operation), an active painter
  // owned elsewhere (a printer page), or nothing (measuring only).
  void SetImage(QImage* image);
  void SetPainter(QPainter* painter);
  QPainter* ActivePainter() const { return Painter; }
  bool CanDraw() const { return Image || Painter; }

  // Device resolution (LOGPIXELSX / LOGPIXELSY).
  int DpiX = 96;
  int DpiY = 96;
  // A device of exactly two colours.
  bool Monochrome = false;

  // Selects a realised font into the canvas and answers the one selected before, null when
  // that was the font object's own font; null selects the font object's own font.
  HFont SelectFont(HFont font);
  // The font in use: the selected one, else the font object's.
  HFont CurrentFont() const;
  TTextMetric GetTextMetrics() const;
  TSize TextExtent(const QString& text) const;
  int TextWidth(const QString& text) const { return TextExtent(text).cx; }
  int TextHeight(const QString& text) const { return TextExtent(text).cy; }
  // ABC widths of the characters first..last in the current font.
  std::vector<TABC> GetCharABCWidths(char32_t first, char32_t last) const;

  TColor TextColor = clBlack;
  TColor BkColor = clWhite;
  TBkMode BkMode = TBkMode::Opaque;
  int TextAlign = TA_LEFT | TA_TOP;
  const TPoint& PenPos() const { return Position; }
  void SetPenPos(const TPoint& p) { Position = p; }

  // Drawing clipped to the rectangle (device pixels) while set.
  void SetClipRect(const TRect& rect);
  void ClearClipRect();

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);
  void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  void FillRect(const TRect& rect);
  void FrameRect(const TRect& rect);
  void DrawFocusRect(const TRect& rect);
  // Fills from a point on an image canvas; nothing on other devices.
  void FloodFill(int x, int y, TColor color, TFillStyle style);
  // Text at a point, anchored as TextAlign says, in the current font and TextColor.
  void TextOut(int x, int y, const QString& text);
  // TextOut with each character's advance given in device pixels (one for each code point),
  // as the caller measured the text: the alignment takes their sum for the text's width.
  void ExtTextOut(int x, int y, const QString& text, const std::vector<int>& dx);
  // Text clipped to a rectangle, its background filled unless the brush is clear.
  void TextRect(const TRect& rect, int x, int y, const QString& text);
  void Draw(int x, int y, const TGraphic& graphic);
  void StretchDraw(const TRect& rect, const TGraphic& graphic);
  // The bitmap's pixels stretched into the rectangle and combined by the raster operation,
  // whatever the bitmap's Transparent says (SrcAnd: white leaves the page as it is).
  void StretchBits(const TRect& rect, const TBitmap& bitmap, TRasterOp op);
  // Part of a bitmap into a rectangle, the pixels of Color replaced by the brush.
  void BrushCopy(const TRect& dest, const TGraphic& bitmap, const TRect& source, TColor color);
  void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);

private:
  class PaintScope;
  void DrawArcShape(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void ApplyPen(QPainter& painter) const;
  void ApplyBrush(QPainter& painter) const;

  QImage* Image = nullptr;
  QPainter* Painter = nullptr;
  HFont Selected;
  TPoint Position;
  bool Clipping = false;
  TRect Clip;
};

} // namespace qx
