/*
 * Holds the properties of the canvas's font, pen and brush and reports changes to them. A setter
 * returns early when nothing would alter; otherwise it stores the value and calls Changed, which
 * runs the OnChange handler if one is set. The font also caches its realised handle: Changed drops
 * it, and Handle builds it again from LogFont when next asked.
 */
#include "platform/gfx/GdiObjects.h"

#include <cstdint>
#include <cstdlib>

namespace qx {

// Multiplies in 64 bits, where the product of two ints cannot overflow. Integer division
// truncates, so half the divisor is added to the magnitude and the sign is put back last: -11 * 72
// / 96 becomes (792 + 48) / 96 = 8, then -8. A zero denominator answers -1.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = std::int64_t(number) * numerator;
  std::int64_t half = std::llabs(denominator) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
  return int(negative ? -magnitude : magnitude);
}

TCanvasFont::TCanvasFont() = default;

// The copy takes PixelsPerInch too, but starts without the source's OnChange handler and cached
// handle.
TCanvasFont::TCanvasFont(const TCanvasFont& other)
    : PixelsPerInch(other.PixelsPerInch), FaceName(other.FaceName), PixelHeight(other.PixelHeight),
      FontColor(other.FontColor), FontPitch(other.FontPitch), CharsetValue(other.CharsetValue),
      Styles(other.Styles), Escapement(other.Escapement) {}

void TCanvasFont::Changed() {
  // Dropped before the handler runs, so a handler that calls Handle gets the changed font.
  Cached.reset();
  if (OnChange) OnChange();
}

void TCanvasFont::SetName(const QString& name) {
  if (name.isEmpty() || name == FaceName) return;
  FaceName = name;
  Changed();
}

void TCanvasFont::SetHeight(int height) {
  if (height == PixelHeight) return;
  PixelHeight = height;
  Changed();
}

// The sign flips because a character height is negative: -11 at 96 pixels per inch is 8 points.
int TCanvasFont::Size() const { return -MulDiv(PixelHeight, 72, PixelsPerInch); }

void TCanvasFont::SetSize(int size) { SetHeight(-MulDiv(size, PixelsPerInch, 72)); }

void TCanvasFont::SetColor(TColor color) {
  if (color == FontColor) return;
  FontColor = color;
  Changed();
}

void TCanvasFont::SetPitch(TFontPitch pitch) {
  if (pitch == FontPitch) return;
  FontPitch = pitch;
  Changed();
}

void TCanvasFont::SetCharset(int charset) {
  if (charset == CharsetValue) return;
  CharsetValue = charset;
  Changed();
}

void TCanvasFont::SetStyle(const TFontStyles& style) {
  if (style == Styles) return;
  Styles = style;
  Changed();
}

void TCanvasFont::SetOrientation(int tenthsOfDegree) {
  if (tenthsOfDegree == Escapement) return;
  Escapement = tenthsOfDegree;
  Changed();
}

// PixelsPerInch is left alone, so the same height can read as another Size here than in the
// source.
void TCanvasFont::Assign(const TCanvasFont& source) {
  if (&source == this) return;
  FaceName = source.FaceName;
  PixelHeight = source.PixelHeight;
  FontColor = source.FontColor;
  FontPitch = source.FontPitch;
  CharsetValue = source.CharsetValue;
  Styles = source.Styles;
  Escapement = source.Escapement;
  Changed();
}

// Neither the colour nor PixelsPerInch goes in, which is why changing PixelsPerInch can leave the
// cached handle standing.
TLogFont TCanvasFont::LogFont() const {
  TLogFont log;
  log.Height = PixelHeight;
  log.Escapement = Escapement;
  log.Orientation = Escapement;
  log.Weight = Styles.Bold ? FW_BOLD : FW_NORMAL;
  log.Italic = Styles.Italic;
  log.Underline = Styles.Underline;
  log.StrikeOut = Styles.StrikeOut;
  log.CharSet = CharsetValue;
  log.PitchAndFamily = FontPitch == TFontPitch::fpFixed      ? FIXED_PITCH
                       : FontPitch == TFontPitch::fpVariable ? VARIABLE_PITCH
                                                             : DEFAULT_PITCH;
  log.FaceName = FaceName;
  return log;
}

HFont TCanvasFont::Handle() const {
  if (!Cached) Cached = CreateFontIndirect(LogFont());
  return Cached;
}

void TPen::SetColor(TColor color) {
  if (color == PenColor) return;
  PenColor = color;
  Changed();
}

void TPen::SetMode(TPenMode mode) {
  if (mode == PenMode) return;
  PenMode = mode;
  Changed();
}

void TPen::SetStyle(TPenStyle style) {
  if (style == PenStyle) return;
  PenStyle = style;
  Changed();
}

void TPen::SetWidth(int width) {
  if (width < 0 || width == PenWidth) return;
  PenWidth = width;
  Changed();
}

void TPen::Assign(const TPen& source) {
  PenColor = source.PenColor;
  PenMode = source.PenMode;
  PenStyle = source.PenStyle;
  PenWidth = source.PenWidth;
  Changed();
}

// Setting even the colour it already has turns a clear brush solid and notifies.
void TBrush::SetColor(TColor color) {
  // A colour asks for a solid brush unless a pattern style is in force, as on the platform.
  if (color == BrushColor && BrushStyle != TBrushStyle::bsClear) return;
  BrushColor = color;
  if (BrushStyle == TBrushStyle::bsClear) BrushStyle = TBrushStyle::bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (style == BrushStyle) return;
  BrushStyle = style;
  Changed();
}

// Compares addresses only: drawing on the bitmap already set notifies nobody.
void TBrush::SetBitmap(TBitmap* bitmap) {
  if (bitmap == Pattern) return;
  Pattern = bitmap;
  Changed();
}

void TBrush::Assign(const TBrush& source) {
  BrushColor = source.BrushColor;
  BrushStyle = source.BrushStyle;
  Pattern = source.Pattern;
  Changed();
}

} // namespace qx
