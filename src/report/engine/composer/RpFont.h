#pragma once
// The font manager: widths of text in a font without any printer. Each distinct font
// (face, character set, bold, italic, pitch) is measured once at a character height of
// 600 units and cached for the process; a width is the cached sum scaled to the size.

#include "platform/gfx/FontModel.h"

#include <QString>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace qx {

class TCanvasFont;

class TRPBaseFontHandler {
public:
  explicit TRPBaseFontHandler(const TCanvasFont&) {}
  virtual ~TRPBaseFontHandler() = default;
  TRPBaseFontHandler(const TRPBaseFontHandler&) = delete;
  TRPBaseFontHandler& operator=(const TRPBaseFontHandler&) = delete;
  // Width in pixels of the text at FontSize points on a device of DPI pixels per inch.
  virtual int TextWidth(const QString& value, double fontSize, int dpi) const = 0;
};

// Proportional fonts: the full advance (A + B + C) of every character at height 600.
class TRPTrueTypeFontHandler : public TRPBaseFontHandler {
public:
  explicit TRPTrueTypeFontHandler(const TCanvasFont& font);
  int TextWidth(const QString& value, double fontSize, int dpi) const override;
  int CharWidth600(char32_t codePoint) const;

private:
  std::array<std::int32_t, 256> FFontTable{};
  // Characters beyond code 255 are measured on first use by their own glyph.
  HFont Font600;
  mutable std::mutex WideLock;
  mutable std::unordered_map<char32_t, std::int32_t> WideWidths;
};

// Fixed-pitch fonts: every character as wide as "A" at height 600.
class TRPNonProportionalFontHandler : public TRPBaseFontHandler {
public:
  explicit TRPNonProportionalFontHandler(const TCanvasFont& font);
  int TextWidth(const QString& value, double fontSize, int dpi) const override;

private:
  std::int32_t FFontWidth = 0;
};

class TRPFontManager {
public:
  // Width of the text in device pixels at the font's own resolution.
  int TextWidth(const TCanvasFont& font, const QString& value);
  // The cached handler of the font, made on the first request.
  const TRPBaseFontHandler& GetFontHandler(const TCanvasFont& font);
  // Face|charset, then |B, |I, and |V or |F for a variable or fixed pitch.
  static QString FontKey(const TCanvasFont& font);
  std::size_t HandlerCount() const;

private:
  // A font as asked for: face name as given, character set, bold, italic and pitch.
  struct Request {
    QString Face;
    int Charset;
    bool Bold, Italic;
    int Pitch;
    explicit Request(const TCanvasFont& font);
    bool operator<(const Request& other) const;
  };
  // Keys compared without regard to case.
  std::map<QString, std::unique_ptr<TRPBaseFontHandler>> FFontList;
  // The handler of each request already answered: a report asks for its few fonts again
  // and again, and finding them here spares building and case-folding the key.
  std::map<Request, const TRPBaseFontHandler*> FAnswered;
};

TRPFontManager& FontManager();
std::mutex& FontManagerLock();

} // namespace qx
