#pragma once
// The canvas's drawing objects: TCanvasFont, TPen and TBrush. Each tells its OnChange handler
// when one of its properties changes, the way the report engine follows them.

#include "platform/gfx/FontModel.h"
#include "platform/gfx/GfxTypes.h"

#include <QString>

#include <functional>

namespace qx {

class TBitmap;

struct TFontStyles {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

// Multiplies and divides with rounding half away from zero, as the platform's MulDiv.
int MulDiv(int number, int numerator, int denominator);

class TCanvasFont {
public:
  TCanvasFont();
  TCanvasFont(const TCanvasFont& other);
  TCanvasFont& operator=(const TCanvasFont&) = delete;

  const QString& Name() const { return FaceName; }
  void SetName(const QString& name);
  // Pixels: negative for the character height, positive for the cell height.
  int Height() const { return PixelHeight; }
  void SetHeight(int height);
  // Whole points at PixelsPerInch.
  int Size() const;
  void SetSize(int size);
  TColor Color() const { return FontColor; }
  void SetColor(TColor color);
  TFontPitch Pitch() const { return FontPitch; }
  void SetPitch(TFontPitch pitch);
  int Charset() const { return CharsetValue; }
  void SetCharset(int charset);
  const TFontStyles& Style() const { return Styles; }
  void SetStyle(const TFontStyles& style);
  int Orientation() const { return Escapement; }
  void SetOrientation(int tenthsOfDegree);
  // The resolution that Size converts with; changing it notifies nobody.
  int PixelsPerInch = 96;

  // Copies every property and notifies once.
  void Assign(const TCanvasFont& source);
  TLogFont LogFont() const;
  // The realised font; made again after a change.
  HFont Handle() const;

  std::function<void()> OnChange;

private:
  void Changed();

  QString FaceName = QStringLiteral("MS Sans Serif");
  int PixelHeight = -11;
  TColor FontColor = clWindowText;
  TFontPitch FontPitch = TFontPitch::fpDefault;
  int CharsetValue = DEFAULT_CHARSET;
  TFontStyles Styles;
  int Escapement = 0;
  mutable HFont Cached;
};

class TPen {
public:
  TColor Color() const { return PenColor; }
  void SetColor(TColor color);
  TPenMode Mode() const { return PenMode; }
  void SetMode(TPenMode mode);
  TPenStyle Style() const { return PenStyle; }
  void SetStyle(TPenStyle style);
  // Device pixels; 0 draws one pixel wide.
  int Width() const { return PenWidth; }
  void SetWidth(int width);
  void Assign(const TPen& source);

  std::function<void()> OnChange;

private:
  void Changed() {
    if (OnChange) OnChange();
  }
  TColor PenColor = clBlack;
  TPenMode PenMode = TPenMode::pmCopy;
  TPenStyle PenStyle = TPenStyle::psSolid;
  int PenWidth = 1;
};

class TBrush {
public:
  TColor Color() const { return BrushColor; }
  void SetColor(TColor color);
  TBrushStyle Style() const { return BrushStyle; }
  void SetStyle(TBrushStyle style);
  // The pattern bitmap, not owned; null for none.
  TBitmap* Bitmap() const { return Pattern; }
  void SetBitmap(TBitmap* bitmap);
  void Assign(const TBrush& source);

  std::function<void()> OnChange;

private:
  void Changed() {
    if (OnChange) OnChange();
  }
  TColor BrushColor = clWhite;
  TBrushStyle BrushStyle = TBrushStyle::bsSolid;
  TBitmap* Pattern = nullptr;
};

} // namespace qx
