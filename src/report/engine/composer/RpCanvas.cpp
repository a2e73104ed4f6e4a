/*
 * Carries out a report's printing calls on its canvas and device. Figures, pictures and raw data
 * first ask Drawable and do nothing when output is invalid; positions in report units become
 * device pixels just before drawing. Text takes its x position in inches and ends in
 * CanvasTextOut, which borrows the report font, draws, restores the canvas and moves the cursor.
 * PrintLeftInch splits text with in-band codes into runs, so centred and right-aligned text of
 * that kind is measured first and then printed from its left edge. Block text is placed word by
 * word from the cursor.
 */
#include "report/engine/composer/RpCanvas.h"

#include "report/engine/composer/RpCanvasDraw.h"
#include "report/engine/composer/RpRPTF.h"
#include "report/engine/renderers/RpRender.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"
#include "platform/sys/Rounding.h"
#include "platform/sys/Win1252.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

constexpr QChar RptfBlockStart = QChar(1);
const QString Space = QStringLiteral(" ");

} // namespace

bool TCanvasReport::Drawable() {
  CheckPrinting();
  return !OutputInvalid();
}

// ---- Text ----

void TCanvasReport::CanvasTextOut(const QString& text, double x, int alignment) {
  // The vertical anchor depends on the font: raised and lowered text come first, then the top and
  // bottom alignments, and otherwise the baseline is used.
  TCanvas& canvas = Canvas();
  const TBkMode savedMode = canvas.BkMode;
  canvas.BkMode = TextBKMode() == bkOpaque ? TBkMode::Opaque : TBkMode::Transparent;
  SelectRPFont();
  const TSaveFont& font = GetBaseFont();
  int y = 0;
  int vertical = TA_BASELINE;
  if (font.Superscript) {
    // Raised text hangs from halfway between the top of the font and the top of the line.
    y = YU2D((FontTop() + LineTop()) / 2);
    vertical = TA_TOP;
  } else if (font.Subscript) {
    y = YU2D(FontBottom()) + 1;
    vertical = TA_BOTTOM;
  } else if (font.Align == faTop) {
    y = YU2D(FontTop() - YI2U(font.InternalLeading));
    vertical = TA_TOP;
  } else if (font.Align == faBottom) {
    y = YU2D(FontBottom()) + 1;
    vertical = TA_BOTTOM;
  } else {
    y = YU2D(FontBaseline()) + 1;
  }
  if (!text.isEmpty()) {
    // Drawn from its anchor point whether or not UseDrawText asks for the rectangle form:
    // an unclipped single line from the same point is the same text.
    canvas.TextAlign = alignment | vertical;
    canvas.TextOut(XI2D(x), y, text);
  }
  SelectCanvasFont();
  canvas.BkMode = savedMode;
  // The cursor ends at the right edge of the text in each case. For x 4 and a width of 1 it ends
  // at 5 for left, 4.5 for centred and 4 for right-aligned text, where x already is that edge.
  SetCursorXInch(x);
  if (alignment == TA_LEFT) AdvanceCursor(TextWidth(text));
  else if (alignment == TA_CENTER) AdvanceCursor(TextWidth(text) / 2);
}

// Takes the zoom out of the measured pixels: 600 pixels at 600 dots per inch and a zoom of 200 are
// half an inch.
double TCanvasReport::RptfWidthInches(const QString& text) {
  return RptfTextExtent(*this, text) / double(XDPI()) * (100.0 / Zoom());
}

void TCanvasReport::PrintLeftInch(const QString& text, double x) {
  if (IgnoreRPTF || !text.contains(RptfBlockStart)) {
    CanvasTextOut(text, x, TA_LEFT);
    return;
  }
  int pos = 0;
  while (pos < text.size()) {
    // NextRptfRun moves pos forward, which is what ends the loop.
    const QString run = NextRptfRun(*this, text, pos);
    CanvasTextOut(run, x, TA_LEFT);
    // Measured before the next run is fetched, since the codes ahead of that run may change the
    // font.
    x += XU2I(TextWidth(run)) * 100.0 / Zoom();
  }
}

void TCanvasReport::PrintCenterInch(const QString& text, double x) {
  if (IgnoreRPTF || !text.contains(RptfBlockStart)) CanvasTextOut(text, x, TA_CENTER);
  else PrintLeftInch(text, x - RptfWidthInches(text) / 2);
}

void TCanvasReport::PrintRightInch(const QString& text, double x) {
  if (IgnoreRPTF || !text.contains(RptfBlockStart)) CanvasTextOut(text, x, TA_RIGHT);
  else PrintLeftInch(text, x - RptfWidthInches(text));
}

void TCanvasReport::PrintBlockInch(const QString& value, double x, double width) {
  QString text = value;
  int gaps = TRPRender::InnerSpaceCount(text);
  if (gaps == 0) {
    // A single word is letter-spaced: a gap between every two of its characters.
    text = TRPRender::LetterSpaced(text, gaps);
  }
  // The width of one stretched space: a normal space plus an equal share of what is left over.
  // With scale and zoom at 100, a width of 4, text 3.4 wide, 3 gaps and a space of 0.1, it is 0.1
  // + 0.6 / 3 = 0.3. Text that is too wide makes the share negative and the gaps narrower. The max
  // avoids a division by zero.
  const double stretched =
      TextWidth(Space) + (XI2U(width) * ScaleX() * Zoom() / 10000.0 - TextWidth(text)) / std::max(gaps, 1);
  // The first word sets the cursor from which the others are placed. ExtractWord and ExtractSpaces
  // take what they return off the text, so the loop ends when it is empty.
  CanvasTextOut(TRPRender::ExtractWord(text), x, TA_LEFT);
  while (!text.isEmpty()) {
    const qsizetype spaces = TRPRender::ExtractSpaces(text).size();
    const QString word = TRPRender::ExtractWord(text);
    PrintGapAndWord(word, TextWidth(word) + spaces * stretched);
  }
}

// Fills the gap with real spaces, so an underline or opaque background runs through it, then
// prints the word so that it ends exactly total beyond the starting cursor.
void TCanvasReport::PrintGapAndWord(const QString& word, double total) {
  PushPos();
  const double gap = total - TextWidth(word);
  const double spaceWidth = TextWidth(Space);
  if (spaceWidth > 0) {
    const int count = int(std::floor(gap / spaceWidth));
    if (count > 0) {
      // Printing moves the cursor, so the position is kept for the step across the whole gap
      // below.
      PushPos();
      CanvasTextOut(QString(count, QLatin1Char(' ')), CursorXInch(), TA_LEFT);
      PopPos();
    }
    AdvanceCursor(gap);
    // One more space, ending at the end of the gap, covers the remainder: with a gap of 0.35 and a
    // space of 0.1, three spaces reach 0.3 and this one fills 0.25 to 0.35.
    CanvasTextOut(Space, CursorXInch(), TA_RIGHT);
  }
  PopPos();
  AdvanceCursor(total);
  CanvasTextOut(word, CursorXInch(), TA_RIGHT);
}

// The clipping rectangle is already in canvas pixels, while x and y are in report units, with y as
// the baseline.
void TCanvasReport::TextRect(const TRect& rect, double x, double y, const QString& text) {
  if (!Drawable() || text.isEmpty()) return;
  TCanvas& canvas = Canvas();
  SelectRPFont();
  canvas.TextAlign = TA_BASELINE | TA_LEFT;
  canvas.TextRect(rect, XU2D(x), YU2D(y), text);
  SelectCanvasFont();
}

// ---- Figures ----

void TCanvasReport::Rectangle(double x1, double y1, double x2, double y2) {
  if (!Drawable()) return;
  const TRect r = FramedDeviceRect(XU2D(x1), YU2D(y1), XU2D(x2), YU2D(y2), Canvas().Pen, FrameMode());
  Canvas().Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

void TCanvasReport::Ellipse(double x1, double y1, double x2, double y2) {
  if (!Drawable()) return;
  const TRect r = FramedDeviceRect(XU2D(x1), YU2D(y1), XU2D(x2), YU2D(y2), Canvas().Pen, FrameMode());
  Canvas().Ellipse(r.Left, r.Top, r.Right, r.Bottom);
}

void TCanvasReport::TabRectangle(double x1, double y1, double x2, double y2) {
  if (!Drawable()) return;
  // The extra pixel makes up for a canvas rectangle stopping short of its right and bottom edges.
  Canvas().Rectangle(XU2D(x1), YU2D(y1), XU2D(x2) + 1, YU2D(y2) + 1);
}

void TCanvasReport::RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!Drawable()) return;
  // The corner sizes are lengths, not positions, so they are scaled directly: 0.1 inch at 600 dots
  // per inch, with scale and zoom at 100, gives 60 pixels.
  const int cornerWidth = RoundHalfEven(XU2I(x3) * ScaleX() * Zoom() / 10000.0 * XDPI());
  const int cornerHeight = RoundHalfEven(YU2I(y3) * ScaleY() * Zoom() / 10000.0 * YDPI());
  Canvas().RoundRect(XU2D(x1), YU2D(y1), XU2D(x2), YU2D(y2), cornerWidth, cornerHeight);
}

void TCanvasReport::Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  if (!Drawable()) return;
  Canvas().Arc(XU2D(x1), YU2D(y1), XU2D(x2), YU2D(y2), XU2D(x3), YU2D(y3), XU2D(x4), YU2D(y4));
}

void TCanvasReport::Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  if (!Drawable()) return;
  Canvas().Chord(XU2D(x1), YU2D(y1), XU2D(x2), YU2D(y2), XU2D(x3), YU2D(y3), XU2D(x4), YU2D(y4));
}

void TCanvasReport::Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  if (!Drawable()) return;
  Canvas().Pie(XU2D(x1), YU2D(y1), XU2D(x2), YU2D(y2), XU2D(x3), YU2D(y3), XU2D(x4), YU2D(y4));
}

void TCanvasReport::FloodFill(double x, double y, TColor color, TFillStyle fillStyle) {
  if (!Drawable()) return;
  Canvas().FloodFill(XU2D(x), YU2D(y), color, fillStyle);
}

void TCanvasReport::Draw(double x, double y, const TGraphic& graphic) {
  if (!Drawable()) return;
  Canvas().Draw(XU2D(x), YU2D(y), graphic);
}

void TCanvasReport::MoveTo(double x, double y) {
  if (!Drawable()) return;
  if (NoBufferLine) Canvas().MoveTo(XU2D(x), YU2D(y));
  // Line points are stored with the origin added, and LineTo takes it off again before converting
  // them.
  SetLastLinePoint(x + OriginX(), y + OriginY());
}

void TCanvasReport::LineTo(double x, double y) {
  if (!Drawable()) return;
  if (NoBufferLine) {
    Canvas().LineTo(XU2D(x), YU2D(y));
    SetLastLinePoint(x + OriginX(), y + OriginY());
    return;
  }
  double fromX = 0;
  double fromY = 0;
  // True means the line was taken into the buffer. Otherwise fromX and fromY hold the point it
  // starts from.
  if (BufferLine(x + OriginX(), y + OriginY(), fromX, fromY)) return;
  // A slanting line is drawn at once; straight ones are merged at the end of the page.
  Canvas().MoveTo(XU2D(fromX - OriginX()), YU2D(fromY - OriginY()));
  Canvas().LineTo(XU2D(x), YU2D(y));
}

void TCanvasReport::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor color) {
  // From here to Polyline, rectangles and points go to the canvas as they are, with no conversion
  // from report units.
  if (Drawable()) Canvas().BrushCopy(dest, bitmap, source, color);
}

void TCanvasReport::FrameRect(const TRect& rect) {
  if (Drawable()) Canvas().FrameRect(rect);
}

void TCanvasReport::FillRect(const TRect& rect) {
  if (Drawable()) Canvas().FillRect(rect);
}

void TCanvasReport::DrawFocusRect(const TRect& rect) {
  if (Drawable()) Canvas().DrawFocusRect(rect);
}

void TCanvasReport::CopyRect(const TRect& dest, TCanvas& canvas, const TRect& source) {
  if (Drawable()) Canvas().CopyRect(dest, canvas, source);
}

void TCanvasReport::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  if (Drawable()) Canvas().StretchDraw(rect, graphic);
}

void TCanvasReport::Polygon(const std::vector<TPoint>& points) {
  if (Drawable()) Canvas().Polygon(points);
}

void TCanvasReport::Polyline(const std::vector<TPoint>& points) {
  if (Drawable()) Canvas().Polyline(points);
}

// ---- Pictures ----

void TCanvasReport::PrintBitmap(double x, double y, double scaleX, double scaleY, const TBitmap& bitmap) {
  if (!Drawable()) return;
  const int left = XU2D(x);
  const int top = YU2D(y);
  // The factors are device pixels per bitmap pixel: a bitmap 200 wide with a factor of 3 covers
  // 600 device pixels, whatever the zoom.
  const int width = RoundHalfEven(bitmap.Width() * scaleX);
  const int height = RoundHalfEven(bitmap.Height() * scaleY);
  StretchBitmap(Canvas(), {left, top, left + width, top + height}, bitmap, TransparentBitmaps);
}

void TCanvasReport::PrintBitmapRect(double x1, double y1, double x2, double y2, const TBitmap& bitmap) {
  if (!Drawable()) return;
  StretchBitmap(Canvas(), {XU2D(x1), YU2D(y1), XU2D(x2), YU2D(y2)}, bitmap, TransparentBitmaps);
}

void TCanvasReport::PrintImageRect(double x1, double y1, double x2, double y2, QIODevice& imageStream,
                                   const QString& imageType) {
  // Decoding is left to the handler; without one, nothing is printed.
  if (!Drawable() || !OnDecodeImage) return;
  TBitmap bitmap;
  OnDecodeImage(this, imageStream, imageType, bitmap);
  PrintBitmapRect(x1, y1, x2, y2, bitmap);
}

// ---- Raw printer data ----

void TCanvasReport::PrintData(const QString& value) {
  if (!Drawable() || value.isEmpty()) return;
  Device().RawOut(ToWin1252(value));
}

void TCanvasReport::PrintDataStream(QIODevice& stream, qint64 bufSize) {
  if (!Drawable()) return;
  // A size of 0 means the rest of the stream from its present position.
  const qint64 size = bufSize == 0 ? stream.size() - stream.pos() : bufSize;
  const qint64 chunks = size / RawChunk + 1;
  for (qint64 i = 0; i < chunks; ++i) {
    // The last chunk takes the remainder. Two and a half chunks make two full ones and a half;
    // exactly two make a third of length 0, which is skipped.
    const qint64 length = i == chunks - 1 ? size % RawChunk : RawChunk;
    if (length == 0) continue;
    const QByteArray chunk = stream.read(length);
    // A short read stops with an exception, but chunks already sent stay sent.
    if (chunk.size() != length)
      throw EInOutError(QStringLiteral("The printer data cannot be read: %1").arg(stream.errorString()));
    Device().RawOut(chunk);
  }
}

// ---- Pages ----

void TCanvasReport::NewPage() {
  // The base class moves on first, so that PageInvalid answers for the new page when the device is
  // told whether to print it.
  TBaseReport::NewPage();
  Device().NewPageSelect(!PageInvalid());
  RefreshDeviceMetrics();
}

} // namespace qx
