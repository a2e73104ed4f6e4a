#pragma once
// Named conversions between the lengths the report library works in: inches (the report's
// own unit), points (1/72 inch: font sizes, PDF user space, metafile frames), twips
// (1/1440 inch: RTF indents), tenths of a millimetre (paper sizes) and device pixels at a
// given resolution. Each is the single multiplication or division it names, so a caller
// gets the same bits as the bare arithmetic would.

namespace qx {

inline constexpr double PointsPerInch = 72.0;
inline constexpr double TwipsPerInch = 1440.0;
inline constexpr double MillimetresPerInch = 25.4;
inline constexpr double TenthMillimetresPerInch = 254.0;
inline constexpr int ScreenPixelsPerInch = 96;  // a display's (and CSS's) logical resolution

constexpr double InchesToPoints(double inches) { return inches * PointsPerInch; }
constexpr double PointsToInches(double points) { return points / PointsPerInch; }
constexpr double TwipsToInches(double twips) { return twips / TwipsPerInch; }
constexpr double MillimetresToInches(double millimetres) { return millimetres / MillimetresPerInch; }
constexpr double InchesToTenthMillimetres(double inches) { return inches * TenthMillimetresPerInch; }
constexpr double TenthMillimetresToInches(double tenths) { return tenths / TenthMillimetresPerInch; }
constexpr double InchesToPixels(double inches, double pixelsPerInch) { return inches * pixelsPerInch; }
constexpr double PixelsToInches(double pixels, double pixelsPerInch) { return pixels / pixelsPerInch; }
// A font height in pixels at a resolution, as a size in points.
constexpr double PixelsToPoints(double pixels, double pixelsPerInch) { return pixels * PointsPerInch / pixelsPerInch; }

} // namespace qx
