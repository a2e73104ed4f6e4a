/*
 * Paints a played snapshot on a platform canvas that a descendant supplies. The player calls in
 * with positions in inches, which are turned into device pixels here, while rectangles that arrive
 * as TRect are taken as pixels and passed straight on. Text rests on shared state: the player's
 * font data is the source and FCurrFont the platform font built from it, rebuilt on a font change
 * and dropped at the end of the document. Text widths are summed in inches from the font's design
 * units, and rounding to pixels waits until the positions are known.
 */
#include "report/engine/renderers/RpRenderCanvas.h"

#include "report/engine/composer/RpCanvasDraw.h"

#include "platform/sys/Rounding.h"

#include <algorithm>

namespace qx {

namespace {

// Super- and subscripts are drawn in a font this many times smaller.
constexpr double ScriptShrink = 1.667;
// The face name a logical font can hold.
constexpr int MaxFaceNameLength = 31;

} // namespace

TRvRenderCanvas::TRvRenderCanvas(TComponent* owner) : TRPRenderStream(owner) {}

TRvRenderCanvas::~TRvRenderCanvas() = default;

const TSaveFont& TRvRenderCanvas::FontData() const {
  // Static because a reference to it is returned; without a converter, measuring and font creation
  // work on these defaults.
  static const TSaveFont none;
  return Converter() ? Converter()->FontData() : none;
}

TLogFont TRvRenderCanvas::CurrentLogFont() const {
  const TSaveFont& f = FontData();
  const double height = f.Superscript || f.Subscript ? f.Height / ScriptShrink : f.Height;
  TLogFont log;
  // Subtracting two converted positions cancels any page offset in YI2D and leaves a length. The
  // result is negative, which a Windows logical font reads as the em height rather than the cell
  // height: at 100 pixels per inch, 0.2 inches gives -20. CharWidth takes the same height as the
  // em.
  log.Height = YI2D(0) - YI2D(height);
  log.Width = 0;
  // Logical fonts count rotation in tenths of a degree, so 45 becomes 450.
  log.Escapement = f.Rotation * 10;
  log.Orientation = 0;
  log.Weight = f.Bold ? FW_BOLD : FW_NORMAL;
  log.Italic = f.Italic;
  log.Underline = f.Underline;
  log.StrikeOut = f.Strikeout;
  log.CharSet = CharsetForLocale(f.CharSet);
  log.PitchAndFamily = f.Pitch == TFontPitch::fpVariable ? VARIABLE_PITCH
                       : f.Pitch == TFontPitch::fpFixed  ? FIXED_PITCH
                                                         : DEFAULT_PITCH;
  log.FaceName = f.Name.left(MaxFaceNameLength);
  return log;
}

// Covers text measured or drawn before a font record has arrived. An existing font is left alone
// even if the font data has changed since; bringing it up to date is the work of FontChanged.
void TRvRenderCanvas::EnsureFont() {
  if (!FCurrFont) FCurrFont = CreateFontIndirect(CurrentLogFont());
}

// Scales an advance from design units to inches: 1024 units in a face of 2048 per em, at a height
// of 0.2, make 0.1 inch. The shrink for scripts has to stay the same as in CurrentLogFont, or the
// spacing would no longer fit the glyphs.
double TRvRenderCanvas::CharWidth(char32_t codePoint) {
  EnsureFont();
  const FontFace& face = FCurrFont->Face();
  const TSaveFont& f = FontData();
  const double em = f.Superscript || f.Subscript ? f.Height / ScriptShrink : f.Height;
  return face.AdvanceUnits(codePoint) * em / face.UnitsPerEm();
}

double TRvRenderCanvas::TextWidth(const QString& text) {
  double width = 0;
  // Goes by code point, so a surrogate pair counts as one character. No kerning is added between
  // neighbours.
  ForEachCodePoint(text, [&](char32_t c) { width += CharWidth(c); });
  return width;
}

void TRvRenderCanvas::ApplyBKColor(TColor color) { Canvas().BkColor = color; }

void TRvRenderCanvas::BrushChanged(const TBrush& brush) { Canvas().Brush.Assign(brush); }

void TRvRenderCanvas::PenChanged(const TPen& pen) {
  TPen& target = Canvas().Pen;
  target.Assign(pen);
  // The width is the renderer's PenWidth in inches, not that of the pen passed in, so it is set
  // after Assign. Taking off XI2D(0) keeps a page offset out of the length.
  target.SetWidth(XI2D(PenWidth) - XI2D(0));
}

// The argument is not used: the font is built from the player's font data, which must therefore be
// up to date before this call.
void TRvRenderCanvas::FontChanged(const TCanvasFont&) { FCurrFont = CreateFontIndirect(CurrentLogFont()); }

void TRvRenderCanvas::Arc(double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4) {
  Canvas().Arc(XI2D(x1), YI2D(y1), XI2D(x2), YI2D(y2), XI2D(x3), YI2D(y3), XI2D(x4), YI2D(y4));
}

void TRvRenderCanvas::Chord(double x1, double y1, double x2, double y2, double x3, double y3,
                            double x4, double y4) {
  Canvas().Chord(XI2D(x1), YI2D(y1), XI2D(x2), YI2D(y2), XI2D(x3), YI2D(y3), XI2D(x4), YI2D(y4));
}

void TRvRenderCanvas::Pie(double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4) {
  Canvas().Pie(XI2D(x1), YI2D(y1), XI2D(x2), YI2D(y2), XI2D(x3), YI2D(y3), XI2D(x4), YI2D(y4));
}

// The adjustment depends on the pen now on the canvas, so PenChanged has to come before the shape
// is drawn.
TRect TRvRenderCanvas::FramedRect(double x1, double y1, double x2, double y2) {
  return FramedDeviceRect(XI2D(x1), YI2D(y1), XI2D(x2), YI2D(y2), Canvas().Pen, FrameMode);
}

void TRvRenderCanvas::Ellipse(double x1, double y1, double x2, double y2) {
  const TRect r = FramedRect(x1, y1, x2, y2);
  Canvas().Ellipse(r.Left, r.Top, r.Right, r.Bottom);
}

void TRvRenderCanvas::Rectangle(double x1, double y1, double x2, double y2) {
  const TRect r = FramedRect(x1, y1, x2, y2);
  Canvas().Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

void TRvRenderCanvas::RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) {
  // The last two values are lengths, not positions. They are scaled by the resolution alone, so
  // that page offsets do not enter.
  Canvas().RoundRect(XI2D(x1), YI2D(y1), XI2D(x2), YI2D(y2), ToDevicePixels(InchesToPixels(x3, XDPI())),
                     ToDevicePixels(InchesToPixels(y3, YDPI())));
}

void TRvRenderCanvas::MoveTo(double x, double y) { Canvas().MoveTo(XI2D(x), YI2D(y)); }

void TRvRenderCanvas::LineTo(double x, double y) { Canvas().LineTo(XI2D(x), YI2D(y)); }

void TRvRenderCanvas::Polygon(const std::vector<TInchPoint>& points) {
  std::vector<TPoint> device;
  device.reserve(points.size());
  for (const TInchPoint& p : points) device.push_back({XI2D(p.X), YI2D(p.Y)});
  Canvas().Polygon(device);
}

void TRvRenderCanvas::Polyline(const std::vector<TInchPoint>& points) {
  std::vector<TPoint> device;
  device.reserve(points.size());
  for (const TInchPoint& p : points) device.push_back({XI2D(p.X), YI2D(p.Y)});
  Canvas().Polyline(device);
}

void TRvRenderCanvas::Draw(double x, double y, const TGraphic& graphic) {
  Canvas().Draw(XI2D(x), YI2D(y), graphic);
}

void TRvRenderCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  Canvas().StretchDraw(rect, graphic);
}

void TRvRenderCanvas::FillRect(const TRect& rect) { Canvas().FillRect(rect); }

void TRvRenderCanvas::FrameRect(const TRect& rect) { Canvas().FrameRect(rect); }

void TRvRenderCanvas::DrawFocusRect(const TRect& rect) { Canvas().DrawFocusRect(rect); }

void TRvRenderCanvas::FloodFill(double x, double y, TColor color, TFillStyle fillStyle) {
  Canvas().FloodFill(XI2D(x), YI2D(y), color, fillStyle);
}

void TRvRenderCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                                TColor color) {
  Canvas().BrushCopy(dest, bitmap, source, color);
}

void TRvRenderCanvas::StretchBits(const TRect& dest, const TBitmap& bitmap) {
  StretchBitmap(Canvas(), dest, bitmap, TransparentBitmaps);
}

void TRvRenderCanvas::PrintBitmap(double x, double y, double scaleX, double scaleY,
                                  const TBitmap& bitmap) {
  const int left = XI2D(x);
  const int top = YI2D(y);
  // The scale is device pixels per bitmap pixel, so 200 pixels at 1.5 cover 300 whatever the
  // resolution; just the top left corner is converted from inches.
  const int width = ToDevicePixels(bitmap.Width() * scaleX);
  const int height = ToDevicePixels(bitmap.Height() * scaleY);
  StretchBits({left, top, left + width, top + height}, bitmap);
}

void TRvRenderCanvas::PrintBitmapRect(double x1, double y1, double x2, double y2,
                                      const TBitmap& bitmap) {
  StretchBits({XI2D(x1), YI2D(y1), XI2D(x2), YI2D(y2)}, bitmap);
}

// Shifts y for scripts and x for alignment, then draws with an explicit advance for each
// character. The background mode and the selected font are put back afterwards; the text colour
// and alignment stay as set here.
void TRvRenderCanvas::OutputText(const QString& text, double x, double y, int alignment) {
  TCanvas& canvas = Canvas();
  const TBkMode savedMode = canvas.BkMode;
  canvas.BkMode = TextBKMode == bkOpaque ? TBkMode::Opaque : TBkMode::Transparent;
  if (!text.isEmpty()) {
    const TSaveFont& f = FontData();
    // Positions grow down the page, so subtracting raises the text. Half the full height is used,
    // not the shrunken one: a font of 0.2 inches moves by 0.1.
    if (f.Superscript) y -= f.Height / 2;
    else if (f.Subscript) y += f.Height / 2;
    EnsureFont();
    const HFont previous = canvas.SelectFont(FCurrFont);
    canvas.TextColor = ColorToRGB(f.Color);
    // The text is placed from its left edge on the page, so that its characters fall on the
    // same pixels whichever way it is aligned.
    if (alignment == TA_RIGHT) x -= TextWidth(text);
    else if (alignment == TA_CENTER) x -= TextWidth(text) / 2;
    // By now x is the left edge, so the canvas aligns left whatever was asked for: a text 3 inches
    // wide centred at 5 starts at 3.5.
    canvas.TextAlign = TA_LEFT | TA_BASELINE;
    // The snapshot's texts never fill their background.
    canvas.BkMode = TBkMode::Transparent;
    // The advances are counted from the same x as the position and fit that starting point alone.
    canvas.ExtTextOut(XI2D(x), YI2D(y), text, DeviceAdvances(text, x));
    canvas.SelectFont(previous);
  }
  canvas.BkMode = savedMode;
}

std::vector<int> TRvRenderCanvas::DeviceAdvances(const QString& text, double x) {
  std::vector<int> dx;
  double edge = 0;
  ForEachCodePoint(text, [&](char32_t c) {
    const double next = edge + CharWidth(c);
    // Takes the distance between two rounded edges instead of rounding the width. With widths of
    // 0.104 inch at 100 pixels per inch from 0, the edges fall on 0, 10, 21 and 31, so the
    // advances are 10, 11 and 10; rounded widths would lose a pixel.
    dx.push_back(XI2D(x + next) - XI2D(x + edge));
    edge = next;
  });
  return dx;
}

void TRvRenderCanvas::CenterText(const QString& text, double x, double y) { OutputText(text, x, y, TA_CENTER); }

void TRvRenderCanvas::LeftText(const QString& text, double x, double y) { OutputText(text, x, y, TA_LEFT); }

void TRvRenderCanvas::RightText(const QString& text, double x, double y) { OutputText(text, x, y, TA_RIGHT); }

// Fills the width by stretching the blanks between words. The first word is set at x, and the
// others follow through PrintJustifiedWord, which carries x and y along.
void TRvRenderCanvas::PrintSpaces(const QString& text, double x, double y, double width) {
  QString s = text;
  int inner = InnerSpaceCount(s);
  if (inner == 0) {
    // One word is letter-spaced: a blank goes between each two letters. (The Western code
    // page has no double-byte characters to keep together.)
    for (qsizetype i = 1; i < s.size(); ++i) {
      if (s[i] == QLatin1Char(' ') || s[i - 1] == QLatin1Char(' ')) continue;
      s.insert(i, QLatin1Char(' '));
      // Steps over the new blank: "abc" becomes "a bc" with i at 2, and the loop's own step takes
      // it to 3, between b and c. The result is "a b c" with two inner blanks.
      ++i;
      ++inner;
    }
  }
  // Measured after letter-spacing has added its blanks and before words are taken off the front of
  // s.
  const double textWidth = TextWidth(s);
  const double blankWidth = TextWidth(QStringLiteral(" "));
  const QString first = ExtractWord(s);
  OutputText(first, x, y, TA_LEFT);
  AdvancePos(x, y, TextWidth(first));
  // A text 4 inches wide with two inner blanks of 0.25, set to 5 inches, gets (5 - 4) / 2 + 0.25 =
  // 0.75 for each blank. The divisor 1 covers a text without inner blanks, such as a single
  // letter.
  const double perBlank = (width - textWidth) / (inner == 0 ? 1 : inner) + blankWidth;
  while (!s.isEmpty()) {
    const QString blanks = ExtractSpaces(s);
    const QString word = ExtractWord(s);
    PrintJustifiedWord(x, y, blanks + word, TextWidth(word) + perBlank * blanks.size());
  }
}

void TRvRenderCanvas::PrintJustifiedWord(double& x, double& y, const QString& text, double width) {
  // The position moves first and the text is then aligned right on it, so the word ends where the
  // widths add up to and the slack falls before it. The caller's x and y stay at that end for the
  // next word.
  AdvancePos(x, y, width);
  OutputText(text, x, y, TA_RIGHT);
}

void TRvRenderCanvas::TextRect(const TRect& rect, double x, double y, const QString& text) {
  TCanvas& canvas = Canvas();
  // This text is drawn with the canvas's own Font, so the selected platform font is set aside and
  // put back at the end.
  const HFont previous = canvas.SelectFont(nullptr);
  if (const TRPConverter* player = Converter()) {
    canvas.Font.Assign(player->Font());
    // The player's font measures at its own resolution; the size in points carries over.
    canvas.Font.SetSize(player->Font().Size());
  }
  canvas.TextAlign = TA_LEFT | TA_BASELINE;
  canvas.TextRect(rect, XI2D(x), YI2D(y), text);
  canvas.SelectFont(previous);
}

// The next document starts without a font left over from this one; EnsureFont makes one on demand.
void TRvRenderCanvas::EndDocument() { FCurrFont.reset(); }

} // namespace qx
