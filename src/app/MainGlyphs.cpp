/*
 * Draws each speed button's picture from a few shapes on a square bitmap. DrawGlyph fills the
 * bitmap with the transparent colour, picks the coloured or the grey palette and passes a
 * GlyphPainter to Paint, which chooses the shapes by glyph. Both states share the same shapes, so
 * only the palette tells them apart. The shapes must leave the bottom-left pixel unpainted,
 * because it holds the transparent colour.
 */
#include "app/MainGlyphs.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"

#include <vector>

namespace qx {
namespace {

// The colour a glyph's background is painted in; the button shows it as transparent.
constexpr TColor Transparent = 0xFF00FF;

struct Palette {
  TColor Ink;    // outlines
  TColor Paper;  // pages and faces
  TColor Accent; // the colour that tells the buttons apart
};

// Canvas helpers with one outline colour, so that each glyph below is a few shapes.
class GlyphPainter {
public:
  // The pen is set once here and the shape helpers change only the brush, so a pen altered while
  // painting stays altered for the rest of the glyph.
  GlyphPainter(TCanvas& canvas, const Palette& palette) : Canvas(canvas), Colors(palette) {
    Canvas.Pen.SetColor(Colors.Ink);
  }
  void Box(int l, int t, int r, int b, TColor fill) {
    Canvas.Brush.SetColor(fill);
    Canvas.Rectangle(l, t, r, b);
  }
  void Shape(const std::vector<TPoint>& points, TColor fill) {
    Canvas.Brush.SetColor(fill);
    Canvas.Polygon(points);
  }
  void Round(int l, int t, int r, int b, TColor fill) {
    Canvas.Brush.SetColor(fill);
    Canvas.Ellipse(l, t, r, b);
  }
  void Line(int x1, int y1, int x2, int y2) {
    Canvas.MoveTo(x1, y1);
    Canvas.LineTo(x2, y2);
  }
  // A page with a folded corner and text lines from top to bottom.
  void Page(int l, int t, int r, int b, int top, int bottom) {
    // The top right corner is cut by 5 pixels. Page(5, 2, 19, 21, 8, 18) cuts from (14, 2) to (19,
    // 7) and puts text lines at y = 8, 11, 14 and 17, from x = 8 to 16.
    Shape({{l, t}, {r - 5, t}, {r, t + 5}, {r, b}, {l, b}}, Colors.Paper);
    for (int y = top; y <= bottom; y += 3) Line(l + 3, y, r - 3, y);
  }
  void Disk(int l, int t) {
    Box(l, t, l + 14, t + 14, Colors.Accent);
    Box(l + 3, t + 1, l + 11, t + 6, Colors.Paper);
  }
  // l is the left end and y the middle of the shaft. ArrowRight(0, 12) has its tip at (10, 12).
  void ArrowRight(int l, int y) { Shape({{l, y - 2}, {l + 5, y - 2}, {l + 5, y - 5}, {l + 10, y}, {l + 5, y + 5}, {l + 5, y + 2}, {l, y + 2}}, Colors.Accent); }
  void ArrowLeft(int l, int y) { Shape({{l + 10, y - 2}, {l + 5, y - 2}, {l + 5, y - 5}, {l, y}, {l + 5, y + 5}, {l + 5, y + 2}, {l + 10, y + 2}}, Colors.Accent); }

  TCanvas& Canvas;
  // Held by reference, so the palette must outlive the painter; DrawGlyph passes static ones.
  const Palette& Colors;
};

// Later shapes cover earlier ones, so the order of the calls within a case matters.
void Paint(GlyphPainter& g, TGlyph glyph) {
  const Palette& c = g.Colors;
  switch (glyph) {
  case TGlyph::Open:
    g.Shape({{2, 6}, {9, 6}, {11, 8}, {20, 8}, {20, 20}, {2, 20}}, c.Accent);
    g.Shape({{2, 20}, {6, 12}, {23, 12}, {20, 20}}, c.Paper);
    break;
  case TGlyph::New:
    g.Page(5, 2, 19, 21, 8, 18);
    break;
  case TGlyph::SaveAs:
    g.Disk(4, 4);
    g.Line(14, 20, 21, 13);
    break;
  case TGlyph::Backup:
    g.Disk(9, 5);
    g.ArrowRight(0, 12);
    break;
  case TGlyph::Restore:
    g.Disk(1, 5);
    g.ArrowLeft(13, 12);
    break;
  case TGlyph::Express:
    g.Shape({{13, 1}, {5, 13}, {11, 13}, {9, 22}, {19, 9}, {13, 9}, {16, 1}}, c.Accent);
    break;
  case TGlyph::PayPeriod:
    g.Box(3, 4, 21, 21, c.Paper);
    g.Box(3, 4, 21, 8, c.Accent);
    // The grid starts below the accent band: columns at x = 7, 11, 15 and 19, rows at y = 12, 16
    // and 20.
    for (int x = 7; x < 21; x += 4) g.Line(x, 8, x, 20);
    for (int y = 12; y < 21; y += 4) g.Line(3, y, 20, y);
    break;
  case TGlyph::Automatic:
    g.Round(3, 3, 21, 21, c.Accent);
    // The smaller disc covers the middle of the larger and leaves a ring 5 pixels wide.
    g.Round(8, 8, 16, 16, c.Paper);
    g.Line(12, 1, 12, 5);
    g.Line(12, 19, 12, 23);
    g.Line(1, 12, 5, 12);
    g.Line(19, 12, 23, 12);
    break;
  case TGlyph::Manual:
    g.Page(3, 2, 15, 21, 7, 18);
    g.Shape({{20, 5}, {23, 8}, {12, 19}, {9, 20}, {10, 16}}, c.Accent);
    break;
  case TGlyph::Reports:
    g.Page(6, 1, 20, 16, 6, 13);
    g.Page(3, 6, 17, 22, 11, 19);
    break;
  case TGlyph::Checks:
    g.Box(1, 6, 23, 18, c.Paper);
    g.Box(3, 8, 9, 11, c.Accent);
    g.Line(3, 15, 20, 15);
    g.Line(13, 10, 20, 10);
    break;
  case TGlyph::Post:
    g.Page(7, 1, 17, 12, 5, 8);
    g.Shape({{9, 12}, {15, 12}, {15, 14}, {18, 14}, {12, 19}, {6, 14}, {9, 14}}, c.Accent);
    g.Box(2, 18, 22, 22, c.Paper);
    break;
  case TGlyph::Help:
    g.Round(2, 2, 22, 22, c.Accent);
    // The circle above needs the thin ink outline, so the pen changes only now. Nothing sets it
    // back, as painter and bitmap serve this one glyph.
    g.Canvas.Pen.SetWidth(2);
    g.Canvas.Pen.SetColor(c.Paper);
    g.Canvas.Polyline({{8, 9}, {9, 7}, {12, 6}, {15, 7}, {16, 9}, {15, 11}, {12, 13}, {12, 15}});
    g.Line(12, 17, 12, 18);
    break;
  }
}

} // namespace

std::unique_ptr<TBitmap> DrawGlyph(TGlyph glyph, bool enabled) {
  static constexpr Palette Colour{0x404040, clWhite, 0x00A0E0};
  static constexpr Palette Greyed{clGray, 0xE0E0E0, clSilver};
  auto bitmap = std::make_unique<TBitmap>(GlyphSize, GlyphSize);
  TCanvas& canvas = bitmap->Canvas();
  // The fill comes before the painter is made, whose constructor sets the pen to the ink colour.
  canvas.Pen.SetColor(Transparent);
  canvas.Brush.SetColor(Transparent);
  canvas.FillRect({0, 0, GlyphSize, GlyphSize});
  GlyphPainter painter(canvas, enabled ? Colour : Greyed);
  Paint(painter, glyph);
  return bitmap;
}

} // namespace qx
