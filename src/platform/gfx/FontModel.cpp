/*
 * Turns a request for a font into whole-pixel metrics computed from the design values in the
 * font's own tables. A TPlatformFont asks FontFace::Resolve for a face, which Load fills once from
 * the tables and a process-wide cache then shares. The constructor scales the face's units by the
 * em to get the text metrics, and the advance, ABC and extent methods scale the same way on each
 * call. The rest rebuilds a font file from a face's tables and lists installed families and
 * character sets.
 */
#include "platform/gfx/FontModel.h"

#include "platform/sys/Rounding.h"

#include <QFont>
#include <QFontDatabase>
#include <QMap>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <cmath>
#include <vector>

namespace qx {

namespace {

// Checked big-endian reads from a font table; a field beyond the table's end gives the default.
int U16(const QByteArray& table, int offset, int fallback = 0) {
  // An absent table arrives as an empty array, so this same check covers a missing table and a
  // truncated one.
  if (offset < 0 || offset + 2 > table.size()) return fallback;
  return qFromBigEndian<quint16>(table.constData() + offset);
}

// The signed twin of U16: the bytes FF 38 are -200 here and 65336 there.
int S16(const QByteArray& table, int offset, int fallback = 0) {
  if (offset < 0 || offset + 2 > table.size()) return fallback;
  return qFromBigEndian<qint16>(table.constData() + offset);
}

quint32 U32(const QByteArray& table, int offset, quint32 fallback = 0) {
  if (offset < 0 || offset + 4 > table.size()) return fallback;
  return qFromBigEndian<quint32>(table.constData() + offset);
}

// The em in pixels for a logical font whose Height is 0.
constexpr int DefaultEm = 16;

} // namespace

// Faces the reports name that no Linux font carries under that name. The narrow Helvetica
// of the printers and the tax forms' own face are both set in Liberation Sans Narrow, which
// has the narrow Helvetica's widths; the font configuration would give a Type 1 face
// (Nimbus Sans Narrow) for the one and a wide face for the other.
QString SubstituteFace(const QString& name) {
  static const QString narrow = QStringLiteral("Liberation Sans Narrow");
  if (name.compare(QLatin1String("Helvetica Narrow"), Qt::CaseInsensitive) == 0 ||
      name.compare(QLatin1String("Tax Font"), Qt::CaseInsensitive) == 0)
    return narrow;
  return name;
}

// Looks for the exact request first, then for the lower-cased key, and builds the face only when
// both miss. The lock is released while the face is built, so two threads may build the same one;
// the first to store it wins and the other copy is dropped.
std::shared_ptr<const FontFace> FontFace::Resolve(const QString& name, bool bold, bool italic,
                                                  int pitch) {
  static std::mutex cacheLock;
  // Faces by name without regard to case, and the face of each request already answered
  // (name as given): a report asks for its few faces again and again, and finding them
  // there spares building and case-folding the key.
  static QMap<QString, std::shared_ptr<const FontFace>> cache;
  using Request = std::tuple<bool, bool, int, QString>;
  // "Arial" and "ARIAL" take two entries here that point to one face in cache.
  static std::map<Request, std::shared_ptr<const FontFace>> answered;
  Request asked{bold, italic, pitch, name};
  {
    std::lock_guard guard(cacheLock);
    if (const auto it = answered.find(asked); it != answered.end()) return it->second;
  }
  const QString key = QStringLiteral("%1|%2|%3|%4")
                          .arg(name.toLower())
                          .arg(int(bold))
                          .arg(int(italic))
                          .arg(pitch);
  {
    std::lock_guard guard(cacheLock);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd()) return answered.emplace(std::move(asked), *it).first->second;
  }
  QFont request(SubstituteFace(name));
  request.setBold(bold);
  request.setItalic(italic);
  request.setKerning(false);
  request.setHintingPreference(QFont::PreferNoHinting);
  if (pitch == FIXED_PITCH) {
    request.setStyleHint(QFont::TypeWriter);
    request.setFixedPitch(true);
  }
  // The size serves only to find the font: design metrics are read in font units, and RawAtSize
  // sets the real size on a copy.
  request.setPixelSize(100);
  QRawFont raw = QRawFont::fromFont(request);
  if (!raw.isValid()) raw = QRawFont::fromFont(QFont());
  auto face = std::shared_ptr<FontFace>(new FontFace);
  // Loaded before it enters the cache, because other threads may read the face without a lock from
  // then on.
  face->Load(raw, bold);
  std::lock_guard guard(cacheLock);
  auto& slot = cache[key];
  // Keeps a face that another thread stored in the meantime, so equal requests share one object.
  if (!slot) slot = face;
  return answered.emplace(std::move(asked), slot).first->second;
}

// Reads fields at their fixed offsets in the tables. Upem comes first because most of the
// fallbacks are fractions of it.
void FontFace::Load(const QRawFont& raw, bool wantBold) {
  RawFont = raw;
  FamilyName = raw.familyName();
  const QByteArray head = raw.fontTable("head");
  const QByteArray hhea = raw.fontTable("hhea");
  const QByteArray os2 = raw.fontTable("OS/2");
  const QByteArray post = raw.fontTable("post");
  const QByteArray hmtx = raw.fontTable("hmtx");
  // The lower bound keeps later divisions by the em away from zero.
  Upem = std::max(16, U16(head, 18, 2048));
  const int hheaAscent = S16(hhea, 4, Upem * 9 / 10);
  const int hheaDescent = S16(hhea, 6, -Upem / 5);
  // With a gap of 67, win metrics that exceed the hhea span by 40 units leave an ExternalGap of
  // 27; an excess of 67 or more leaves 0.
  const int hheaGap = S16(hhea, 8, 0);
  MaxAdvanceWidth = U16(hhea, 10, Upem);
  Ascent = U16(os2, 74, hheaAscent);
  // hhea stores the descent as a negative number and OS/2 as a positive one, hence the sign change
  // in the fallback.
  Descent = U16(os2, 76, -hheaDescent);
  // Windows adds the part of the typographic gap that the win metrics do not cover.
  ExternalGap = std::max(0, hheaGap - ((Ascent + Descent) - (hheaAscent - hheaDescent)));
  AvgWidth = S16(os2, 2, Upem / 2);
  WeightClass = U16(os2, 4, raw.weight() >= QFont::Bold ? FW_BOLD : FW_NORMAL);
  ItalicFace = (U16(os2, 62) & 1) != 0 || raw.style() != QFont::StyleNormal;
  StrikeoutThickness = S16(os2, 26, Upem / 20);
  StrikeoutPos = S16(os2, 28, Upem / 4);
  // Version 0 of the OS/2 table has no code page field; such a face, or one without the table,
  // counts as covering bit 0 alone.
  CodePages = U16(os2, 0) >= 1 ? U32(os2, 78) : 1u;
  UnderlinePos = S16(post, 8, -Upem / 10);
  UnderlineSize = S16(post, 10, Upem / 20);
  Fixed = U32(post, 12) != 0;
  // The threshold of 600 is the one the TPlatformFont constructor uses to ask for a bold face.
  SynthBold = wantBold && WeightClass < 600;

  const int metrics = U16(hhea, 34, 0);
  GlyphAdvances.clear();
  GlyphAdvances.reserve(std::size_t(std::max(metrics, 0)));
  // An hmtx entry is four bytes, the advance and then the side bearing, so only every other 16-bit
  // value is read.
  for (int i = 0; i < metrics && 4 * i + 2 <= hmtx.size(); ++i)
    GlyphAdvances.push_back(U16(hmtx, 4 * i));
  // At least one entry must exist, since the lookups clamp to size() - 1, which would wrap round
  // on an empty vector.
  if (GlyphAdvances.empty()) GlyphAdvances.push_back(AvgWidth);

  std::array<QChar, 256> chars{};
  for (int c = 0; c < 256; ++c) chars[std::size_t(c)] = QChar(c);
  int count = 256;
  // Glyph 0 is the missing-glyph symbol, so a failed lookup still gives usable advances.
  if (!raw.glyphIndexesForChars(chars.data(), 256, Latin1Glyphs.data(), &count))
    Latin1Glyphs.fill(0);
  // Glyphs past the end of the list share its last advance: with 3 entries, glyph 10 takes entry
  // 2.
  for (int c = 0; c < 256; ++c) {
    const quint32 g = Latin1Glyphs[std::size_t(c)];
    Latin1Advances[std::size_t(c)] =
        GlyphAdvances[std::min<std::size_t>(g, GlyphAdvances.size() - 1)];
  }
}

// Latin-1 is answered without the lock, as Load filled that table before the face was shared.
// Other characters are looked up once and remembered under the lock, which a const face needs
// because several threads may measure with it.
quint32 FontFace::GlyphIndex(char32_t codePoint) const {
  if (codePoint < 256) return Latin1Glyphs[codePoint];
  std::lock_guard guard(OtherLock);
  const auto it = OtherGlyphs.find(codePoint);
  if (it != OtherGlyphs.end()) return it->second;
  QChar units[2];
  int length = 1;
  // U+1F600, for example, becomes the two units D83D DE00 and is still looked up as one character.
  if (QChar::requiresSurrogates(codePoint)) {
    units[0] = QChar(QChar::highSurrogate(codePoint));
    units[1] = QChar(QChar::lowSurrogate(codePoint));
    length = 2;
  } else {
    units[0] = QChar(char16_t(codePoint));
  }
  quint32 glyphs[2] = {0, 0};
  int count = 2;
  if (!RawFont.glyphIndexesForChars(units, length, glyphs, &count)) glyphs[0] = 0;
  // A character the face lacks is remembered too, as glyph 0, so it is not looked up again.
  OtherGlyphs.emplace(codePoint, glyphs[0]);
  return glyphs[0];
}

int FontFace::AdvanceUnits(char32_t codePoint) const {
  if (codePoint < 256) return Latin1Advances[codePoint];
  const quint32 g = GlyphIndex(codePoint);
  return GlyphAdvances[std::min<std::size_t>(g, GlyphAdvances.size() - 1)];
}

int FontFace::FirstChar() const { return U16(RawFont.fontTable("OS/2"), 64, 32); }

int FontFace::LastChar() const { return U16(RawFont.fontTable("OS/2"), 66, 255); }

std::array<quint8, 10> FontFace::Panose() const {
  const QByteArray os2 = RawFont.fontTable("OS/2");
  std::array<quint8, 10> panose{};
  // A short table leaves the remaining bytes at zero.
  for (int i = 0; i < 10 && 32 + i < os2.size(); ++i) panose[std::size_t(i)] = quint8(os2[32 + i]);
  return panose;
}

int FontFace::FsType() const { return U16(RawFont.fontTable("OS/2"), 8, 0); }

std::array<int, 4> FontFace::FontBox() const {
  const QByteArray head = RawFont.fontTable("head");
  return {S16(head, 36), S16(head, 38), S16(head, 40, Upem), S16(head, 42, Upem)};
}

double FontFace::ItalicAngle() const {
  // The angle is a signed 16.16 fixed-point number: 0xFFF40000 is -786432, and divided by 65536
  // gives -12 degrees.
  return qint32(U32(RawFont.fontTable("post"), 4)) / 65536.0;
}

bool FontFace::HasTrueTypeOutlines() const { return !RawFont.fontTable("glyf").isEmpty(); }

QByteArray FontFace::FontFileBytes() const {
  if (!HasTrueTypeOutlines()) return {};
  // The tables a TrueType reader uses, in tag order as the table directory wants them.
  static const char* const Tags[] = {"OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head",
                                     "hhea", "hmtx", "kern", "loca", "maxp", "name", "post", "prep"};
  std::vector<std::pair<QByteArray, QByteArray>> tables;
  for (const char* tag : Tags) {
    QByteArray data = RawFont.fontTable(tag);
    if (!data.isEmpty()) tables.emplace_back(QByteArray(tag), std::move(data));
  }
  return PackFontFile(std::move(tables));
}

// Works in two passes, the directory first and the data after it, so the offsets written in the
// first must foresee the padding added in the second. The tables are taken by value because head
// is altered on the way.
QByteArray PackFontFile(std::vector<std::pair<QByteArray, QByteArray>> tables) {
  auto put16 = [](QByteArray& b, quint16 v) { b.append(char(v >> 8)).append(char(v & 0xFF)); };
  auto put32 = [&](QByteArray& b, quint32 v) { put16(b, quint16(v >> 16)); put16(b, quint16(v)); };
  // Sums big-endian 32-bit words, counting bytes past the end as zero, so padding does not change
  // the result: 01 02 03 04 05 gives 0x01020304 + 0x05000000 = 0x06020304.
  auto checksum = [](const QByteArray& data) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) {
      quint32 word = 0;
      for (int j = 0; j < 4; ++j)
        word = (word << 8) | (i + j < data.size() ? quint8(data[i + j]) : 0u);
      sum += word;
    }
    return sum;
  };
  const auto count = quint16(tables.size());
  quint16 power = 1, log2 = 0;
  // Finds the largest power of two not above the count. For 10 tables that is 8 with log2 3, so
  // the three search fields become 128, 3 and 32.
  while (power * 2 <= count) { power *= 2; ++log2; }
  QByteArray file;
  put32(file, 0x00010000);
  put16(file, count);
  put16(file, quint16(power * 16));
  put16(file, log2);
  put16(file, quint16(count * 16 - power * 16));
  // Header and directory fill a multiple of four bytes, so with padded data each table starts on a
  // four-byte boundary.
  quint32 offset = 12 + 16u * count;
  qsizetype headAt = -1;
  for (auto& [tag, data] : tables) {
    if (tag == "head" && data.size() >= 12) {
      // Must be cleared before the table's checksum is taken below, and stay zero until the whole
      // file has been summed.
      data[8] = data[9] = data[10] = data[11] = 0;  // checkSumAdjustment, set below
      headAt = offset;
    }
    file.append(tag.leftJustified(4, ' ', true));
    put32(file, checksum(data));
    put32(file, offset);
    put32(file, quint32(data.size()));
    offset += quint32((data.size() + 3) & ~qsizetype(3));
  }
  for (const auto& [tag, data] : tables) {
    file.append(data);
    // The outer remainder turns a padding of 4 into 0 for data that already ends on a boundary.
    file.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
  }
  if (headAt >= 0) {
    // Taken over the finished file, so that with the field filled in, the words of the file sum to
    // 0xB1B0AFBA.
    const quint32 adjust = 0xB1B0AFBAu - checksum(file);
    qToBigEndian(adjust, file.data() + headAt + 8);
  }
  return file;
}

// For a face of ascent 1854, descent 434 and em 2048, Height 20 gives an em of 17.9, ascent 16,
// descent 4 and internal leading 2. Height -16 gives an em of 16, ascent 14, descent 3, a cell of
// 17 and leading 1.
TPlatformFont::TPlatformFont(const TLogFont& logFont) : Log(logFont) {
  FaceRef = FontFace::Resolve(Log.FaceName, Log.Weight >= 600, Log.Italic,
                              Log.PitchAndFamily & 3);
  const FontFace& face = *FaceRef;
  const int cell = std::max(1, face.WinAscent() + face.WinDescent());
  const double upem = face.UnitsPerEm();
  if (Log.Height > 0) {
    // A cell height: ascent + descent is exactly the height asked for.
    Em = double(Log.Height) * upem / cell;
    Metric.Ascent = RoundHalfEven(double(face.WinAscent()) * Log.Height / cell);
    // Taken as the remainder, since rounding both parts separately could miss the requested height
    // by a pixel.
    Metric.Descent = Log.Height - Metric.Ascent;
  } else {
    Em = Log.Height < 0 ? -double(Log.Height) : DefaultEm;
    Metric.Ascent = RoundHalfEven(face.WinAscent() * Em / upem);
    Metric.Descent = RoundHalfEven(face.WinDescent() * Em / upem);
  }
  // A requested width stretches horizontally only: if the average character is naturally 8 pixels
  // wide, Width 10 gives a scale of 1.25.
  if (Log.Width > 0 && face.AvgCharWidth() > 0)
    XScale = Log.Width / (face.AvgCharWidth() * Em / upem);
  // Summed wide: the ascent and descent of a huge em each fit an int, their sum may not.
  Metric.Height = RoundHalfEven(double(Metric.Ascent) + Metric.Descent);
  Metric.InternalLeading = Metric.Height - RoundHalfEven(Em);
  Metric.ExternalLeading = RoundHalfEven(face.LineGap() * Em / upem);
  Metric.AveCharWidth = Log.Width > 0 ? Log.Width : RoundHalfEven(face.AvgCharWidth() * Em / upem);
  Metric.MaxCharWidth = RoundHalfEven(face.MaxAdvance() * Em * XScale / upem);
  Metric.Weight = Log.Weight > 0 ? Log.Weight : face.Weight();
  Metric.Italic = Log.Italic;
  Metric.Underlined = Log.Underline;
  Metric.StruckOut = Log.StrikeOut;
  Metric.PitchAndFamily = (face.FixedPitch() ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE;
  // A symbol face claims code page bit 31 without the Latin bit 0; this matters only when the
  // request left the character set at its default.
  const bool symbolFace = (face.CodePageRange() & 0x80000000u) && !(face.CodePageRange() & 1u);
  Metric.CharSet = Log.CharSet == DEFAULT_CHARSET ? (symbolFace ? SYMBOL_CHARSET : ANSI_CHARSET)
                                                  : Log.CharSet;
}

int TPlatformFont::CharAdvance(char32_t codePoint) const {
  return RoundHalfEven(FaceRef->AdvanceUnits(codePoint) * Em * XScale / FaceRef->UnitsPerEm());
}

// A and B enclose the glyph box in whole pixels and C takes what is left of the advance, negative
// when the glyph overhangs. A box from 0.6 to 9.3 with advance 9 gives A 0, B 10 and C -1.
TABC TPlatformFont::CharABC(char32_t codePoint) const {
  const int advance = CharAdvance(codePoint);
  QRawFont raw = RawAtSize();
  const QRectF box = raw.boundingRect(FaceRef->GlyphIndex(codePoint));
  TABC abc;
  // A glyph without ink, such as a space, puts its whole advance into B.
  if (box.isEmpty()) {
    abc.B = advance;
    return abc;
  }
  // Worked out in doubles and saturated: the glyph box of a very wide or tall font can lie
  // beyond an int.
  abc.A = RoundHalfEven(std::floor(box.left() * XScale));
  abc.B = std::max(1, RoundHalfEven(std::ceil(box.right() * XScale) - abc.A));
  abc.C = RoundHalfEven(double(advance) - abc.A - abc.B);
  return abc;
}

TSize TPlatformFont::TextExtent(const QString& text) const {
  // Summed wide and saturated: a huge font on a long text must not overflow.
  std::int64_t width = 0;
  ForEachCodePoint(text, [&](char32_t c) { width += CharAdvance(c); });
  // An empty text has width 0 but still the full cell height.
  return {int(std::min<std::int64_t>(width, std::numeric_limits<int>::max())), Metric.Height};
}

QRawFont TPlatformFont::RawAtSize() const {
  QRawFont raw = FaceRef->Raw();
  // Changes only the local copy, not the shared face, and keeps the size above zero. XScale is not
  // included, so callers apply it themselves, as CharABC does.
  raw.setPixelSize(std::max(Em, 0.01));
  return raw;
}

HFont CreateFontIndirect(const TLogFont& logFont) { return std::make_shared<TPlatformFont>(logFont); }

QList<int> EnumFontCharsets(const QString& faceName) {
  QList<int> result;
  // Checked first because Resolve answers with some face even for a name that is not installed.
  if (faceName.isEmpty() || !QFontDatabase::hasFamily(faceName)) return result;
  const auto face = FontFace::Resolve(faceName, false, false, DEFAULT_PITCH);
  // ulCodePageRange1 bit -> character set.
  static constexpr std::pair<int, int> Bits[] = {
      {0, 0},    {1, 238},  {2, 204},  {3, 161},  {4, 162},  {5, 177},  {6, 178},
      {7, 186},  {8, 163},  {16, 222}, {17, 128}, {18, 134}, {19, 129}, {20, 136},
      {21, 130}, {31, 2}};
  // A range of 0x5 has bits 0 and 2 set and yields the character sets 0 and 204.
  for (const auto& [bit, charset] : Bits)
    if (face->CodePageRange() & (1u << bit)) result.append(charset);
  // Keeps an installed face from returning an empty list, which means that the face is not
  // installed.
  if (result.isEmpty()) result.append(ANSI_CHARSET);
  return result;
}

QStringList EnumFontFamilies() { return QFontDatabase::families(); }

} // namespace qx
