#pragma once
// The font model: logical fonts realised the way Windows realises them, so that text
// measures like the faces the reports name. One model serves measuring and drawing.
//
// - A logical font (TLogFont) asks for a face, a height in pixels (negative: character
//   height, the em; positive: cell height, ascent + descent), a width, a weight and styles.
// - The face is resolved through the system font configuration (Arial, Times New Roman and
//   Courier New resolve to their metric-compatible Liberation faces).
// - Ascent and descent come from the face's OS/2 winAscent and winDescent; advances come
//   from its horizontal metrics, without kerning, each rounded to whole pixels.

#include "platform/gfx/GfxTypes.h"

#include <QList>
#include <QRawFont>
#include <QString>

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qx {

// The pitch request of a logical font (LOGFONT's lfPitchAndFamily low bits).
inline constexpr int DEFAULT_PITCH = 0;
inline constexpr int FIXED_PITCH = 1;
inline constexpr int VARIABLE_PITCH = 2;

// TEXTMETRIC's tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable-pitch font.
inline constexpr int TMPF_FIXED_PITCH = 0x01;
inline constexpr int TMPF_VECTOR = 0x02;
inline constexpr int TMPF_TRUETYPE = 0x04;

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

struct TLogFont {
  int Height = 0;
  int Width = 0;
  int Escapement = 0;  // tenths of a degree, counter-clockwise
  int Orientation = 0;
  int Weight = FW_NORMAL;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  int CharSet = DEFAULT_CHARSET;
  int PitchAndFamily = DEFAULT_PITCH;
  QString FaceName;
};

struct TTextMetric {
  int Height = 0;
  int Ascent = 0;
  int Descent = 0;
  int InternalLeading = 0;
  int ExternalLeading = 0;
  int AveCharWidth = 0;
  int MaxCharWidth = 0;
  int Weight = FW_NORMAL;
  bool Italic = false;
  bool Underlined = false;
  bool StruckOut = false;
  int PitchAndFamily = 0;
  int CharSet = ANSI_CHARSET;
};

// ABC widths of one character: A + B + C is its advance.
struct TABC {
  int A = 0;
  int B = 0;
  int C = 0;
  int Advance() const { return A + B + C; }
};

// The installed face that stands for a face name the program's windows and reports use
// but no Linux font carries ("Helvetica Narrow", "Tax Font"); other names come back as given.
QString SubstituteFace(const QString& name);

// One resolved font file with its design metrics (font units).
class FontFace {
public:
  // The face the system uses for that request; cached per request for the process.
  static std::shared_ptr<const FontFace> Resolve(const QString& name, bool bold, bool italic,
                                                 int pitch);

  const QString& Family() const { return FamilyName; }
  int UnitsPerEm() const { return Upem; }
  int WinAscent() const { return Ascent; }
  int WinDescent() const { return Descent; }
  int LineGap() const { return ExternalGap; }
  int AvgCharWidth() const { return AvgWidth; }
  int MaxAdvance() const { return MaxAdvanceWidth; }
  int Weight() const { return WeightClass; }
  bool IsItalic() const { return ItalicFace; }
  bool FixedPitch() const { return Fixed; }
  // True when the face is shown emboldened because the file is not bold itself.
  bool SyntheticBold() const { return SynthBold; }
  int UnderlinePosition() const { return UnderlinePos; }
  int UnderlineThickness() const { return UnderlineSize; }
  int StrikeoutPosition() const { return StrikeoutPos; }
  int StrikeoutSize() const { return StrikeoutThickness; }
  // Code pages the face covers (OS/2 ulCodePageRange1).
  quint32 CodePageRange() const { return CodePages; }

  // Advance of the glyph of a code point, in font units; characters the face lacks take the
  // advance of its missing-glyph symbol.
  int AdvanceUnits(char32_t codePoint) const;
  quint32 GlyphIndex(char32_t codePoint) const;
  // The raw font, for drawing; copies are cheap.
  const QRawFont& Raw() const { return RawFont; }

  // What a document that names the face reads of it (font units unless said otherwise).
  // The first and last character codes the face maps (OS/2), each at most 0xFFFF.
  int FirstChar() const;
  int LastChar() const;
  // The ten PANOSE bytes: family type, serif style, weight, proportion, contrast, stroke
  // variation, arm style, letterform, midline, x-height.
  std::array<quint8, 10> Panose() const;
  // The OS/2 embedding permissions (fsType).
  int FsType() const;
  // The glyph box of all glyphs: xMin, yMin, xMax, yMax (head).
  std::array<int, 4> FontBox() const;
  // Degrees counter-clockwise from vertical (post); negative for a forward slant.
  double ItalicAngle() const;
  // True when the face has TrueType outlines (a 'glyf' table).
  bool HasTrueTypeOutlines() const;
  // The face as a TrueType font file, rebuilt from its tables; empty when it has none.
  QByteArray FontFileBytes() const;

private:
  FontFace() = default;
  void Load(const QRawFont& raw, bool wantBold);

  QRawFont RawFont;
  QString FamilyName;
  int Upem = 2048;
  int Ascent = 0;
  int Descent = 0;
  int ExternalGap = 0;
  int AvgWidth = 0;
  int MaxAdvanceWidth = 0;
  int WeightClass = FW_NORMAL;
  bool ItalicFace = false;
  bool Fixed = false;
  bool SynthBold = false;
  int UnderlinePos = 0;
  int UnderlineSize = 0;
  int StrikeoutPos = 0;
  int StrikeoutThickness = 0;
  quint32 CodePages = 0;
  std::vector<int> GlyphAdvances;  // by glyph index
  std::array<int, 256> Latin1Advances{};
  std::array<quint32, 256> Latin1Glyphs{};
  mutable std::mutex OtherLock;
  mutable std::unordered_map<char32_t, quint32> OtherGlyphs;
};

// A realised logical font (the platform's font handle).
class TPlatformFont {
public:
  explicit TPlatformFont(const TLogFont& logFont);

  const TLogFont& LogFont() const { return Log; }
  const FontFace& Face() const { return *FaceRef; }
  // The em (character height) in pixels.
  double EmPixels() const { return Em; }
  const TTextMetric& Metrics() const { return Metric; }

  // Advance of one character in whole pixels.
  int CharAdvance(char32_t codePoint) const;
  TABC CharABC(char32_t codePoint) const;
  // Width and height of a text: the sum of its characters' advances (a surrogate pair is
  // one character) by the cell height.
  TSize TextExtent(const QString& text) const;
  // The raw font at this font's em, for drawing.
  QRawFont RawAtSize() const;

private:
  TLogFont Log;
  std::shared_ptr<const FontFace> FaceRef;
  double Em = 0;
  double XScale = 1;
  TTextMetric Metric;
};

// A TrueType font file of the tables given as (tag, data), which must come in tag order:
// the table directory, each table padded to four bytes, the table checksums and head's
// checkSumAdjustment.
QByteArray PackFontFile(std::vector<std::pair<QByteArray, QByteArray>> tables);

using HFont = std::shared_ptr<const TPlatformFont>;

HFont CreateFontIndirect(const TLogFont& logFont);

// The character sets in which the face is installed (one entry per covered code page, the
// way the platform enumerates a TrueType face); empty when no such face is installed.
QList<int> EnumFontCharsets(const QString& faceName);

// The font families installed, in the font configuration's order.
QStringList EnumFontFamilies();

// Calls f(codePoint) for each character of a UTF-16 text; a surrogate pair is one character.
template <class F> void ForEachCodePoint(const QString& text, F&& f) {
  const QChar* p = text.constData();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = p[i].unicode();
    if (p[i].isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(p[i], p[i + 1]);
      ++i;
    }
    f(c);
  }
}

} // namespace qx
