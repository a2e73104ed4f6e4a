/*
 * Draws one report page at a time into a bitmap shown inside a scroll box, with zoom, page margin,
 * shadow, rulers and grid. RenderPage limits the page number and hands over to the base class;
 * BeginPage then sizes the bitmap and paints the frame, page content goes through Canvas() with
 * positions from XI2D and YI2D, and EndPage publishes the picture. The ruler offsets, shadow depth
 * and zoom are shared by all these steps, so BeginPage has to set the offsets before anything is
 * placed. The fit-to-box zooms rely on paper and scroll bar sizes left by an earlier page.
 */
#include "report/engine/renderers/RpRenderPreview.h"

#include "platform/gfx/Graphic.h"
#include "platform/sys/Rounding.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// Percent. These limits apply to a zoom given as a number; the results of the two fit calculations
// are stored unclamped.
constexpr double MinZoom = 10;
constexpr double MaxZoom = 200;
// Pixels, the same at every zoom. The longest tick, 18, has to fit inside it.
constexpr int RulerBand = 20;
constexpr TColor clRulerYellow = 0x80FFFF;  // RGB 255, 255, 128
// Ticks or grid lines closer than this many pixels are not drawn: they would merge.
constexpr double MinLineSpacing = 2;

TColor ToTColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

bool HasVerticalRuler(TRulerType t) { return t == rtVertCm || t == rtBothCm || t == rtVertIn || t == rtBothIn; }
bool HasHorizontalRuler(TRulerType t) { return t == rtHorizCm || t == rtBothCm || t == rtHorizIn || t == rtBothIn; }
bool InchRuler(TRulerType t) { return t == rtHorizIn || t == rtVertIn || t == rtBothIn; }

// The length of the k-th tick of a ruler.
int TickLength(int k, bool inches) {
  // For inches k counts eighths, so k = 12 is the mark at one and a half and gets 15. Otherwise k
  // counts millimetres, so k = 25 also gets 15. The value 18 marks a whole unit, and DrawRulers
  // tests for exactly that length to decide where a label goes.
  if (inches) {
    if (k % 8 == 0) return 18;
    if (k % 8 == 4) return 15;
    if (k % 8 == 2 || k % 8 == 6) return 10;
    return 5;
  }
  if (k % 10 == 0) return 18;
  if (k % 10 == 5) return 15;
  return 5;
}

} // namespace

TRvRenderPreview::TRvRenderPreview(TComponent* owner) : TRvRenderCanvas(owner) { SetActive(false); }

// Covers a renderer destroyed between BeginPage and EndPage, which would otherwise leave the
// hourglass on the screen.
TRvRenderPreview::~TRvRenderPreview() { RestoreCursor(); }

TScrollBox* TRvRenderPreview::ScrollBox() const { return FScrollBox.Get(); }

void TRvRenderPreview::SetScrollBox(TScrollBox* box) {
  FScrollBox = box;
}

TBitmapImage* TRvRenderPreview::Image() const { return FImage.Get(); }

// Monochrome and a shadow exclude each other: switching one on switches the other off here and in
// SetShadowDepth. Switching monochrome off again does not bring the old shadow back.
void TRvRenderPreview::SetMonochrome(bool value) {
  FMonochrome = value;
  if (value) FShadowDepth = 0;
}

void TRvRenderPreview::SetShadowDepth(int value) {
  FShadowDepth = value;
  if (value > 0) FMonochrome = false;
}

int TRvRenderPreview::Pages() const {
  // The converter's count wins while it is positive; otherwise the count remembered by the last
  // BeginPage is used.
  if (const TRPConverter* player = Converter(); player && player->PageCount() > 0)
    return player->PageCount();
  return FPages;
}

double TRvRenderPreview::ZoomedX(double inches) const { return InchesToPixels(inches, XDPI()) * FZoom / 100.0; }

double TRvRenderPreview::ZoomedY(double inches) const { return InchesToPixels(inches, YDPI()) * FZoom / 100.0; }

// The ruler offset is added after zooming and rounding, because the ruler band does not scale with
// the page.
int TRvRenderPreview::XI2D(double pos) const { return ToDevicePixels(ZoomedX(pos)) + FAddX; }

int TRvRenderPreview::YI2D(double pos) const { return ToDevicePixels(ZoomedY(pos)) + FAddY; }

TCanvas& TRvRenderPreview::Canvas() {
  // Without an image, before the first page or after Clear, callers still get a valid canvas, that
  // of a 1 by 1 bitmap kept for reuse.
  if (TBitmapImage* image = Image()) return image->Bitmap().Canvas();
  if (!Scratch) Scratch = std::make_unique<TBitmap>(1, 1);
  return Scratch->Canvas();
}

void TRvRenderPreview::PrintBitmapRect(double x1, double y1, double x2, double y2, const TBitmap& bitmap) {
  Canvas().StretchDraw({XI2D(x1), YI2D(y1), XI2D(x2), YI2D(y2)}, bitmap);
}

// ---- Zoom ----

void TRvRenderPreview::SetZoomFactor(double value) {
  if (std::isnan(value)) return;
  // Negative values are requests, not percentages: -2 fits the page width and -1 the whole page.
  // Zero counts as a number and becomes 10.
  if (value <= -1.9) FZoom = ZoomPageWidthFactor();
  else if (value < 0) FZoom = ZoomPageFactor();
  else FZoom = std::clamp(value, MinZoom, MaxZoom);
  ZoomChangeEvent();
}

void TRvRenderPreview::ZoomIn() { SetZoomFactor(FZoom + ZoomInc); }

void TRvRenderPreview::ZoomOut() {
  // The test keeps the difference above zero, since a negative value would be taken by
  // SetZoomFactor as a request to fit the page.
  if (FZoom > ZoomInc) SetZoomFactor(FZoom - ZoomInc);
}

bool TRvRenderPreview::FitArea(TFitArea& area) const {
  const TScrollBox* box = ScrollBox();
  // Before a page was played there is no paper to fit.
  if (!box || !(PaperWidth > 0) || !(PaperHeight > 0)) return false;
  // Shadow and rulers keep their pixel size at every zoom, so they are taken off the room before a
  // factor is worked out.
  area.Width = box->Width() - FShadowDepth - FRulerWidth;
  area.Height = box->Height() - FShadowDepth - FRulerHeight;
  area.PageWidth = InchesToPixels(PaperWidth, XDPI());
  area.PageHeight = InchesToPixels(PaperHeight, YDPI());
  area.Margin = MarginPercent;
  return true;
}

namespace {

// The zoom (1 = 100) at which the page and its side margins fill `room` pixels across: a
// scaled margin grows with the zoom, a fixed one is the margin at zoom 100.
double WidthFactor(double room, double pageWidth, double margin, TMarginMethod method) {
  // With a page 800 pixels wide, a margin of 5 and a room of 440, the scaled method gives 440 /
  // 880 = 0.5. The fixed method first takes off two margins of 40 and gives 360 / 800 = 0.45.
  if (method == mmScaled) return room / (pageWidth * (margin / 50 + 1));
  return (room - 2 * RoundHalfEven(pageWidth * margin / 100)) / pageWidth;
}

} // namespace

// Works out one factor across and one down and takes the smaller, so that both directions fit. The
// margin above and below is also a percentage of the page width, as in BeginPage. When there is
// nothing to fit, the current zoom is returned unchanged.
double TRvRenderPreview::ZoomPageFactor() const {
  TFitArea a;
  if (!FitArea(a)) return FZoom;
  const double m = a.Margin;
  const double fx = WidthFactor(a.Width - 4, a.PageWidth, m, MarginMethod);
  const double fy = MarginMethod == mmScaled
                        ? (a.Height - 4) / (a.PageHeight + a.PageWidth * m / 50)
                        : (a.Height - 4 - 2 * RoundHalfEven(a.PageWidth * m / 100)) / a.PageHeight;
  return 100 * (fy < fx ? fy : fx);
}

double TRvRenderPreview::ZoomPageWidthFactor() const {
  TFitArea a;
  if (!FitArea(a)) return FZoom;
  double f = WidthFactor(a.Width - FHorzAdj, a.PageWidth, a.Margin, MarginMethod);
  // The margin in pixels at the factor just found, needed to tell whether the page with its
  // margins is taller than the box.
  const int margin = RoundHalfEven(a.PageWidth * a.Margin / 100 * (MarginMethod == mmScaled ? f : 1));
  // A page taller than the box brings a vertical bar, which takes width.
  if (a.PageHeight * f + 2 * margin > a.Height - FVertAdj)
    f = WidthFactor(a.Width - FHorzAdj - FScrollBarWidth, a.PageWidth, a.Margin, MarginMethod);
  return 100 * f;
}

void TRvRenderPreview::ZoomChangeEvent() {
  // With a handler assigned, the new zoom is only announced and redrawing is left to the handler.
  if (OnZoomChange) OnZoomChange(this);
  else RedrawPage();
}

void TRvRenderPreview::PageChangeEvent() {
  if (OnPageChange) OnPageChange(this);
}

// ---- Pages ----

void TRvRenderPreview::RenderPage(int pageNum) {
  int page = pageNum <= 0 ? 1 : pageNum;
  // With a page count of zero there is no upper limit, so the requested number passes through.
  if (Pages() > 0 && page > Pages()) page = Pages();
  FCurrentPage = page;
  TRvRenderCanvas::RenderPage(page);
}

void TRvRenderPreview::RedrawPage() { RenderPage(FCurrentPage); }

void TRvRenderPreview::NextPage() {
  // Steps past the end wrap to page 1: with 5 pages and a step of 2, page 4 leads to 1. On page 1
  // with no further page nothing is drawn.
  if (FCurrentPage + PageInc <= Pages()) RenderPage(FCurrentPage + PageInc);
  else if (FCurrentPage > 1) RenderPage(1);
}

void TRvRenderPreview::PrevPage() {
  // Wraps the other way: a step that would reach 0 or less goes to the last page.
  if (FCurrentPage - PageInc > 0) RenderPage(FCurrentPage - PageInc);
  else if (FCurrentPage != Pages()) RenderPage(Pages());
}

void TRvRenderPreview::Clear() {
  if (TBitmapImage* image = Image()) delete image;
  FImage = nullptr;
}

// ---- Drawing a page ----

void TRvRenderPreview::MeasureScrollBox(TScrollBox& box) {
  FScrollBarHeight = TControlScrollBar(box, TScrollBarKind::sbHorizontal).Size();
  FScrollBarWidth = TControlScrollBar(box, TScrollBarKind::sbVertical).Size();
  FHorzAdj = FVertAdj = ScrollBoxBorder(box);
}

void TRvRenderPreview::PrepareImage(TScrollBox& box) {
  TBitmapImage* image = Image();
  // The image is reused as long as it sits in the current box; a different box gets a new one,
  // created with that box's owner.
  if (image && image->Parent() == &box) return;
  image = new TBitmapImage(box.Owner());
  image->SetParent(&box);
  image->AutoSize = true;
  FImage = image;
}

void TRvRenderPreview::BeginPage() {
  TRvRenderCanvas::BeginPage();
  TScrollBox* box = ScrollBox();
  if (!box) RaiseReportError(Trans(QStringLiteral("ScrollBox must be assigned for RenderPreview component")));
  FPages = Converter()->PageCount();
  MeasureScrollBox(*box);
  PrepareImage(*box);
  FAddX = FAddY = 0;
  if (FMonochrome) FShadowDepth = 0;
  FRulerWidth = HasVerticalRuler(RulerType) ? RulerBand : 0;
  FRulerHeight = HasHorizontalRuler(RulerType) ? RulerBand : 0;
  FAddX = FRulerWidth;
  FAddY = FRulerHeight;
  // Saved only once. If a page began and never ended, a second save would store the hourglass as
  // the cursor to restore.
  if (!CursorSaved) {
    FSaveCursor = Screen.Cursor();
    CursorSaved = true;
  }
  Screen.SetCursor(TCursor::crHourGlass);
  PageChangeEvent();

  TControlScrollBar horz(*box, TScrollBarKind::sbHorizontal);
  TControlScrollBar vert(*box, TScrollBarKind::sbVertical);
  // The bars stand at 0 while the image is placed and the ranges are set, then return to the saved
  // positions, so a redraw keeps the user's view.
  FSaveHorzPos = horz.Position();
  FSaveVertPos = vert.Position();
  horz.SetPosition(0);
  vert.SetPosition(0);

  // Paper at the zoom plus shadow plus ruler: 8.5 inches at 96 pixels per inch and zoom 50 is 408,
  // and with a shadow of 5 and a ruler of 20 the bitmap is 433 wide. The limits keep at least one
  // pixel and cap very large pages.
  const int width = std::clamp(ToDevicePixels(ZoomedX(PaperWidth)) + FShadowDepth + FAddX, 1, MaxBitmapSide);
  const int height = std::clamp(ToDevicePixels(ZoomedY(PaperHeight)) + FShadowDepth + FAddY, 1, MaxBitmapSide);
  TBitmap& bitmap = Image()->Bitmap();
  bitmap.SetSize(width, height);
  TCanvas& canvas = bitmap.Canvas();
  canvas.DpiX = XDPI();
  canvas.DpiY = YDPI();
  // Fonts given in points (texts in rectangles) are drawn at the zoom.
  canvas.Font.PixelsPerInch = std::max(1, RoundHalfEven(YDPI() * FZoom / 100.0));
  DrawFrame(width, height);

  // Must follow the same margin rule as WidthFactor, or a fitted page would no longer fit the box.
  double margin = InchesToPixels(PaperWidth, XDPI()) * MarginPercent / 100;
  if (MarginMethod == mmScaled) margin *= FZoom / 100;
  const int m = std::clamp(RoundHalfEven(margin), 0, MaxBitmapSide);
  Image()->SetBounds(m, m, width, height);
  horz.SetRange(width + 2 * m);
  vert.SetRange(height + 2 * m);
  horz.SetPosition(FSaveHorzPos);
  vert.SetPosition(FSaveVertPos);
}

void TRvRenderPreview::EndPage() {
  TRvRenderCanvas::EndPage();
  if (TBitmapImage* image = Image()) {
    // Reduced only after the whole page is drawn, so that content in colour is converted too.
    if (FMonochrome) image->Bitmap().ReduceToMonochrome();
    image->PictureChanged();
  }
  RestoreCursor();
}

void TRvRenderPreview::EndDocument() {
  TRvRenderCanvas::EndDocument();
  // A page that failed half-way leaves no hourglass behind.
  RestoreCursor();
}

void TRvRenderPreview::RestoreCursor() {
  // Called from EndPage, EndDocument and the destructor; the flag lets only the first call after a
  // save act, so a cursor set later by others is not overwritten.
  if (!CursorSaved) return;
  CursorSaved = false;
  Screen.SetCursor(FSaveCursor);
}

// Paints from back to front, each box covering parts of earlier ones: shadow strips, ruler bands,
// ruler marks, white paper, grid. The right and bottom strips of width s hold the shadow, and
// their outer ends get the box's background colour so that the shadow looks shifted. Page content
// comes later and lies over the grid.
void TRvRenderPreview::DrawFrame(int width, int height) {
  TCanvas& canvas = Canvas();
  const int b = width;
  const int t = height;
  const int s = FShadowDepth;
  const TColor background = ScrollBox() ? ToTColor(ScrollBox()->Color()) : clWhite;
  auto box = [&](int left, int top, int right, int bottom, TColor pen, TColor brush) {
    canvas.Pen.SetStyle(TPenStyle::psSolid);
    canvas.Pen.SetMode(TPenMode::pmCopy);
    canvas.Pen.SetWidth(1);
    canvas.Pen.SetColor(pen);
    canvas.Brush.SetBitmap(nullptr);
    canvas.Brush.SetStyle(TBrushStyle::bsSolid);
    canvas.Brush.SetColor(brush);
    canvas.Rectangle(left, top, right, bottom);
  };
  box(0, t - s, s + FAddX, t, background, background);
  box(b - s, s + FAddY, b, t, clBlack, clBlack);
  box(b - s, 0, b, s + FAddY, background, background);
  box(s + FAddX, t - s, b, t, clBlack, clBlack);
  if (FRulerWidth > 0 && FRulerHeight > 0) box(0, 0, FAddX, FAddY, clSilver, clSilver);
  if (FRulerHeight > 0) box(b - s, s, b, FAddY + s, clBlack, clBlack);
  if (FRulerWidth > 0) box(s, t - s, FAddX + s, t, clBlack, clBlack);
  if (FRulerWidth > 0) box(0, FAddY, FAddX + 1, t - s, clBlack, clRulerYellow);
  if (FRulerHeight > 0) box(FAddX, 0, b - s, FAddY + 1, clBlack, clRulerYellow);
  if (RulerType != rtNone) DrawRulers(width, height);
  box(FAddX, FAddY, b - s, t - s, clBlack, clWhite);
  if (GridHoriz > 0 || GridVert > 0) DrawGrid(width, height);
}

void TRvRenderPreview::DrawRulers(int width, int height) {
  TCanvas& canvas = Canvas();
  const int s = FShadowDepth;
  const bool inches = InchRuler(RulerType);
  const int perLabel = inches ? 8 : 10;
  const double ticksPerInch = inches ? 8 : 25.4;
  // Pixels per inch of the page as drawn.
  const double stepX = (width - s - FAddX) / PaperWidth / ticksPerInch;
  const double stepY = (height - s - FAddY) / PaperHeight / ticksPerInch;
  const HFont previous = canvas.SelectFont(nullptr);
  canvas.Font.SetName(QStringLiteral("Arial"));
  // The labels are 7 points on the screen at every zoom, as their band keeps its size.
  const int zoomedPixelsPerInch = canvas.Font.PixelsPerInch;
  canvas.Font.PixelsPerInch = YDPI();
  canvas.Font.SetSize(7);
  // Put back so that point sizes set later for page texts follow the zoom again.
  canvas.Font.PixelsPerInch = zoomedPixelsPerInch;
  canvas.Font.SetColor(clBlack);
  canvas.Font.SetStyle({});
  canvas.TextColor = clBlack;
  canvas.TextAlign = TA_LEFT | TA_TOP;
  canvas.BkMode = TBkMode::Transparent;
  canvas.Pen.SetColor(clBlack);
  // At 48 pixels per inch a millimetre is 1.89 pixels, so a metric ruler stays blank, labels
  // included, while eighths of an inch at 6 pixels are drawn. The minimum step also guarantees
  // that the loop reaches its end.
  if (FRulerHeight > 0 && stepX >= MinLineSpacing) {
    for (int k = 1;; ++k) {
      const int x = RoundHalfEven(FAddX + k * stepX);
      if (x > width - s - 1) break;
      const int length = TickLength(k, inches);
      canvas.MoveTo(x, FAddY);
      canvas.LineTo(x, FAddY - length + 1);
      if (length == 18) {
        // Whole units only, so the division is exact: k = 16 in eighths gives 2. The label stands
        // left of its tick.
        const QString label = QString::number(k / perLabel);
        canvas.TextOut(x - canvas.TextWidth(label) - 1, 0, label);
      }
    }
  }
  if (FRulerWidth > 0 && stepY >= MinLineSpacing) {
    for (int k = 1;; ++k) {
      const int y = RoundHalfEven(FAddY + k * stepY);
      if (y > height - s - 1) break;
      const int length = TickLength(k, inches);
      canvas.MoveTo(FAddX, y);
      canvas.LineTo(FAddX - length + 1, y);
      if (length == 18) {
        const QString label = QString::number(k / perLabel);
        canvas.TextOut(2, y - canvas.TextHeight(label) - 1, label);
      }
    }
  }
  canvas.SelectFont(previous);
}

void TRvRenderPreview::DrawGrid(int width, int height) {
  TCanvas& canvas = Canvas();
  const int s = FShadowDepth;
  // The canvas pen is shared with the page content, so its settings are kept and restored around
  // the grid.
  TPen saved;
  saved.Assign(canvas.Pen);
  canvas.Pen.Assign(FGridPen);
  // GridHoriz is the distance in inches between horizontal lines, hence the vertical scale;
  // GridVert is the same for vertical lines.
  const double stepY = ZoomedY(GridHoriz);
  if (GridHoriz > 0 && stepY >= MinLineSpacing) {
    for (int j = 1;; ++j) {
      // Each position is computed from the page edge instead of adding to the last one, so
      // rounding errors do not build up across the page.
      const int y = RoundHalfEven(FAddY + j * stepY);
      if (y >= height - s) break;
      // Starts one pixel inside the paper, leaving its black border intact.
      canvas.MoveTo(FAddX + 1, y);
      canvas.LineTo(width - s - 1, y);
    }
  }
  const double stepX = ZoomedX(GridVert);
  if (GridVert > 0 && stepX >= MinLineSpacing) {
    for (int j = 1;; ++j) {
      const int x = RoundHalfEven(FAddX + j * stepX);
      if (x >= width - s) break;
      canvas.MoveTo(x, FAddY + 1);
      canvas.LineTo(x, height - s - 1);
    }
  }
  canvas.Pen.Assign(saved);
}

} // namespace qx
