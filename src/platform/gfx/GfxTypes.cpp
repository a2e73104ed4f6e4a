/*
 * Resolves a TColor, plain or system, to its RGB value and from there to a QColor.
 */
#include "platform/gfx/GfxTypes.h"

#include <array>

namespace qx {

namespace {

// The classic Windows system colours, indexed by COLOR_* number.
constexpr std::array<std::int32_t, 31> SystemColors = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
    0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xFF9933, 0xC8D0D4};

} // namespace

std::int32_t ColorToRGB(TColor color) {
  // The system-colour flag is the sign bit, so such codes are negative: clBtnFace gives index 15,
  // hence 0xC8D0D4. An index past the table gives black.
  if (color < 0) {
    const auto index = std::size_t(color & 0xFF);
    return index < SystemColors.size() ? SystemColors[index] : 0;
  }
  // Drops the top byte, so clNone comes out white.
  return color & 0xFFFFFF;
}

QColor ToQColor(TColor color) {
  const std::int32_t rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

} // namespace qx
