#pragma once
// The pictures of the main window's speed buttons, drawn in code: each in colour and, for
// the buttons that can be disabled, in the greys shown while disabled.

#include <memory>

namespace qx {

class TBitmap;

enum class TGlyph { Open, New, SaveAs, Backup, Restore, Express, PayPeriod, Automatic, Manual, Reports, Checks, Post, Help };

// Glyphs are GlyphSize pixels square; their bottom-left pixel holds the transparent colour.
constexpr int GlyphSize = 24;
std::unique_ptr<TBitmap> DrawGlyph(TGlyph glyph, bool enabled);

} // namespace qx
