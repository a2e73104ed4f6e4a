/*
 * Measures text without a printer by scaling character widths taken once at a large height. A
 * request is looked up first as asked, then by its case-folded key, and only a font unknown to
 * both is measured and given a proportional or fixed-pitch handler. Handlers stay in the
 * process-wide manager, so the references handed out remain usable. One lock guards the manager's
 * maps, and each proportional handler has another for its late additions.
 */
#include "report/engine/composer/RpFont.h"

#include "report/engine/composer/Units.h"
#include "platform/gfx/Canvas.h"
#include "platform/sys/Rounding.h"

#include <cstdlib>
#include <tuple>

namespace qx {

namespace {

constexpr int MeasureHeight = 600;
constexpr double MeasureScale = MeasureHeight * PointsPerInch;  // the table's 600 units at 72 points an inch

// A scratch canvas holding a copy of the font at character height 600.
struct MeasureCanvas {
  explicit MeasureCanvas(const TCanvasFont& font) {
    canvas.Font.Assign(font);
    canvas.Font.SetHeight(-MeasureHeight);
  }
  TCanvas canvas;
};

} // namespace

TRPTrueTypeFontHandler::TRPTrueTypeFontHandler(const TCanvasFont& font) : TRPBaseFontHandler(font) {
  MeasureCanvas scratch(font);
  const std::vector<TABC> widths = scratch.canvas.GetCharABCWidths(0, 255);
  // Bounded by both sizes: codes for which no width came back keep the table's initial 0.
  for (std::size_t c = 0; c < widths.size() && c < FFontTable.size(); ++c)
    FFontTable[c] = widths[c].Advance();
  // Kept beyond the scratch canvas, since CharWidth600 measures later characters with it.
  Font600 = scratch.canvas.CurrentFont();
}

int TRPTrueTypeFontHandler::CharWidth600(char32_t codePoint) const {
  if (codePoint < 256) return FFontTable[codePoint];
  // Handlers are shared between callers, so this const method locks before touching the map. The
  // table above needs no lock because only the constructor writes it.
  std::lock_guard guard(WideLock);
  const auto it = WideWidths.find(codePoint);
  if (it != WideWidths.end()) return it->second;
  const std::int32_t width = Font600->CharABC(codePoint).Advance();
  WideWidths.emplace(codePoint, width);
  return width;
}

int TRPTrueTypeFontHandler::TextWidth(const QString& value, double fontSize, int dpi) const {
  if (value.isEmpty()) return 0;
  double sum = 0;
  ForEachCodePoint(value, [&](char32_t c) { sum += CharWidth600(c); });
  // Rounded once, on the whole sum, so that errors do not add up per character. A sum of 600 at 12
  // points and 600 dpi gives 600 * 12 * 600 / 43200 = 100 pixels.
  return RoundHalfEven(sum * fontSize * dpi / MeasureScale);
}

TRPNonProportionalFontHandler::TRPNonProportionalFontHandler(const TCanvasFont& font)
    : TRPBaseFontHandler(font) {
  MeasureCanvas scratch(font);
  FFontWidth = scratch.canvas.GetCharABCWidths('A', 'A').front().Advance();
}

int TRPNonProportionalFontHandler::TextWidth(const QString& value, double fontSize, int dpi) const {
  if (value.isEmpty()) return 0;
  int count = 0;
  ForEachCodePoint(value, [&](char32_t) { ++count; });
  return RoundHalfEven(double(count) * FFontWidth * fontSize * dpi / MeasureScale);
}

QString TRPFontManager::FontKey(const TCanvasFont& font) {
  QString key = font.Name() + QLatin1Char('|') + QString::number(font.Charset());
  if (font.Style().Bold) key += QStringLiteral("|B");
  if (font.Style().Italic) key += QStringLiteral("|I");
  if (font.Pitch() == TFontPitch::fpVariable) key += QStringLiteral("|V");
  else if (font.Pitch() == TFontPitch::fpFixed) key += QStringLiteral("|F");
  return key;
}

TRPFontManager::Request::Request(const TCanvasFont& font)
    : Face(font.Name()), Charset(font.Charset()), Bold(font.Style().Bold), Italic(font.Style().Italic),
      Pitch(int(font.Pitch())) {}

bool TRPFontManager::Request::operator<(const Request& other) const {
  // The face comes last, so strings are compared only when the other parts tie. The comparison
  // respects case: two spellings of one face are separate requests that end at the same handler
  // through the folded key.
  return std::tie(Charset, Bold, Italic, Pitch, Face) <
         std::tie(other.Charset, other.Bold, other.Italic, other.Pitch, other.Face);
}

const TRPBaseFontHandler& TRPFontManager::GetFontHandler(const TCanvasFont& font) {
  Request request(font);
  {
    std::lock_guard guard(FontManagerLock());
    if (const auto answered = FAnswered.find(request); answered != FAnswered.end()) return *answered->second;
  }
  const QString key = FontKey(font).toLower();
  {
    std::lock_guard guard(FontManagerLock());
    const auto it = FFontList.find(key);
    if (it != FFontList.end()) {
      FAnswered.emplace(std::move(request), it->second.get());
      return *it->second;
    }
  }
  // Measured outside the lock; the platform's convention sets the lowest bit of the
  // pitch-and-family byte for a variable-pitch font.
  std::unique_ptr<TRPBaseFontHandler> handler;
  {
    TCanvas scratch;
    scratch.Font.Assign(font);
    if (scratch.GetTextMetrics().PitchAndFamily & TMPF_FIXED_PITCH)
      handler = std::make_unique<TRPTrueTypeFontHandler>(font);
    else
      handler = std::make_unique<TRPNonProportionalFontHandler>(font);
  }
  std::lock_guard guard(FontManagerLock());
  // Another thread may have added the same key during the measuring. The entry already present
  // then wins and the new handler is dropped, so the answer is taken from the map entry and not
  // from the local pointer.
  auto [it, added] = FFontList.emplace(key, std::move(handler));
  FAnswered.emplace(std::move(request), it->second.get());
  return *it->second;
}

int TRPFontManager::TextWidth(const TCanvasFont& font, const QString& value) {
  const TRPBaseFontHandler& handler = GetFontHandler(font);
  // A font without a resolution is taken at the screen's. The same value converts the height to
  // points and the points back to pixels, so a height of -100 at 600 pixels an inch is measured as
  // 12 points.
  const int ppi = font.PixelsPerInch > 0 ? font.PixelsPerInch : ScreenPixelsPerInch;
  const double fontSize = PixelsToPoints(std::abs(font.Height()), ppi);
  return handler.TextWidth(value, fontSize, ppi);
}

std::size_t TRPFontManager::HandlerCount() const {
  std::lock_guard guard(FontManagerLock());
  return FFontList.size();
}

std::mutex& FontManagerLock() {
  static std::mutex lock;
  return lock;
}

TRPFontManager& FontManager() {
  static TRPFontManager manager;
  return manager;
}

} // namespace qx
