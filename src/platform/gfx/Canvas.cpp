/*
 * Draws lines, shapes, pictures and text in the manner of the Windows GDI canvas, but through Qt.
 * A canvas has at most one target, a painter lent by the caller or an image it opens a painter on
 * for each operation; with neither, drawing calls do nothing. Apart from FloodFill, which works on
 * the image's pixels itself, drawing goes through a PaintScope, and the shapes then turn the
 * current Pen and Brush into Qt's with ApplyPen and ApplyBrush. Text ends in ExtTextOut, which
 * places each glyph itself from a list of advances. Clip, colours, alignment and the selected font
 * are kept as plain state and take effect at the next operation.
 */
#include "platform/gfx/Canvas.h"

#include "platform/gfx/Graphic.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

namespace qx {

// The painter for one drawing operation, with the clip applied; restores its state after.
class TCanvas::PaintScope {
public:
  // A lent painter is saved here and restored in the destructor, so its owner finds pen, clip and
  // transform as they were. On an image a painter is made for this scope alone; Qt allows one
  // active painter on an image at a time, so scopes on the same image must not be nested.
  explicit PaintScope(TCanvas& canvas) {
    if (canvas.Painter) {
      Active = canvas.Painter;
      Active->save();
    } else if (canvas.Image && !canvas.Image->isNull()) {
      Own = std::make_unique<QPainter>(canvas.Image);
      Active = Own.get();
    }
    if (Active && canvas.Clipping) {
      const TRect& c = canvas.Clip;
      // Intersecting keeps a clip the lent painter already has: the canvas can narrow it but not
      // widen it.
      Active->setClipRect(QRect(c.Left, c.Top, c.Width(), c.Height()), Qt::IntersectClip);
    }
  }
  ~PaintScope() {
    if (Own) Own->end();
    else if (Active) Active->restore();
  }
  // A copy would restore the same painter a second time.
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  QPainter* operator->() const { return Active; }
  explicit operator bool() const { return Active != nullptr; }
  QPainter& operator*() const { return *Active; }

private:
  std::unique_ptr<QPainter> Own;
  QPainter* Active = nullptr;
};

namespace {

// The pen is the source and what is on the surface the destination. The modes without a case paint
// normally here; black, white and nop get their effect in ApplyPen.
QPainter::CompositionMode ModeFor(TPenMode mode) {
  switch (mode) {
  case TPenMode::pmXor: return QPainter::RasterOp_SourceXorDestination;
  case TPenMode::pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
  case TPenMode::pmMask: return QPainter::RasterOp_SourceAndDestination;
  case TPenMode::pmMerge: return QPainter::RasterOp_SourceOrDestination;
  case TPenMode::pmNot: return QPainter::RasterOp_NotDestination;
  case TPenMode::pmNotCopy: return QPainter::RasterOp_NotSource;
  case TPenMode::pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
  case TPenMode::pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
  case TPenMode::pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
  case TPenMode::pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
  case TPenMode::pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
  case TPenMode::pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
  default: return QPainter::CompositionMode_SourceOver;
  }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle style) {
  switch (style) {
  case TBrushStyle::bsSolid: return Qt::SolidPattern;
  case TBrushStyle::bsClear: return Qt::NoBrush;
  case TBrushStyle::bsHorizontal: return Qt::HorPattern;
  case TBrushStyle::bsVertical: return Qt::VerPattern;
  case TBrushStyle::bsFDiagonal: return Qt::FDiagPattern;
  case TBrushStyle::bsBDiagonal: return Qt::BDiagPattern;
  case TBrushStyle::bsCross: return Qt::CrossPattern;
  case TBrushStyle::bsDiagCross: return Qt::DiagCrossPattern;
  }
  return Qt::SolidPattern;
}

// Angle in degrees, counter-clockwise from the x axis, of a point seen from a centre.
double AngleOf(double cx, double cy, int x, int y) {
  // The y difference is negated because y grows downwards on the surface: from centre (10, 10) the
  // point (10, 0) gives atan2(10, 0), 90 degrees, which is straight up. Results lie between -180
  // and 180.
  return std::atan2(-(y - cy), x - cx) * 180.0 / std::numbers::pi;
}

} // namespace

TCanvas::TCanvas() = default;

// The image stays the caller's and must outlive its use here.
TCanvas::TCanvas(QImage* image) : Image(image) {}

TCanvas::~TCanvas() = default;

void TCanvas::SetImage(QImage* image) {
  Image = image;
  Painter = nullptr;
}

// A painter takes the place of the image. Passing null ends the loan but does not bring the
// earlier image back: SetImage has to be called again before anything is drawn.
void TCanvas::SetPainter(QPainter* painter) {
  Painter = painter;
  if (painter) Image = nullptr;
}

// Returns the font selected before, so that the caller can put it back later. A null font ends the
// selection, and CurrentFont falls back to Font.
HFont TCanvas::SelectFont(HFont font) { return std::exchange(Selected, std::move(font)); }

HFont TCanvas::CurrentFont() const { return Selected ? Selected : Font.Handle(); }

TTextMetric TCanvas::GetTextMetrics() const { return CurrentFont()->Metrics(); }

TSize TCanvas::TextExtent(const QString& text) const {
  if (text.isEmpty()) return {0, 0};
  return CurrentFont()->TextExtent(text);
}

// Both ends are included: 'A' to 'C' gives three entries, in that order. A reversed range gives
// none.
std::vector<TABC> TCanvas::GetCharABCWidths(char32_t first, char32_t last) const {
  std::vector<TABC> result;
  if (last < first) return result;
  const HFont font = CurrentFont();
  result.reserve(last - first + 1);
  for (char32_t c = first; c <= last; ++c) result.push_back(font->CharABC(c));
  return result;
}

void TCanvas::SetClipRect(const TRect& rect) {
  Clipping = true;
  Clip = rect;
}

void TCanvas::ClearClipRect() { Clipping = false; }

void TCanvas::ApplyPen(QPainter& painter) const {
  if (Pen.Style() == TPenStyle::psClear) {
    painter.setPen(Qt::NoPen);
    return;
  }
  QPen pen(ToQColor(Pen.Color()));
  // Qt takes a width of 0 as a special pen that ignores scaling, so the least width is 1.
  pen.setWidth(std::max(1, Pen.Width()));
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  switch (Pen.Style()) {
  case TPenStyle::psDash: pen.setStyle(Qt::DashLine); break;
  case TPenStyle::psDot:
  case TPenStyle::psAlternate: pen.setStyle(Qt::DotLine); break;
  case TPenStyle::psDashDot: pen.setStyle(Qt::DashDotLine); break;
  case TPenStyle::psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
  default: pen.setStyle(Qt::SolidLine); break;
  }
  if (Pen.Mode() == TPenMode::pmBlack) pen.setColor(Qt::black);
  if (Pen.Mode() == TPenMode::pmWhite) pen.setColor(Qt::white);
  painter.setPen(pen);
  // Without a pen the outline is left out, while a shape's brush still fills it.
  if (Pen.Mode() == TPenMode::pmNop) painter.setPen(Qt::NoPen);
  // The mode stays set on the painter, so the fill of the same shape is combined with the surface
  // in the same way as its outline.
  painter.setCompositionMode(ModeFor(Pen.Mode()));
}

void TCanvas::ApplyBrush(QPainter& painter) const {
  // A bitmap that holds something wins over the brush's colour and style, and is tiled over the
  // area.
  if (Brush.Bitmap() && !Brush.Bitmap()->Empty()) {
    painter.setBrush(QBrush(Brush.Bitmap()->Image()));
    return;
  }
  QBrush brush(ToQColor(Brush.Color()), QtBrushStyle(Brush.Style()));
  painter.setBrush(brush);
  // The background shows in the gaps of hatched styles: BkColor where the mode is opaque, else
  // what was there before.
  painter.setBackgroundMode(BkMode == TBkMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
  painter.setBackground(ToQColor(BkColor));
}

void TCanvas::MoveTo(int x, int y) { Position = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  if (PaintScope p{*this}) {
    ApplyPen(*p);
    // The half pixel puts both ends in the middle of their pixels.
    p->drawLine(QPointF(Position.X + 0.5, Position.Y + 0.5), QPointF(x + 0.5, y + 0.5));
  }
  // The position moves even where there was nothing to draw on, so the next LineTo starts from the
  // right place.
  Position = {x, y};
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (PaintScope p{*this}) {
    ApplyPen(*p);
    ApplyBrush(*p);
    // The platform's rectangle covers x1..x2-1; the outline lies inside it.
    const double inset = Pen.Style() == TPenStyle::psClear ? 0.0 : std::max(1, Pen.Width()) / 2.0;
    // With x from 0 to 10 and a pen 3 wide, the inset is 1.5 and the path runs from 1.5 to 8.5;
    // the stroke, 1.5 to each side, then covers 0 to 10 exactly. Without a pen the fill alone
    // covers that width.
    p->drawRect(QRectF(x1 + inset, y1 + inset, x2 - x1 - 2 * inset, y2 - y1 - 2 * inset));
  }
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  if (PaintScope p{*this}) {
    ApplyPen(*p);
    ApplyBrush(*p);
    // x3 and y3 are the full width and height of the corner ellipse, while Qt takes radii, hence
    // the halves. The box is one less each way because a one pixel outline also takes the pixels
    // on its right and bottom edges: 0 to 10 gives a box 9 wide, drawn on pixels 0 to 9.
    p->drawRoundedRect(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1), x3 / 2.0, y3 / 2.0);
  }
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (PaintScope p{*this}) {
    ApplyPen(*p);
    ApplyBrush(*p);
    p->drawEllipse(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  }
}

// Draws counter-clockwise from the direction of (x3, y3) to that of (x4, y4), both seen from the
// centre of the box; the points need not lie on the ellipse. Kind 0 is an open arc, 1 a chord,
// anything else a pie.
void TCanvas::DrawArcShape(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                           int y4) {
  PaintScope p{*this};
  if (!p) return;
  ApplyPen(*p);
  const QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  const double cx = box.center().x();
  const double cy = box.center().y();
  const double start = AngleOf(cx, cy, x3, y3);
  double span = AngleOf(cx, cy, x4, y4) - start;
  // Keeps the sweep counter-clockwise: from 90 to 0 degrees the difference is -90, which becomes
  // 270. Two points in the same direction give 360, the whole ellipse.
  if (span <= 0) span += 360.0;
  // Qt counts arc angles in sixteenths of a degree, so 90 degrees is 1440.
  const int a = int(std::lround(start * 16));
  const int s = int(std::lround(span * 16));
  if (kind == 0) {
    p->drawArc(box, a, s);
    return;
  }
  ApplyBrush(*p);
  if (kind == 1) p->drawChord(box, a, s);
  else p->drawPie(box, a, s);
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  DrawArcShape(0, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  DrawArcShape(1, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  DrawArcShape(2, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  if (PaintScope p{*this}) {
    ApplyPen(*p);
    ApplyBrush(*p);
    QPolygonF poly;
    for (const TPoint& pt : points) poly << QPointF(pt.X + 0.5, pt.Y + 0.5);
    // Qt joins the last point to the first. Under the odd-even rule, an area the outline goes
    // round twice stays unfilled.
    p->drawPolygon(poly, Qt::OddEvenFill);
  }
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  if (PaintScope p{*this}) {
    ApplyPen(*p);
    QPolygonF poly;
    for (const TPoint& pt : points) poly << QPointF(pt.X + 0.5, pt.Y + 0.5);
    p->drawPolyline(poly);
  }
}

void TCanvas::FillRect(const TRect& rect) {
  if (PaintScope p{*this}) {
    ApplyBrush(*p);
    // No pen is applied, so there is no outline and the pen's mode plays no part; the fill covers
    // the full width and height.
    p->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), p->brush());
  }
}

void TCanvas::FrameRect(const TRect& rect) {
  if (PaintScope p{*this}) {
    const QColor c = ToQColor(Brush.Color());
    const QRect r(rect.Left, rect.Top, rect.Width(), rect.Height());
    // The strips below need at least one pixel each way. Returning here still restores the
    // painter, through the scope's destructor.
    if (r.width() <= 0 || r.height() <= 0) return;
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    // bottom() and right() are the last pixels inside the rectangle (left 0 and width 10 give
    // right 9), so the frame lies wholly within it.
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p->fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    p->fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
  }
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  if (PaintScope p{*this}) {
    QPen pen(Qt::black, 1, Qt::DotLine);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->drawRect(QRectF(rect.Left + 0.5, rect.Top + 0.5, rect.Width() - 1, rect.Height() - 1));
  }
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style) {
  if (!Image || Image->isNull() || !Image->rect().contains(x, y)) return;
  QImage& img = *Image;
  // Alpha is forced to opaque here and in the pixels read, so that colours alone are compared.
  const QRgb reference = ToQColor(color).rgb() | 0xFF000000u;
  const QRgb fill = ToQColor(Brush.Color()).rgb() | 0xFF000000u;
  // A surface filled with its own colour is done already; filling it would never end.
  if (style == TFillStyle::fsSurface && fill == reference) return;
  auto inside = [&](int px, int py) {
    const QRgb c = img.pixel(px, py) | 0xFF000000u;
    // A surface fill spreads over pixels of the given colour; otherwise the fill spreads up to a
    // border of that colour, and pixels that have the fill colour also stop it.
    return style == TFillStyle::fsSurface ? c == reference : (c != reference && c != fill);
  };
  if (!inside(x, y)) return;
  // A stack of its own instead of recursion, so that a large area does not use up the call stack.
  std::vector<QPoint> stack{{x, y}};
  while (!stack.empty()) {
    const QPoint pt = stack.back();
    stack.pop_back();
    // Neighbours are pushed untested, and a pixel may be pushed several times before it is filled.
    // The bounds come first, because inside() reads the pixel.
    if (!img.rect().contains(pt) || !inside(pt.x(), pt.y())) continue;
    img.setPixel(pt, fill);
    stack.push_back({pt.x() + 1, pt.y()});
    stack.push_back({pt.x() - 1, pt.y()});
    stack.push_back({pt.x(), pt.y() + 1});
    stack.push_back({pt.x(), pt.y() - 1});
  }
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  const HFont font = CurrentFont();
  std::vector<int> dx;
  // One advance for each code point, not for each UTF-16 unit, as ExtTextOut counts them in the
  // same way.
  ForEachCodePoint(text, [&](char32_t c) { dx.push_back(font->CharAdvance(c)); });
  ExtTextOut(x, y, text, dx);
}

// The sum of dx is the width used for alignment, background, underline and strike-out, so dx must
// hold an advance for each code point if these are to fit the text.
void TCanvas::ExtTextOut(int x, int y, const QString& text, const std::vector<int>& dx) {
  const HFont font = CurrentFont();
  // Summed wide and saturated: a huge font on a long text must not overflow.
  std::int64_t sum = 0;
  for (int d : dx) sum += d;
  const int width = int(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  PaintScope p{*this};
  if (!p || text.isEmpty()) {
    if (TextAlign & 1) Position.X = x + width;  // TA_UPDATECP
    return;
  }
  const TTextMetric& tm = font->Metrics();
  double dxAlign = 0;
  // TA_CENTER (6) contains the bit of TA_RIGHT (2), so it is compared whole and tested first;
  // TA_BASELINE (24) contains TA_BOTTOM (8) likewise. A width of 80 shifts the text by -40 centred
  // and by -80 right-aligned.
  if ((TextAlign & TA_CENTER) == TA_CENTER) dxAlign = -width / 2.0;
  else if (TextAlign & TA_RIGHT) dxAlign = -width;
  // Glyphs are placed from the baseline, which lies Ascent below y where y means the top of the
  // text.
  double baseline = tm.Ascent;
  if ((TextAlign & TA_BASELINE) == TA_BASELINE) baseline = 0;
  else if (TextAlign & TA_BOTTOM) baseline = -tm.Descent;

  QRawFont raw = font->RawAtSize();
  QList<quint32> glyphs;
  QList<QPointF> positions;
  double pen = 0;
  std::size_t i = 0;
  ForEachCodePoint(text, [&](char32_t c) {
    glyphs.append(font->Face().GlyphIndex(c));
    positions.append(QPointF(pen, 0));
    pen += i < dx.size() ? dx[i] : font->CharAdvance(c);
    ++i;
  });
  // The order matters: the text turns about (x, y), and the alignment shift comes after the turn,
  // so it runs along the slanted text.
  p->translate(x, y);
  // Escapement is in tenths of a degree counter-clockwise, while Qt turns clockwise: 900 becomes
  // -90, text running upwards.
  if (font->LogFont().Escapement != 0) p->rotate(-font->LogFont().Escapement / 10.0);
  p->translate(dxAlign, baseline);
  // Painted before the glyphs, which it would otherwise cover.
  if (BkMode == TBkMode::Opaque)
    p->fillRect(QRectF(0, -tm.Ascent, width, tm.Height), ToQColor(BkColor));
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  p->setPen(ToQColor(TextColor));
  p->drawGlyphRun(QPointF(0, 0), run);
  const FontFace& face = font->Face();
  // Turns the face's design units into pixels. At a scale of 0.01, a thickness of 100 is 1 pixel
  // and a position of -150 is 1.5 pixels below the baseline, since the face measures upwards and
  // the painter downwards.
  const double scale = font->EmPixels() / face.UnitsPerEm();
  const QColor textColor = ToQColor(TextColor);
  if (font->LogFont().Underline) {
    const double h = std::max(1.0, face.UnderlineThickness() * scale);
    p->fillRect(QRectF(0, -face.UnderlinePosition() * scale - h / 2, width, h), textColor);
  }
  if (font->LogFont().StrikeOut) {
    const double h = std::max(1.0, face.StrikeoutSize() * scale);
    p->fillRect(QRectF(0, -face.StrikeoutPosition() * scale - h / 2, width, h), textColor);
  }
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const QString& text) {
  const bool wasClipping = Clipping;
  const TRect oldClip = Clip;
  // Filled before the clip is changed, so the fill still obeys the caller's clip.
  if (Brush.Style() != TBrushStyle::bsClear) FillRect(rect);
  SetClipRect(rect);
  const TBkMode oldMode = BkMode;
  // An opaque text background would paint BkColor over the fill just made.
  BkMode = TBkMode::Transparent;
  TextOut(x, y, text);
  BkMode = oldMode;
  // Put back directly, as SetClipRect would turn clipping on even where it was off.
  Clipping = wasClipping;
  Clip = oldClip;
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  if (PaintScope p{*this}) graphic.Draw(*p, QRectF(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  if (PaintScope p{*this}) graphic.Draw(*p, QRectF(rect.Left, rect.Top, rect.Width(), rect.Height()));
}

void TCanvas::StretchBits(const TRect& rect, const TBitmap& bitmap, TRasterOp op) {
  if (bitmap.Image().isNull()) return;
  if (PaintScope p{*this}) {
    // Combining with AND leaves the surface as it is under white and makes it black under black,
    // as masks need. Any other operation draws the picture normally.
    if (op == TRasterOp::SrcAnd) p->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p->drawImage(QRectF(rect.Left, rect.Top, rect.Width(), rect.Height()), bitmap.Image());
  }
}

void TCanvas::BrushCopy(const TRect& dest, const TGraphic& bitmap, const TRect& source,
                        TColor color) {
  const auto* bmp = dynamic_cast<const TBitmap*>(&bitmap);
  if (!bmp) return;
  // Works on a copy, so the bitmap itself keeps its colours; in this format setPixel takes a
  // colour, where a palette image would take an index.
  QImage part = bmp->Image()
                    .copy(QRect(source.Left, source.Top, source.Width(), source.Height()))
                    .convertToFormat(QImage::Format_ARGB32);
  const QRgb key = ToQColor(color).rgb() | 0xFF000000u;
  const QRgb brush = ToQColor(Brush.Color()).rgb() | 0xFF000000u;
  for (int yy = 0; yy < part.height(); ++yy)
    for (int xx = 0; xx < part.width(); ++xx)
      if ((part.pixel(xx, yy) | 0xFF000000u) == key) part.setPixel(xx, yy, brush);
  if (PaintScope p{*this})
    p->drawImage(QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()), part);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
  if (!source.Image) return;
  // The pixels are copied before a painter is opened, so source and destination may be the same
  // canvas, even where the rectangles overlap.
  const QImage part = source.Image->copy(
      QRect(sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height()));
  if (PaintScope p{*this})
    p->drawImage(QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()), part);
}

} // namespace qx
