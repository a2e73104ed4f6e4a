// The page composer's drawing side: pens and brushes, graphic sizes, the merging of
// horizontal and vertical line segments into whole lines drawn at the end of the page,
// and memo printing through the memo-buffer interface.

#include "report/engine/composer/RpBase.h"

#include "report/engine/composer/RpMemoBuf.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"
#include "platform/sys/Rounding.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// Slack for comparing line positions, so that rounding noise in computed coordinates does not keep
// touching segments apart.
constexpr double LineTolerance = 0.0001;

} // namespace

// Raises an error unless the device is printing, which means SetPen, SetBrush, BKColor and the
// line merging all need a running job.
TCanvas& TBaseReport::Canvas() {
  TRPBaseDevice& device = Device();
  if (!device.Printing()) RaiseReportError(MsgCanvasNotActive());
  return device.Canvas();
}

// A pen width: 0 or more is pixels; a negative width is a thickness.
static int PenPixels(int width, bool hundredthsOnly, int xdpi, double scaleX, double zoom) {
  // Pixel widths pass unchanged, without scale or zoom. Negative ones down to -10000 are
  // hundredths of an inch, and lower ones count ten-thousandths beyond -10000, unless
  // hundredthsOnly is set. At 600 dpi with scale and zoom both 100, -2 gives 0.02 * 600 = 12
  // pixels and -10050 gives 0.005 * 600 = 3.
  if (width >= 0) return width;
  double inches = 0;
  if (hundredthsOnly || width >= -10000) inches = std::abs(width) / 100.0;
  else inches = std::abs(width + 10000) / 10000.0;
  const int pixels = RoundHalfEven(inches * xdpi * scaleX * zoom / 10000.0);
  // A thickness that rounds to nothing still yields one pixel, so thin lines do not vanish.
  return pixels == 0 ? 1 : std::max(pixels, 1);
}

void TBaseReport::SetPen(TColor newColor, TPenStyle newStyle, int newWidth, TPenMode newMode) {
  TPen& pen = Canvas().Pen;
  pen.SetColor(newColor);
  pen.SetMode(newMode);
  pen.SetWidth(PenPixels(newWidth, false, FXDPI, FScaleX, FZoom));
  pen.SetStyle(newStyle);
}

// Builds a separate pen owned by the caller and never touches the canvas, so it needs no running
// job. Unlike SetPen, it reads every negative width as hundredths of an inch.
std::unique_ptr<TPen> TBaseReport::CreatePen(TColor newColor, TPenStyle newStyle, int newWidth,
                                             TPenMode newMode) const {
  auto pen = std::make_unique<TPen>();
  pen->SetColor(newColor);
  pen->SetStyle(newStyle);
  pen->SetMode(newMode);
  pen->SetWidth(PenPixels(newWidth, true, FXDPI, FScaleX, FZoom));
  return pen;
}

void TBaseReport::SetBrush(TColor newColor, TBrushStyle newStyle, TBitmap* newBitmap) {
  TBrush& brush = Canvas().Brush;
  brush.SetColor(newColor);
  brush.SetStyle(newStyle);
  if (newBitmap) brush.SetBitmap(newBitmap);
}

std::unique_ptr<TBrush> TBaseReport::CreateBrush(TColor newColor, TBrushStyle newStyle,
                                                 TBitmap* newBitmap) const {
  auto brush = std::make_unique<TBrush>();
  brush->SetColor(newColor);
  brush->SetStyle(newStyle);
  if (newBitmap) brush->SetBitmap(newBitmap);
  return brush;
}

void TBaseReport::SetTextBKMode(TBKMode value) { FTextBKMode = value; }

TColor TBaseReport::BKColor() { return Canvas().BkColor; }

void TBaseReport::SetBKColor(TColor value) {
  CheckPrinting();
  Canvas().BkColor = value;
}

// Keeps the proportions: a 200 by 100 graphic at width 3 gets height 1.5. Multiplying by the
// double first avoids integer division.
double TBaseReport::CalcGraphicHeight(double width, const TGraphic& graphic) const {
  // An empty graphic has no proportions to keep.
  if (graphic.Width() <= 0) return 0;
  return width * graphic.Height() / graphic.Width();
}

double TBaseReport::CalcGraphicWidth(double height, const TGraphic& graphic) const {
  if (graphic.Height() <= 0) return 0;
  return height * graphic.Width() / graphic.Height();
}

// ---- Line merging ----

void TBaseReport::CreateLineLists() {
  FVertLines.emplace();
  FHorzLines.emplace();
}

void TBaseReport::SetLastLinePoint(double x, double y) {
  FLastLineX = x;
  FLastLineY = y;
}

// Takes a segment from the last point to (x, y) if it is horizontal or vertical, and returns false
// for a slanted one, which the caller must draw itself from the returned fromX and fromY. A
// segment of zero length counts as vertical. The last point moves on in either case, so that a
// chain of segments stays connected.
bool TBaseReport::BufferLine(double x, double y, double& fromX, double& fromY) {
  fromX = FLastLineX;
  fromY = FLastLineY;
  bool taken = true;
  if (x != FLastLineX && y == FLastLineY) {
    if (!FHorzLines) FHorzLines.emplace();
    AddToLineList(*FHorzLines, std::min(FLastLineX, x), std::max(FLastLineX, x), y);
  } else if (x == FLastLineX) {
    if (!FVertLines) FVertLines.emplace();
    AddToLineList(*FVertLines, std::min(FLastLineY, y), std::max(FLastLineY, y), x);
  } else {
    taken = false;
  }
  FLastLineX = x;
  FLastLineY = y;
  return taken;
}

// Merges the new segment with stored ones on the same line and with the same pen. With 0 to 2
// stored, adding 2 to 5 removes the old entry and stores 0 to 5; adding 1 to 2 changes nothing.
// The search goes on after a merge because the grown segment may bridge to another entry, as 2 to
// 5 does between 0 to 2 and 5 to 7.
void TBaseReport::AddToLineList(std::vector<TLineList>& list, double from, double to, double at) {
  const TPen& pen = Canvas().Pen;
  auto within = [](double v, const TLineList& e) {
    return v >= e.P1 - LineTolerance && v <= e.P2 + LineTolerance;
  };
  // Walking backwards keeps the indexes still to be visited valid when an entry is erased. After
  // an erase, e must not be used again.
  for (auto i = std::ptrdiff_t(list.size()) - 1; i >= 0; --i) {
    const TLineList& e = list[std::size_t(i)];
    if (std::abs(e.C1 - at) > LineTolerance || e.Color != pen.Color() || e.Mode != pen.Mode() ||
        e.Style != pen.Style() || e.Width != pen.Width())
      continue;
    const bool fromIn = within(from, e);
    const bool toIn = within(to, e);
    if (fromIn && toIn) return;
    if (fromIn) {
      from = e.P1;
      list.erase(list.begin() + i);
    } else if (toIn) {
      to = e.P2;
      // The stored segment lies wholly inside the new one, so the new one replaces it.
      list.erase(list.begin() + i);
    } else if (from < e.P1 - LineTolerance && to > e.P2 + LineTolerance) {
      list.erase(list.begin() + i);
    }
  }
  list.push_back({from, to, at, pen.Color(), pen.Mode(), pen.Style(), pen.Width()});
}

void TBaseReport::DrawBufferedLines() {
  if (!FPrinting) return;
  // The lists are taken out and reset before drawing, so each segment is drawn once and the page
  // starts over with none, even if drawing throws.
  std::vector<TLineList> vertical = FVertLines ? std::move(*FVertLines) : std::vector<TLineList>{};
  std::vector<TLineList> horizontal = FHorzLines ? std::move(*FHorzLines) : std::vector<TLineList>{};
  FVertLines.reset();
  FHorzLines.reset();
  if (vertical.empty() && horizontal.empty()) return;
  TCanvas& canvas = Canvas();
  TPen saved;
  saved.Assign(canvas.Pen);
  const bool wasUnbuffered = NoBufferLine;
  // Makes LineTo draw directly; otherwise these lines would go back into the buffer being emptied.
  NoBufferLine = true;
  auto usePen = [&](const TLineList& line) {
    canvas.Pen.SetColor(line.Color);
    canvas.Pen.SetMode(line.Mode);
    canvas.Pen.SetStyle(line.Style);
    canvas.Pen.SetWidth(line.Width);
  };
  // Stored positions include the origin, so it is subtracted before they are handed to MoveTo and
  // LineTo.
  const double ox = OriginX();
  const double oy = OriginY();
  try {
    for (const TLineList& line : vertical) {
      usePen(line);
      MoveTo(line.C1 - ox, line.P1 - oy);
      LineTo(line.C1 - ox, line.P2 - oy);
    }
    for (const TLineList& line : horizontal) {
      usePen(line);
      MoveTo(line.P1 - ox, line.C1 - oy);
      LineTo(line.P2 - ox, line.C1 - oy);
    }
  } catch (...) {
    // The flag and the pen are restored here as well, so a failed drawing call does not leave
    // buffering off or a line's pen selected.
    NoBufferLine = wasUnbuffered;
    canvas.Pen.Assign(saved);
    throw;
  }
  NoBufferLine = wasUnbuffered;
  canvas.Pen.Assign(saved);
}

// Drops cached fonts and any undrawn lines so nothing carries over to the next run; the changed
// flag marks the font as needing to be set up again.
void TBaseReport::EndRunCleanup() {
  FFontCache.clear();
  FBaseFont.Handle.reset();
  FFontChangedFlag = true;
  FVertLines.reset();
  FHorzLines.reset();
}

// ---- Memo printing ----

int TBaseReport::MemoLines(TBaseMemoBuf& memoBuf) {
  CheckPrinting();
  // Attached before the call because the buffer works through its report. The pointer stays set
  // afterwards, so the buffer must not be used through it once this report is gone.
  memoBuf.BaseReport = this;
  return memoBuf.MemoLinesLeft();
}

QString TBaseReport::GetMemoLine(TBaseMemoBuf& memoBuf, bool& eol) {
  CheckPrinting();
  memoBuf.BaseReport = this;
  return memoBuf.GetNextLine(eol);
}

double TBaseReport::PrintMemo(TBaseMemoBuf& memoBuf, int lines, bool printTabs) {
  CheckPrinting();
  memoBuf.BaseReport = this;
  return memoBuf.PrintLines(lines, printTabs);
}

} // namespace qx
