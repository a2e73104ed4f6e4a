#pragma once
// Value types of the drawing layer: colours as the Windows programs this layer stands in
// for hold them (0x00BBGGRR, or a system-colour code), points, rectangles and the pen,
// brush and font enumerations in their platform order (the order is stored in files).

#include <QColor>

#include <cstdint>

namespace qx {

// An RGB value 0x00BBGGRR, or a system colour: 0x80000000 | index.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clSystemColor = std::int32_t(0x80000000u);
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clBtnFace = clSystemColor | 15;

// The RGB value of a colour; system colours take the classic Windows scheme.
std::int32_t ColorToRGB(TColor color);
inline int GetRValue(std::int32_t rgb) { return rgb & 0xFF; }
inline int GetGValue(std::int32_t rgb) { return (rgb >> 8) & 0xFF; }
inline int GetBValue(std::int32_t rgb) { return (rgb >> 16) & 0xFF; }
inline std::int32_t RGB(int r, int g, int b) { return std::int32_t(r | (g << 8) | (b << 16)); }
QColor ToQColor(TColor color);

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

enum class TPenStyle : std::uint8_t {
  psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate
};

// The sixteen raster operations of a pen, in the platform's order (R2_BLACK - 1 ...).
enum class TPenMode : std::uint8_t {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

enum class TBrushStyle : std::uint8_t {
  bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};

enum class TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };

enum class TFillStyle : std::uint8_t { fsSurface, fsBorder };

// Text background mode of a canvas.
enum class TBkMode : std::uint8_t { Transparent = 1, Opaque = 2 };

// The font character sets the report engine names.
inline constexpr int ANSI_CHARSET = 0;
inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int SYMBOL_CHARSET = 2;

} // namespace qx
