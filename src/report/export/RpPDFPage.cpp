// The page of a PDF document: its object text and its content operators (paths, text,
// images), writing colours, dash and line width only when they change.

#include "report/export/RpRenderPDF.h"

#include "report/engine/composer/Units.h"

#include <cmath>
#include <numbers>

namespace qx {

namespace {

// A clear and a solid brush need no pattern, so SetPenAndBrush selects one only for the styles
// that pass this test.
bool IsHatch(TBrushStyle style) {
  return style != TBrushStyle::bsClear && style != TBrushStyle::bsSolid;
}

// The figures in brackets are alternating lengths of dash and gap in PDF units, so "[13 6] 0 d"
// draws 13 and skips 6. Empty brackets give a solid line, which is also the answer for a style not
// listed.
const char* DashFor(TPenStyle style) {
  switch (style) {
  case TPenStyle::psDash: return "[13 6] 0 d";
  case TPenStyle::psDot: return "[2] 0 d";
  case TPenStyle::psDashDot: return "[8 4 1 4] 0 d";
  case TPenStyle::psDashDotDot: return "[10 3 2 2 2 3] 0 d";
  default: return "[] 0 d";
  }
}

// The angle of a point seen from the centre of an ellipse, counter-clockwise on the page, as
// the ellipse's own parameter (so a point on the ray through it lies on the ellipse there).
double ArcAngle(double px, double py, double cx, double cy, double rx, double ry) {
  // Y grows downwards here, so a smaller py lies above the centre and gives 90. A point on the
  // centre itself gives 270.
  if (px == cx) return cy > py ? 90 : 270;
  // Dividing by the radii turns the ellipse into a unit circle: with rx 2 and ry 1, a point 2
  // right of and 1 above the centre gives 45 degrees. A zero radius is replaced by 1 to avoid
  // dividing by zero.
  const double dx = (px - cx) / (rx != 0 ? rx : 1);
  const double dy = (cy - py) / (ry != 0 ? ry : 1);
  double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
  if (a < 0) a += 360;
  return a;
}

} // namespace

TRPPDFPage::TRPPDFPage(TRvRenderPDF& owner) : TRPPDFObject(owner), PageContent(owner) {}

void TRPPDFPage::WriteObject() {
  auto& w = FRvRenderPDF;
  w.WriteLine(QStringLiteral("<<"));
  w.WriteLine(QStringLiteral("/Type /Page"));
  if (w.Streaming())
    w.WriteLine(QStringLiteral("/Parent        0 R"));
  else
    w.WriteLineFmt("/Parent %d 0 R", w.PagesID());
  w.WriteLine(QStringLiteral("/Resources <<"));
  w.WritePageResources();
  w.WriteLineFmt("/ProcSet %d 0 R", w.ProcSetID());
  w.WriteLine(QStringLiteral(">>"));
  QByteArray box;
  TPdfBytes(box)
      .T("/MediaBox [0 0 ").Fixed(InchesToPoints(PageWidth), 0).T(" ").Fixed(InchesToPoints(PageHeight), 0).T("]");
  w.WriteLine(QString::fromLatin1(box));
  // The content stream is referred to by number alone, so it must be the object numbered directly
  // after this page.
  w.WriteLineFmt("/Contents %d 0 R", ID + 1);
  if (!Links.empty()) {
    w.WriteLine(QStringLiteral("/Annots ["));
    for (const auto& link : Links) w.WriteLineFmt("%d 0 R", link->ID);
    w.WriteLine(QStringLiteral("]"));
  }
  w.WriteLine(QStringLiteral(">>"));
}

void TRPPDFPage::AddLink(double x1, double y1, double x2, double y2, const QString& uri) {
  if (FRvRenderPDF.DisableHyperlinks) return;
  Links.push_back(std::make_unique<TPDFLink>(FRvRenderPDF, PageHeight, x1, y1, x2, y2, uri));
}

// Empty values compare as changed, so the next SetPenAndBrush and PrintLeft write their operators
// again whatever the current settings are.
void TRPPDFPage::ForgetState() {
  LastTextColor.reset();
  LastPenColor.reset();
  LastPenWidth.reset();
  LastPenStyle.reset();
  LastBrushColor.reset();
  LastBrushStyle.reset();
  LastHatch = false;
}

void TRPPDFPage::PrintPenColor() {
  Op().Color(PenColor).T(" RG\r\n");
  LastPenColor = PenColor;
  LastTextColor.reset();
}

// Operator rg sets the one fill colour that shapes and text share, so the remembered text colour
// no longer holds. It also replaces a selected pattern, and clearing LastBrushStyle makes
// SetPenAndBrush select the hatch again.
void TRPPDFPage::PrintBrushColor() {
  Op().Color(BrushColor).T(" rg\r\n");
  LastBrushColor = BrushColor;
  LastTextColor.reset();
  LastBrushStyle.reset();
}

// Brings the page's graphics state in line with the renderer's pen and brush. The brush colour
// must come before the brush style, because PrintBrushColor clears LastBrushStyle and the style
// test below relies on that.
void TRPPDFPage::SetPenAndBrush() {
  auto& w = FRvRenderPDF;
  const TPenStyle penStyle = w.PenStyle();
  if (!LastPenStyle || *LastPenStyle != penStyle) {
    Op().T(DashFor(penStyle)).T("\r\n");
    LastPenStyle = penStyle;
  }
  if (!LastPenColor || *LastPenColor != PenColor) PrintPenColor();
  if (!LastBrushColor || *LastBrushColor != BrushColor) PrintBrushColor();
  const TBrushStyle brushStyle = w.BrushStyle();
  if (!LastBrushStyle || *LastBrushStyle != brushStyle) {
    if (IsHatch(brushStyle)) {
      Op().T("/Pattern cs\r\n/").Ansi(w.FindPattern()).T(" scn\r\n");
      LastHatch = true;
    } else if (LastHatch) {
      // Selecting a colour space resets the fill colour to black, so the brush colour is written
      // again even if it has not changed.
      Op().T("/DeviceRGB cs\r\n");
      PrintPenColor();
      PrintBrushColor();
      LastHatch = false;
    }
    LastBrushStyle = brushStyle;
  }
  if (!LastPenWidth || *LastPenWidth != w.PenWidth) {
    Op().N(InchesToPoints(w.PenWidth)).T("w \r\n");
    LastPenWidth = w.PenWidth;
  }
}

// The close flag matters only for a path that is stroked and not filled: b closes the path itself,
// and f fills an open path as if it were closed. With neither stroke nor fill, n still has to end
// the path.
void TRPPDFPage::PaintPath(bool close) {
  const bool stroke = FRvRenderPDF.DoStroke();
  const bool fill = FRvRenderPDF.DoFill();
  PathOpen = false;
  if (stroke && fill)
    Op().T("b\r\n");
  else if (fill)
    Op().T("f\r\n");
  else if (stroke)
    Op().T(close ? "s\r\n" : "S\r\n");
  else
    Op().T("n\r\n");
}

void TRPPDFPage::MoveTo(double x, double y) {
  // PDF does not allow state operators between the start of a path and its painting, so pen and
  // brush are settled before m.
  SetPenAndBrush();
  Op().N(XToPoints(x)).N(YToPoints(y)).T("m\r\n");
  PathOpen = true;
  CurrentX = x;
  CurrentY = y;
}

void TRPPDFPage::LineTo(double x, double y, bool doClosePath) {
  SetPenAndBrush();
  // A line after a painted path starts again where the previous line ended.
  if (!PathOpen) Op().N(XToPoints(CurrentX)).N(YToPoints(CurrentY)).T("m\r\n");
  PathOpen = true;
  Op().N(XToPoints(x)).N(YToPoints(y)).T("l ");
  CurrentX = x;
  CurrentY = y;
  // Despite its name, doClosePath ends and paints the path; it does not draw a line back to the
  // start when the path is only stroked.
  if (doClosePath) PaintPath(false);
}

void TRPPDFPage::Rectangle(double x1, double y1, double x2, double y2, bool isClipping) {
  if (!FRvRenderPDF.DoStroke() && !FRvRenderPDF.DoFill()) return;
  SetPenAndBrush();
  // The height is the difference of two converted positions, so it carries the sign of the PDF's y
  // direction; re accepts a negative height.
  Op().N(XToPoints(x1)).N(YToPoints(y1)).N(InchesToPoints(x2 - x1)).N(YToPoints(y2) - YToPoints(y1)).T("re ");
  if (isClipping)
    Op().T("W n \r\n");
  else
    PaintPath(false);
}

// Writes no state and opens no path, so a MoveTo or LineTo must come first. The first two points
// are the Bézier controls and the third is the end, which becomes the current point.
void TRPPDFPage::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Op().N(XToPoints(x1)).N(YToPoints(y1)).N(XToPoints(x2)).N(YToPoints(y2)).N(XToPoints(x3)).N(YToPoints(y3))
      .T("c\r\n");
  CurrentX = x3;
  CurrentY = y3;
}

void TRPPDFPage::PolyLine(const std::vector<TInchPoint>& points, bool polygon) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The first point is reached by a line as well, so the path begins at the current point.
    LineTo(points[i].X, points[i].Y, false);
    if (!polygon && i % 4 == 3) Op().T("\r\n");
  }
  PaintPath(polygon);
}

TRPPDFPage::EllipsePts TRPPDFPage::GetEllipsePts(double x1, double y1, double x2, double y2) const {
  const auto& w = FRvRenderPDF;
  double e = 0;
  // A stroke is centred on its path, so moving the outline by half the pen width keeps the whole
  // stroke inside or outside the given box.
  if (w.FrameMode == fmInside) e = w.PenWidth / 2;
  if (w.FrameMode == fmOutside) e = -w.PenWidth / 2;
  const double xa = std::min(x1, x2) + e, xe = std::max(x1, x2) - e;
  const double ya = std::min(y1, y2) + e, ye = std::max(y1, y2) - e;
  // About 0.5523, the control distance with which a cubic Bézier curve approximates a quarter
  // circle. For a box from 0 to 2 with no inset, the five x values are 0, 0.4477, 1, 1.5523 and 2.
  const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1);
  const double xc = (xa + xe) / 2, yc = (ya + ye) / 2;
  return {xa, xc - k * (xc - xa), xc, xc + k * (xc - xa), xe,
          ya, yc - k * (yc - ya), yc, yc + k * (yc - ya), ye};
}

void TRPPDFPage::Ellipse(double x1, double y1, double x2, double y2) {
  SetPenAndBrush();
  const EllipsePts p = GetEllipsePts(x1, y1, x2, y2);
  // Four quarter curves run from the top through right, bottom and left, and end where they began,
  // so no closing line is needed.
  MoveTo(p.XC, p.YA);
  CurveTo(p.XD, p.YA, p.XE, p.YB, p.XE, p.YC);
  CurveTo(p.XE, p.YD, p.XD, p.YE, p.XC, p.YE);
  CurveTo(p.XB, p.YE, p.XA, p.YD, p.XA, p.YC);
  CurveTo(p.XA, p.YB, p.XB, p.YA, p.XC, p.YA);
  PaintPath(false);
}

void TRPPDFPage::RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) {
  SetPenAndBrush();
  // The corners are the quarters of one ellipse with diameters x3 and y3, pulled apart by h and v.
  // A box 4 wide with x3 = 1 gives h = 3. If x3 exceeds the width, h turns negative and the
  // straight edges run backwards.
  const EllipsePts p = GetEllipsePts(x1, y1, x1 + x3, y1 + y3);
  const double h = x2 - x1 - x3, v = y2 - y1 - y3;
  MoveTo(p.XC, p.YA);
  LineTo(p.XC + h, p.YA, false);
  CurveTo(p.XD + h, p.YA, p.XE + h, p.YB, p.XE + h, p.YC);
  LineTo(p.XE + h, p.YC + v, false);
  CurveTo(p.XE + h, p.YD + v, p.XD + h, p.YE + v, p.XC + h, p.YE + v);
  LineTo(p.XC, p.YE + v, false);
  CurveTo(p.XB, p.YE + v, p.XA, p.YD + v, p.XA, p.YC + v);
  LineTo(p.XA, p.YC, false);
  CurveTo(p.XA, p.YB, p.XB, p.YA, p.XC, p.YA);
  PaintPath(false);
}

// Leaves the path unpainted so that the caller can extend or paint it. It returns false, with no
// path begun, when both angles are equal.
bool TRPPDFPage::Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4) {
  SetPenAndBrush();
  Op().T("% arc code\r\n");
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const double rx = std::abs(x2 - x1) / 2, ry = std::abs(y2 - y1) / 2;
  const double start = ArcAngle(x3, y3, cx, cy, rx, ry);
  const double end = ArcAngle(x4, y4, cx, cy, rx, ry);
  if (start == end) return false;
  double sweep = end - start;
  // The arc runs counter-clockwise from start to end, so 350 to 10 is a sweep of 20 degrees.
  if (sweep < 0) sweep += 360;
  // When start is the larger angle, each segment is built reversed and the segments are later
  // drawn last to first. The same arc is covered, but drawn from end to start.
  const double h = start > end ? -1 : 1;
  int n = 1;
  while (sweep / n > 90) ++n;
  // Half the angle of one segment. A sweep of 200 gives three segments, as 100 is still over 90.
  const double phi = sweep / (2 * n) * std::numbers::pi / 180;
  const double c = std::cos(phi), s = std::sin(phi);
  const double l = h * (1 - c) * (c - 3) / (3 * s);
  // The four Bézier points of an arc on the unit circle, symmetric about the x axis. The loop
  // below turns them to each segment's middle angle and scales them by the radii.
  const double unit[4][2] = {{c, -h * s}, {(4 - c) / 3, l}, {(4 - c) / 3, -l}, {c, h * s}};
  struct Segment {
    double X[4], Y[4];
  };
  std::vector<Segment> segments(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double m = (start + (i + 0.5) * sweep / n) * std::numbers::pi / 180;
    for (int j = 0; j < 4; ++j) {
      const double xr = unit[j][0] * std::cos(m) - unit[j][1] * std::sin(m);
      const double yr = unit[j][0] * std::sin(m) + unit[j][1] * std::cos(m);
      segments[std::size_t(i)].X[j] = cx + rx * xr;
      segments[std::size_t(i)].Y[j] = cy - ry * yr;
    }
  }
  if (end >= start) {
    MoveTo(segments.front().X[0], segments.front().Y[0]);
    for (const Segment& g : segments) CurveTo(g.X[1], g.Y[1], g.X[2], g.Y[2], g.X[3], g.Y[3]);
  } else {
    MoveTo(segments.back().X[0], segments.back().Y[0]);
    for (auto g = segments.rbegin(); g != segments.rend(); ++g)
      CurveTo(g->X[1], g->Y[1], g->X[2], g->Y[2], g->X[3], g->Y[3]);
  }
  return true;
}

void TRPPDFPage::PrintLeft(double x, double y, const QString& text) {
  auto& w = FRvRenderPDF;
  TRPPDFFont& font = w.CurrentFont();
  const double size = w.TextSize();
  // Measured only for a link or a rule, which most text has not.
  auto width = [&] { return font.GetTextWidth(size, text); };
  const double lh = w.LineHeight();
  if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
    AddLink(x, y + 0.2 * lh, x + width(), y - 0.6 * lh, text);
  if (!w.Hyperlink().isEmpty()) AddLink(x, y + 0.2 * lh, x + width(), y - 0.6 * lh, w.Hyperlink());
  Op().T("BT\r\n");
  // Text is painted with the fill colour, so writing it here also invalidates the remembered brush
  // colour.
  if (!LastTextColor || *LastTextColor != TextColor) {
    Op().Color(TextColor).T(" rg\r\n");
    LastTextColor = TextColor;
    LastPenColor.reset();
    LastBrushColor.reset();
  }
  Op().T("/").Ansi(font.ObjectName()).T(" ").N(size, 2).T("Tf\r\n");
  // The shift comes after the links are placed, so a link area stays on the normal line while
  // underline and strikeout follow the shifted text.
  if (w.Superscript()) y -= lh / 2;
  if (w.Subscript()) y += lh / 2;
  Op().N(XToPoints(x)).N(YToPoints(y)).T("Td\r\n");
  const double rotation = w.FontRotation();
  if (rotation != 0) {
    const double a = rotation * std::numbers::pi / 180;
    // Tm replaces the whole text matrix rather than adding to it, so the position is given again
    // along with the rotation.
    Op().N(std::cos(a)).N(std::sin(a)).N(-std::sin(a)).N(std::cos(a)).N(XToPoints(x)).N(YToPoints(y)).T("Tm\r\n");
  }
  {
    TPdfBytes out = Op();
    font.AppendTextOperand(out, text);
    out.T("Tj\r\nET\r\n");
  }
  if (rotation != 0 || (!w.UnderlineFont() && !w.StrikeoutFont())) return;
  const double ruled = width();
  // The rule is drawn with a solid pen in the text colour whatever pen the page holds.
  const double savedWidth = w.PenWidth;
  const TColor savedColor = PenColor;
  TRvRenderPDF::StyleScope solid(w, TPenStyle::psSolid, TBrushStyle::bsClear);
  PenColor = TextColor;
  if (w.UnderlineFont()) {
    // The width must be set before MoveTo, which writes it. At size 10 the line is 0.0154 inch
    // thick and lies 0.0231 inch below the baseline.
    w.PenWidth = (size + 1) * 0.0014;
    MoveTo(x, y + 1.5 * w.PenWidth);
    LineTo(x + ruled, y + 1.5 * w.PenWidth, true);
  }
  if (w.StrikeoutFont()) {
    w.PenWidth = (size + 1) * 0.0006;
    const double sy = y - PointsToInches(size) * 0.22;
    MoveTo(x, sy);
    LineTo(x + ruled, sy, true);
  }
  w.PenWidth = savedWidth;
  PenColor = savedColor;
}

void TRPPDFPage::OffsetForRotation(double& x, double& y, double width) const {
  const double r = FRvRenderPDF.FontRotation();
  if (r > 0 && r < 360) {
    const double a = r * std::numbers::pi / 180;
    // Steps back along the rotated baseline: at 90 degrees the text runs upwards, so x stays and y
    // moves down by the full width.
    x -= width * std::cos(a);
    y += width * std::sin(a);
  } else {
    x -= width;
  }
}

void TRPPDFPage::PrintCenter(double x, double y, const QString& text) {
  auto& w = FRvRenderPDF;
  OffsetForRotation(x, y, w.CurrentFont().GetTextWidth(w.TextSize(), text) / 2);
  PrintLeft(x, y, text);
}

void TRPPDFPage::PrintRight(double x, double y, const QString& text) {
  auto& w = FRvRenderPDF;
  OffsetForRotation(x, y, w.CurrentFont().GetTextWidth(w.TextSize(), text));
  PrintLeft(x, y, text);
}

void TRPPDFPage::TextRect(const TRect& rect, double x, double y, const QString& text) {
  auto& w = FRvRenderPDF;
  // A PDF clip can only be narrowed, so the clip set by Rectangle is undone by restoring the state
  // saved here.
  Op().T(" q \r\n");
  const double savedWidth = w.PenWidth;
  w.PenWidth = 0;
  Rectangle(PointsToInches(rect.Left), PointsToInches(rect.Top), PointsToInches(rect.Right),
            PointsToInches(rect.Bottom), true);
  PrintLeft(x, y, text);
  Op().T(" Q \r\n");
  // Q restored the state before q: what was written inside it must be written again.
  ForgetState();
  w.PenWidth = savedWidth;
}

void TRPPDFPage::PrintJPG(double x1, double y1, double x2, double y2, const QString& name) {
  const QString link = FRvRenderPDF.Hyperlink();
  if (!link.isEmpty()) AddLink(x1, y1, x2, y2, link);
  Op().T("q\r\n");
  // An image fills a unit square, so the matrix scales it to the box and puts its lower left
  // corner at x1, y2. A picture 2 inches wide gets a factor of 144.
  Op().N(InchesToPoints(x2 - x1)).T("0 0 ").N(InchesToPoints(y2 - y1)).N(XToPoints(x1)).N(YToPoints(y2)).T("cm\r\n");
  Op().T("/").Ansi(name).T(" Do\r\nQ\r\n");
}

} // namespace qx
