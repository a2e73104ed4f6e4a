// Fonts of the PDF writer: the snapshot's font mapped to a standard font or a TrueType font,
// their dictionaries, descriptors and font files, and text widths.

#include "report/export/RpRenderPDF.h"

#include "report/engine/composer/RpDefine.h"
#include "report/engine/composer/Units.h"

#include "platform/sys/Rounding.h"
#include "platform/sys/Win1252.h"

#include <algorithm>

namespace qx {

namespace {

// One em of the measuring font is 500 pixels: 12 points at 3000 pixels per inch.
constexpr int MeasureEm = 500;

// Style suffix for fonts that go by their own name, such as "Verdana,Bold". As the PDF name is
// also the key under which fonts are looked up, the suffix keeps the styles of a face apart.
QString CommaSuffix(const TFontStyles& s) {
  if (s.Bold && s.Italic) return QStringLiteral(",BoldItalic");
  if (s.Bold) return QStringLiteral(",Bold");
  if (s.Italic) return QStringLiteral(",Italic");
  return {};
}

// The standard Helvetica and Courier fonts call their slanted styles Oblique, and a reader knows
// them by exactly these names.
QString DashSuffix(const TFontStyles& s) {
  if (s.Bold && s.Italic) return QStringLiteral("-BoldOblique");
  if (s.Bold) return QStringLiteral("-Bold");
  if (s.Italic) return QStringLiteral("-Oblique");
  return {};
}

// Times needs its own table: its slanted style is called Italic, and even the plain style has a
// suffix.
QString TimesName(const TFontStyles& s) {
  if (s.Bold && s.Italic) return QStringLiteral("Times-BoldItalic");
  if (s.Bold) return QStringLiteral("Times-Bold");
  if (s.Italic) return QStringLiteral("Times-Italic");
  return QStringLiteral("Times-Roman");
}

// A blank would end a name in PDF syntax, so the face name is written without any.
QString NoBlanks(QString name) { return name.remove(QLatin1Char(' ')); }

// Compares whole names, ignoring case. Symbol is not in the list, because FindPDFFont has to check
// first whether a TrueType face of that name exists.
bool IsStandardName(const QString& name) {
  static const char* const names[] = {
      "Courier-BoldOblique", "Courier-Bold", "Courier-Oblique", "Courier",
      "Times-BoldItalic", "Times-Bold", "Times-Italic", "Times-Roman",
      "Helvetica-BoldOblique", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica", "ZapfDingbats"};
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) {
    return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
  });
}

HFont MeasuringFont(const QString& name, const TFontStyles& style, int charset) {
  TLogFont log;
  // A negative height asks for the em itself to be this size, not the whole line cell. Advances
  // therefore come out in 1/500 em, and doubling them, as the width code here does, gives the
  // thousandths that PDF expects.
  log.Height = -MeasureEm;
  log.Weight = style.Bold ? FW_BOLD : FW_NORMAL;
  log.Italic = style.Italic;
  log.CharSet = charset;
  log.FaceName = name;
  return CreateFontIndirect(log);
}

// Font units to thousandths of an em.
int Thousandths(double units, int upem) { return RoundHalfEven(units * 1000.0 / upem); }

} // namespace

// ---- Font objects ----

TRPPDFFont::TRPPDFFont(TRvRenderPDF& owner, const QString& fontName, const QString& pdfName,
                       const TFontStyles& styles, int charset)
    : TRPPDFObject(owner), FFontName(fontName), FPDFFontName(pdfName), FFontStyles(styles),
      FFontCharset(CharsetForLocale(charset)) {
  // The number is taken before the font joins the list, so the first font is F1. A font must be
  // registered before the next one is constructed, or both would get the same name.
  FObjectName = QStringLiteral("F%1").arg(owner.FontCount() + 1);
  // Measured under the snapshot's font name, not the PDF name, so the widths are those of the face
  // the report asked for.
  Measure = MeasuringFont(FFontName, FFontStyles, FFontCharset);
}

// Returns inches. The extent is in 1/500 em: 1250 pixels at 12 points are 1250 * 2 / 1000 * 12 =
// 30 points, or about 0.417 inches.
double TRPPDFFont::GetTextWidth(double fontSize, const QString& text) const {
  return PointsToInches(Measure->TextExtent(text).cx * 2.0 / 1000.0 * fontSize);
}

// Simple fonts show text as a literal string in parentheses, so its special characters are
// escaped. Composite fonts replace this with glyph numbers in hex.
void TRPPDFFont::AppendTextOperand(TPdfBytes& out, const QString& text) { out.T("(").Escaped(text).T(")"); }

QString TRPPDFFont::Encoding() const { return FRvRenderPDF.EncodingName(); }

// Writes the entries common to the font kinds. The subclasses set FFontType in their constructors
// and add their own entries through WriteDictionaryTail, before the dictionary is closed.
void TRPPDFFont::WriteObject() {
  auto& w = FRvRenderPDF;
  w.WriteLine(QStringLiteral("<<"));
  w.WriteLine(QStringLiteral("/Type /Font"));
  w.WriteLine(QStringLiteral("/Subtype /") + FFontType);
  w.WriteLine(QStringLiteral("/Name /") + FObjectName);
  w.WriteLine(QStringLiteral("/BaseFont /") + FPDFFontName);
  w.WriteLine(QStringLiteral("/Encoding /") + Encoding());
  WriteDictionaryTail();
  w.WriteLine(QStringLiteral(">>"));
}

TRPPDFFontTrueType::TRPPDFFontTrueType(TRvRenderPDF& owner, const QString& fontName,
                                       const QString& pdfName, const TFontStyles& styles, int charset)
    : TRPPDFFont(owner, fontName, pdfName, styles, charset), FDescriptor(owner) {
  // The base constructor has already created the measuring font, which loading the metrics depends
  // on.
  FFontType = QStringLiteral("TrueType");
  LoadTrueTypeMetrics();
}

void TRPPDFFontTrueType::LoadTrueTypeMetrics() {
  const FontFace& face = Measure->Face();
  // Character codes are single bytes here, so a face covering 32 to 65533 is cut to 32 to 255. The
  // last code is kept from falling below the first, which leaves at least one width to write.
  FFirstChar = std::clamp(face.FirstChar(), 0, 255);
  FLastChar = std::clamp(face.LastChar(), FFirstChar, 255);
  // Codes are bytes of the ANSI code page; each width is in thousandths of an em.
  for (int c = FFirstChar; c <= FLastChar; ++c)
    FontWidths[std::size_t(c)] = Measure->CharAdvance(FromWin1252Char(quint8(c)).unicode()) * 2;
  // The descriptor has to carry the same name as the font's BaseFont entry.
  FDescriptor.PDFFontName = FPDFFontName;
  // Codes outside the listed range take the width of a blank.
  FDescriptor.SetValues(face, Measure->CharAdvance(U' ') * 2);
  // The font owns the file object, while the descriptor keeps just a pointer to it for the
  // reference in its dictionary.
  FFontFile = FRvRenderPDF.EmbeddedFontFile(FDescriptor, face, FRvRenderPDF.EmbedFonts);
}

// The descriptor must stay first: the font's dictionary refers to it as the object numbered right
// after the font. The file is listed only when there is something to embed.
std::vector<TRPPDFObject*> TRPPDFFontTrueType::Parts() {
  std::vector<TRPPDFObject*> parts{&FDescriptor};
  if (FFontFile) parts.push_back(FFontFile.get());
  return parts;
}

void TRPPDFFontTrueType::WriteDictionaryTail() {
  auto& w = FRvRenderPDF;
  w.WriteLineFmt("/FirstChar %d", FFirstChar);
  w.WriteLineFmt("/LastChar %d", FLastChar);
  QString widths = QStringLiteral("/Widths [");
  // The array must hold exactly one width per code from FirstChar to LastChar, so this loop has to
  // use the same bounds as the two entries above.
  for (int c = FFirstChar; c <= FLastChar; ++c) {
    widths += QString::number(FontWidths[std::size_t(c)]) + QLatin1Char(' ');
    // A break after every code ending in 9 keeps the lines of the file short; white space has no
    // meaning inside the array.
    if (c % 10 == 9) widths += QStringLiteral("\r\n");
  }
  w.WriteText(widths);
  w.WriteLine(QStringLiteral("]"));
  // The descriptor is always the object after the font.
  w.WriteLineFmt("/FontDescriptor %d 0 R", ID + 1);
}

// Turns the face's measures, given in its own design units, into thousandths of an em, so that
// fonts with different units per em become comparable.
void TRPPDFFontDescriptor::SetValues(const FontFace& face, int missingWidth) {
  const int upem = face.UnitsPerEm();
  const auto panose = face.Panose();
  MissingWidth = missingWidth;
  // Flags is a sum of bits, each added at most once: an upright face without the two PANOSE
  // matches stays at 32, and an italic one gets 32 + 64 = 96.
  Flags = 32;
  if (panose[3] == 9) Flags += 1;
  if (panose[0] == 3) Flags += 8;
  ItalicAngle = RoundHalfEven(face.ItalicAngle());
  // Tests the rounded angle, so a slant of half a degree or less counts as upright and the flag
  // agrees with the angle written.
  if (ItalicAngle != 0) Flags += 64;
  const auto box = face.FontBox();
  FontBBox = {Thousandths(box[0], upem), Thousandths(box[1], upem), Thousandths(box[2], upem),
              Thousandths(box[3], upem)};
  Ascent = Thousandths(face.WinAscent(), upem);
  // The face gives the descent as a positive distance, while PDF wants it negative, below the
  // baseline: 434 units of 2048 become -212.
  Descent = -Thousandths(face.WinDescent(), upem);
  // Cap height and x-height are approximations derived from the ascent, not read from the face. An
  // ascent of 905 gives an x-height of 452, as 452.5 rounds to the even neighbour.
  CapHeight = Ascent;
  XHeight = RoundHalfEven(Ascent / 2.0);
  // Internal leading is the part of the line height beyond one em: 1854 + 434 - 2048 = 240 units.
  // With a line gap of 67 the total is 307, which becomes a leading of 150.
  const int internal = face.WinAscent() + face.WinDescent() - upem;
  Leading = Thousandths(internal + face.LineGap(), upem);
  MaxWidth = Thousandths(face.MaxAdvance(), upem);
  AvgWidth = Thousandths(face.AvgCharWidth(), upem);
}

// Writes key and number pairs in the order given, which lets both kinds of descriptor share it
// while choosing their own entries.
void TRPPDFFontDescriptor::WriteIntegers(std::initializer_list<std::pair<const char*, int>> entries) {
  for (const auto& [key, value] : entries) FRvRenderPDF.WriteLineFmt("%s %d", key, value);
}

void TRPPDFFontDescriptor::WriteObject() {
  auto& w = FRvRenderPDF;
  w.WriteLine(QStringLiteral("<<"));
  w.WriteLine(QStringLiteral("/Type /FontDescriptor"));
  w.WriteLine(QStringLiteral("/FontName /") + PDFFontName);
  w.WriteLineFmt("/Flags %d", Flags);
  w.WriteLineFmt("/FontBBox [%d %d %d %d]", FontBBox.Left, FontBBox.Top, FontBBox.Right, FontBBox.Bottom);
  WriteIntegers({{"/MissingWidth", MissingWidth}, {"/StemV", StemV}, {"/StemH", StemH},
                 {"/ItalicAngle", ItalicAngle}, {"/CapHeight", CapHeight}, {"/XHeight", XHeight},
                 {"/Ascent", Ascent}, {"/Descent", Descent}, {"/Leading", Leading},
                 {"/MaxWidth", MaxWidth}, {"/AvgWidth", AvgWidth}});
  // The file's object number must be assigned by now. Without an embedded file the entry is left
  // out, and the reader has to find or substitute the font itself.
  if (FontFile) w.WriteLineFmt("/FontFile2 %d 0 R", FontFile->ID);
  w.WriteLine(QStringLiteral(">>"));
}

void TRPPDFFontFile::WriteObject() {
  auto& w = FRvRenderPDF;
  // Length1 is the size of the font program once unpacked, and Length the size of the stream as
  // stored. They differ only when the stream is compressed, so the original size is taken first.
  const int length1 = int(FontStream.size());
  if (w.Compressing()) {
    QString method = QStringLiteral("FlateDecode");
    const QByteArray packed = w.Compress(FontStream, method);
    w.WriteLine(QStringLiteral("<<"));
    w.WriteLineFmt("/Length %d ", int(packed.size()));
    w.WriteLineFmt("/Length1 %d", length1);
    w.WriteLine(QStringLiteral("/Filter [/") + method + QLatin1Char(']'));
    w.WriteLine(QStringLiteral(">>"));
    w.WriteLine(QStringLiteral("stream"));
    w.WriteRaw(packed);
  } else {
    w.WriteLineFmt("<< /Length %d ", length1);
    w.WriteLineFmt("/Length1 %d >>", length1);
    w.WriteLine(QStringLiteral("stream"));
    w.WriteRaw(FontStream);
  }
  w.WriteLine(QString());
  w.WriteLine(QStringLiteral("endstream"));
}

// ---- Composite fonts ----

TRPPDFFontComposite::TRPPDFFontComposite(TRvRenderPDF& owner, const QString& fontName,
                                         const QString& pdfName, const TFontStyles& styles, int charset)
    : TRPPDFFont(owner, fontName, pdfName, styles, charset), FDescriptor(owner), FDescendant(*this),
      FUnicode(*this) {
  FFontType = QStringLiteral("Type0");
  // Runs after the members are built, because it fills in the descriptor and the descendant font.
  LoadCompositeMetrics();
}

void TRPPDFFontComposite::LoadCompositeMetrics() {
  const FontFace& face = Measure->Face();
  FDescriptor.PDFFontName = FPDFFontName;
  // The missing width is passed as 0 because the composite descriptor does not write it; the
  // descendant's default width does that job.
  FDescriptor.SetValues(face, 0);
  FDescendant.Charset = FFontCharset;
  // Glyphs the width array does not list take the width of the missing-glyph symbol.
  FDescendant.DefaultWidth = Thousandths(face.AdvanceUnits(0), face.UnitsPerEm());
  // Glyph indices mean something only with the face's own program, and readers show no text
  // of a composite font they lack: the program goes in whenever its licence allows.
  FFontFile = FRvRenderPDF.EmbeddedFontFile(FDescriptor, face, true);
}

// The dictionaries of a composite font refer to these parts by their own IDs, not by position, so
// unlike with TrueType fonts none of them relies on the order here.
std::vector<TRPPDFObject*> TRPPDFFontComposite::Parts() {
  std::vector<TRPPDFObject*> parts{&FDescendant, &FDescriptor, &FUnicode};
  if (FFontFile) parts.push_back(FFontFile.get());
  return parts;
}

void TRPPDFFontComposite::AppendTextOperand(TPdfBytes& out, const QString& text) {
  // Identity-H takes every two bytes as a glyph index of the font.
  const FontFace& face = Measure->Face();
  out.T("<");
  ForEachCodePoint(text, [&](char32_t c) {
    // Drawing text also records its characters. The width array and the Unicode map are built from
    // this set, so they are complete only once all text in this font has been drawn.
    FCharsUsed.insert(c);
    static constexpr char Digits[] = "0123456789ABCDEF";
    // The glyph index is cut to 16 bits and written as exactly four hex digits, since the reader
    // splits the string every two bytes. Glyph 36 gives "0024".
    const quint32 glyph = face.GlyphIndex(c) & 0xFFFF;
    const char hex[] = {Digits[glyph >> 12], Digits[(glyph >> 8) & 15], Digits[(glyph >> 4) & 15],
                        Digits[glyph & 15], 0};
    out.T(hex);
  });
  out.T(">");
}

// Lists the recorded characters by glyph, in ascending glyph order. Where two characters share a
// glyph, emplace keeps the one met first, so a glyph has one width and one Unicode value. The mask
// must match the one used when the text was written.
std::map<quint32, char32_t> TRPPDFFontComposite::GlyphsUsed() const {
  std::map<quint32, char32_t> glyphs;
  for (const char32_t c : FCharsUsed) glyphs.emplace(Measure->Face().GlyphIndex(c) & 0xFFFF, c);
  return glyphs;
}

int TRPPDFFontComposite::GlyphWidth(char32_t codePoint) const {
  return Measure->CharAdvance(codePoint) * 2;
}

void TRPPDFFontComposite::WriteDictionaryTail() {
  auto& w = FRvRenderPDF;
  // Both references need the IDs of the parts, so these must be assigned before the font itself is
  // written.
  w.WriteLineFmt("/DescendantFonts [ %d 0 R ]", FDescendant.ID);
  w.WriteLineFmt("/ToUnicode %d 0 R", FUnicode.ID);
}

TRPPDFFontDescendant::TRPPDFFontDescendant(TRPPDFFontComposite& composite)
    : TRPPDFObject(composite.RvRenderPDF()), FComposite(composite) {}

// The descendant holds what the composite font's own dictionary lacks: the link to the descriptor
// and the glyph widths. It keeps a reference to its composite and asks it for names, IDs and
// glyphs while writing.
void TRPPDFFontDescendant::WriteObject() {
  auto& w = FRvRenderPDF;
  w.WriteLine(QStringLiteral("<<"));
  w.WriteLine(QStringLiteral("/Type /Font"));
  w.WriteLine(QStringLiteral("/Subtype /CIDFontType2"));
  w.WriteLine(QStringLiteral("/BaseFont /") + FComposite.PDFName());
  w.WriteLineFmt("/FontDescriptor %d 0 R", FComposite.DescriptorID());
  w.WriteLineFmt("/WinCharSet /%d", Charset);
  w.WriteLine(QStringLiteral("/CIDSystemInfo << /Registry (%1)/Ordering (%2)/Supplement %3 >>")
                  .arg(Registry, Ordering)
                  .arg(Supplement));
  w.WriteLineFmt("/DW %d", DefaultWidth);
  w.WriteLine(QStringLiteral("/W ["));
  // Lists just the glyphs that were used, one entry per glyph: glyph 36 with a width of 667 is
  // written as "36 [667]". All others fall back to the default width.
  for (const auto& [glyph, c] : FComposite.GlyphsUsed())
    w.WriteLineFmt("%u [%d]", unsigned(glyph), FComposite.GlyphWidth(c));
  w.WriteLine(QStringLiteral("]"));
  w.WriteLine(QStringLiteral(">>"));
}

TRpPdfUnicode::TRpPdfUnicode(TRPPDFFontComposite& composite)
    : TRPPDFObject(composite.RvRenderPDF()), FCompositeFont(composite) {}

// Writes the map from glyph numbers back to Unicode. The page content holds nothing but glyph
// numbers, so without this map a reader could not search or copy the text.
void TRpPdfUnicode::WriteObject() {
  QByteArray cmap =
      "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\r\n"
      "/CMapName /Adobe-Identity-UCS def\r\n/CMapType 2 def\r\n"
      "1 begincodespacerange\r\n<0000> <FFFF>\r\nendcodespacerange\r\n";
  // Copied into a vector because the sections below are cut by position, which a map does not
  // offer.
  std::vector<std::pair<quint32, char32_t>> glyphs;
  for (const auto& entry : FCompositeFont.GlyphsUsed())
    if (entry.first != 0) glyphs.push_back(entry);  // the missing glyph stands for no character
  // A CMap section holds at most 100 entries.
  for (std::size_t from = 0; from < glyphs.size(); from += 100) {
    // The last section takes what is left: 250 glyphs make sections of 100, 100 and 50. The count
    // in front must equal the number of lines that follow.
    const std::size_t to = std::min(glyphs.size(), from + 100);
    cmap += QByteArray::number(qulonglong(to - from)) + " beginbfchar\r\n";
    for (std::size_t i = from; i < to; ++i) {
      const char32_t c = glyphs[i].second;
      // The target is UTF-16, so a character beyond the basic plane becomes two units of four
      // digits each: U+1F600 is written as D83DDE00.
      const QString unit = QString::fromUcs4(&c, 1);
      QByteArray utf16;
      for (const QChar u : unit) utf16 += QByteArray::number(u.unicode(), 16).rightJustified(4, '0').toUpper();
      cmap += '<' + QByteArray::number(glyphs[i].first, 16).rightJustified(4, '0').toUpper() + "> <" + utf16 +
              ">\r\n";
    }
    cmap += "endbfchar\r\n";
  }
  cmap += "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend\r\nend\r\n";
  auto& w = FRvRenderPDF;
  // The map's text ends with its own line break, which the length includes, so endstream can
  // follow directly.
  w.WriteLineFmt("<< /Length %d >>", int(cmap.size()));
  w.WriteLine(QStringLiteral("stream"));
  w.WriteRaw(cmap);
  w.WriteLine(QStringLiteral("endstream"));
}

void TRPPDFFontDescriptorComposite::SetValues(const FontFace& face, int missingWidth) {
  // The base version fills the metrics that both kinds of descriptor write; just the style entry
  // is added here.
  TRPPDFFontDescriptor::SetValues(face, missingWidth);
  const auto p = face.Panose();
  QString bytes;
  for (const int i : {7, 6, 0, 1, 2}) bytes += QStringLiteral("%1").arg(uint(p[std::size_t(i)]), 2, 16, QLatin1Char('0')).toUpper();
  // Five bytes in hex plus the seven zero bytes appended here make the twelve bytes of the entry.
  // Of the three closing brackets, the first ends the hex string and the other two the dictionary.
  Style = QStringLiteral("<< /Panose <") + bytes + QStringLiteral("00000000000000>>>");
}

// Replaces the base version without calling it, so an entry added there does not appear for
// composite fonts unless it is added here too.
void TRPPDFFontDescriptorComposite::WriteObject() {
  auto& w = FRvRenderPDF;
  w.WriteLine(QStringLiteral("<<"));
  w.WriteLine(QStringLiteral("/Type /FontDescriptor"));
  w.WriteLine(QStringLiteral("/FontName /") + PDFFontName);
  WriteIntegers({{"/Ascent", Ascent}, {"/CapHeight", CapHeight}, {"/Descent", Descent}, {"/Flags", Flags}});
  w.WriteLineFmt("/FontBBox [%d %d %d %d]", FontBBox.Left, FontBBox.Top, FontBBox.Right, FontBBox.Bottom);
  WriteIntegers({{"/ItalicAngle", ItalicAngle}, {"/StemV", StemV}, {"/XHeight", XHeight}, {"/StemH", StemH}});
  w.WriteLine(QStringLiteral("/Style ") + Style);
  if (FontFile) w.WriteLineFmt("/FontFile2 %d 0 R", FontFile->ID);
  w.WriteLine(QStringLiteral(">>"));
}

// ---- Choosing fonts ----

std::unique_ptr<TRPPDFFontFile> TRvRenderPDF::EmbeddedFontFile(TRPPDFFontDescriptor& descriptor,
                                                                const FontFace& face, bool wanted) {
  // The restricted-licence bit of the face's embedding permissions forbids embedding.
  descriptor.IsEmbeddingAllowed = (face.FsType() & 0x0002) == 0;
  // The result stays null when embedding is not wanted, not permitted, or the face yields no
  // bytes. Callers have to expect that.
  std::unique_ptr<TRPPDFFontFile> file;
  if (wanted && descriptor.IsEmbeddingAllowed) {
    QByteArray bytes = face.FontFileBytes();
    if (!bytes.isEmpty()) {
      file = std::make_unique<TRPPDFFontFile>(*this);
      file->FontStream = std::move(bytes);
    }
  }
  // The descriptor gets a plain pointer, so the caller must keep the returned object for as long
  // as the descriptor is in use. Without a file the pointer is null, which suppresses the
  // FontFile2 entry.
  descriptor.FontFile = file.get();
  return file;
}

bool TRvRenderPDF::NeedsCompositeFont(const QString& name, int charset) {
  // Resolved by the same function that the font's constructor uses, so this choice and the charset
  // stored in the font agree.
  const int resolved = CharsetForLocale(charset);
  return resolved == 128 || resolved == 129 || resolved == 130 || name == QLatin1String("Arial Unicode MS");
}

bool TRvRenderPDF::IsTrueTypeFont(const QString& name, const TFontStyles& style) {
  // A style suffix of a PDF name is no part of the face's name.
  const QString face = name.section(QLatin1Char(','), 0, 0);
  return FontFace::Resolve(face, style.Bold, style.Italic, DEFAULT_PITCH)->HasTrueTypeOutlines();
}

// Chooses the name that goes into the PDF, which is also the key for finding a font again. The
// order of the tests matters: composite fonts come first, then embedding in place of the standard
// fonts, then the standard fonts, and last other TrueType faces.
QString TRvRenderPDF::GetPDFFontName(const QString& name, const TFontStyles& style, int charset) const {
  if (NeedsCompositeFont(name, charset)) {
    // Only "#" escapes, so that any character of the name is a valid PDF name.
    QString escaped;
    // Each character is written as "#" and its code in hex: "MS" becomes "#4D#53".
    for (const QChar c : NoBlanks(name) + CommaSuffix(style))
      escaped += QLatin1Char('#') + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    return escaped;
  }
  // With EmbedBaseFonts set, a face such as Arial keeps its own name here and does not reach the
  // mapping to Helvetica below.
  if (EmbedBaseFonts && IsTrueTypeFont(name, style)) return NoBlanks(name) + CommaSuffix(style);
  // The Courier and Times names match in any case, while the names tested after them must match
  // exactly.
  const QString lower = name.toLower();
  if (lower == QLatin1String("courier") || lower == QLatin1String("courier new"))
    return QStringLiteral("Courier") + DashSuffix(style);
  if (lower == QLatin1String("times new roman") || lower == QLatin1String("timesroman"))
    return TimesName(style);
  if (name == QLatin1String("Symbol")) return name;
  if (name == QLatin1String("Arial")) return QStringLiteral("Helvetica") + DashSuffix(style);
  if (name == QLatin1String("ZapfDingbats")) return name;
  if (IsTrueTypeFont(name, style)) return NoBlanks(name) + CommaSuffix(style);
  // An unknown name without TrueType outlines ends up as Helvetica, keeping bold and italic.
  return QStringLiteral("Helvetica") + DashSuffix(style);
}

// Returns the font object for the converter's current font, making and registering it at first
// use. Size, colour and underlining are not part of the key, so one object serves them all. The
// reference points into FFontList, which owns the fonts.
TRPPDFFont& TRvRenderPDF::FindPDFFont() {
  const TCanvasFont& font = Converter()->Font();
  const TFontStyles style = font.Style();
  const int charset = font.Charset();
  const QString pdfName = GetPDFFontName(font.Name(), style, charset);
  if (const auto it = FFontNames.find(pdfName); it != FFontNames.end()) return *it->second;

  std::unique_ptr<TRPPDFFont> made;
  if (NeedsCompositeFont(font.Name(), charset)) {
    made = std::make_unique<TRPPDFFontComposite>(*this, font.Name(), pdfName, style, charset);
  } else if (IsStandardName(pdfName) || (pdfName == QLatin1String("Symbol") && !IsTrueTypeFont(pdfName, style))) {
    // A standard font needs no widths, descriptor or file, because PDF readers know its metrics.
    made = std::make_unique<TRPPDFFont>(*this, font.Name(), pdfName, style, charset);
  } else if (IsTrueTypeFont(font.Name(), style)) {
    // The face is looked up by the snapshot's name: the PDF name has lost its blanks.
    made = std::make_unique<TRPPDFFontTrueType>(*this, font.Name(), pdfName, style, charset);
  } else {
    // Neither standard nor TrueType: Helvetica of the same style serves the request.
    const QString helvetica = QStringLiteral("Helvetica") + DashSuffix(style);
    TRPPDFFont* standard = nullptr;
    if (const auto it = FFontNames.find(helvetica); it != FFontNames.end()) {
      standard = it->second;
    } else {
      auto object = std::make_unique<TRPPDFFont>(*this, font.Name(), helvetica, style, charset);
      standard = object.get();
      RegisterFont(std::move(object));
    }
    // The requested name becomes a second key for the same object, so the next request for it is
    // found at once and no further Helvetica is made.
    FFontNames[pdfName] = standard;
    return *standard;
  }
  // The reference is taken before the pointer is moved into the list; afterwards "made" is empty,
  // but the object has kept its address.
  TRPPDFFont& result = *made;
  RegisterFont(std::move(made));
  return result;
}

void TRvRenderPDF::RegisterFont(std::unique_ptr<TRPPDFFont> font) {
  // When streaming, the font is handed over for writing before it is recorded. The move into the
  // list comes last, since the steps before it still use the pointer.
  if (Streaming()) WriteFont(*font);
  FFontNames[font->PDFFontName()] = font.get();
  FFontList.push_back(std::move(font));
}

// Fonts are resolved lazily: a change merely sets a flag, and the work is done when a value is
// first asked for. Several changes in a row thus cost one lookup, and a font set but not used does
// not enter the file.
void TRvRenderPDF::UpdateFont() {
  // Without a converter the flag stays set, so the update is made up for at a later call.
  if (!FFontChanged || !Converter()) return;
  FCurrentFontObject = &FindPDFFont();
  const TCanvasFont& font = Converter()->Font();
  FUnderlineFont = font.Style().Underline;
  FStrikeoutFont = font.Style().StrikeOut;
  FFontSize = Converter()->FontData().Size;
  FCurrentPageObject->TextColor = font.Color();
  FFontRotation = Converter()->FontData().Rotation;
  // Cleared at the very end: if finding the font throws, the next call tries again.
  FFontChanged = false;
}

// At least one update must have taken place with a converter before this is called, since until
// then there is no font to refer to.
TRPPDFFont& TRvRenderPDF::CurrentFont() {
  UpdateFont();
  return *FCurrentFontObject;
}

// Superscript and subscript are set at 62 percent of the font's size, so 10 points become 6.2.
// Widths have to be measured with this value, not with FFontSize, or justified text would miss its
// end.
double TRvRenderPDF::TextSize() {
  UpdateFont();
  return (Superscript() || Subscript()) ? FFontSize * 0.62 : FFontSize;
}

// This accessor and the two below update first, so they describe the font now set and not the one
// last drawn with. Reading the fields directly would skip that step.
double TRvRenderPDF::FontRotation() {
  UpdateFont();
  return FFontRotation;
}

bool TRvRenderPDF::UnderlineFont() {
  UpdateFont();
  return FUnderlineFont;
}

bool TRvRenderPDF::StrikeoutFont() {
  UpdateFont();
  return FStrikeoutFont;
}

} // namespace qx
