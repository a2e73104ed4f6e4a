// Fonts of the PDF writer: the snapshot's font mapped to a standard font or a TrueType font,
// their dictionaries, descriptors and font files, and text widths.

#include "report/export/RpRenderPDF.h"

#include "report/engine/RpDefine.h"

#include "platform/sys/Rounding.h"
#include "platform/sys/Win1252.h"

#include <algorithm>

namespace qx {

namespace {

// One em of the measuring font is 500 pixels: 12 points at 3000 pixels per inch.
constexpr int MeasureEm = 500;

QString CommaSuffix(const TFontStyles& s) {
  if (s.Bold && s.Italic) return QStringLiteral(",BoldItalic");
  if (s.Bold) return QStringLiteral(",Bold");
  if (s.Italic) return QStringLiteral(",Italic");
  return {};
}

QString DashSuffix(const TFontStyles& s) {
  if (s.Bold && s.Italic) return QStringLiteral("-BoldOblique");
  if (s.Bold) return QStringLiteral("-Bold");
  if (s.Italic) return QStringLiteral("-Oblique");
  return {};
}

QString TimesName(const TFontStyles& s) {
  if (s.Bold && s.Italic) return QStringLiteral("Times-BoldItalic");
  if (s.Bold) return QStringLiteral("Times-Bold");
  if (s.Italic) return QStringLiteral("Times-Italic");
  return QStringLiteral("Times-Roman");
}

QString NoBlanks(QString name) { return name.remove(QLatin1Char(' ')); }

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
  FObjectName = QStringLiteral("F%1").arg(owner.FontCount() + 1);
  Measure = MeasuringFont(FFontName, FFontStyles, FFontCharset);
}

double TRPPDFFont::GetTextWidth(double fontSize, const QString& text) const {
  return Measure->TextExtent(text).cx * 2.0 / 1000.0 * fontSize / 72.0;
}

void TRPPDFFont::WriteObject() {
  auto& w = FRvRenderPDF;
  w.WriteLine(QStringLiteral("<<"));
  w.WriteLine(QStringLiteral("/Type /Font"));
  w.WriteLine(QStringLiteral("/Subtype /") + FFontType);
  w.WriteLine(QStringLiteral("/Name /") + FObjectName);
  w.WriteLine(QStringLiteral("/BaseFont /") + FPDFFontName);
  w.WriteLine(QStringLiteral("/Encoding /") + w.EncodingName());
  WriteDictionaryTail();
  w.WriteLine(QStringLiteral(">>"));
}

TRPPDFFontTrueType::TRPPDFFontTrueType(TRvRenderPDF& owner, const QString& fontName,
                                       const QString& pdfName, const TFontStyles& styles, int charset)
    : TRPPDFFont(owner, fontName, pdfName, styles, charset), FDescriptor(owner) {
  FFontType = QStringLiteral("TrueType");
  LoadTrueTypeMetrics();
}

void TRPPDFFontTrueType::LoadTrueTypeMetrics() {
  const FontFace& face = Measure->Face();
  FFirstChar = std::clamp(face.FirstChar(), 0, 255);
  FLastChar = std::clamp(face.LastChar(), FFirstChar, 255);
  // Codes are bytes of the ANSI code page; each width is in thousandths of an em.
  for (int c = FFirstChar; c <= FLastChar; ++c)
    FontWidths[std::size_t(c)] = Measure->CharAdvance(FromWin1252Char(quint8(c)).unicode()) * 2;
  FDescriptor.PDFFontName = FPDFFontName;
  FDescriptor.SetValues(face, Measure->CharAdvance(U' ') * 2);
  // The restricted-licence bit of the face's embedding permissions forbids embedding.
  FDescriptor.IsEmbeddingAllowed = (face.FsType() & 0x0002) == 0;
  if (FRvRenderPDF.EmbedFonts && FDescriptor.IsEmbeddingAllowed) {
    QByteArray bytes = face.FontFileBytes();
    if (!bytes.isEmpty()) {
      FFontFile = std::make_unique<TRPPDFFontFile>(FRvRenderPDF);
      FFontFile->FontStream = std::move(bytes);
    }
  }
  FDescriptor.Embedded = FFontFile != nullptr;
}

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
  for (int c = FFirstChar; c <= FLastChar; ++c) {
    widths += QString::number(FontWidths[std::size_t(c)]) + QLatin1Char(' ');
    if (c % 10 == 9) widths += QStringLiteral("\r\n");
  }
  w.WriteText(widths);
  w.WriteLine(QStringLiteral("]"));
  // The descriptor is always the object after the font.
  w.WriteLineFmt("/FontDescriptor %d 0 R", ID + 1);
}

void TRPPDFFontDescriptor::SetValues(const FontFace& face, int missingWidth) {
  const int upem = face.UnitsPerEm();
  const auto panose = face.Panose();
  MissingWidth = missingWidth;
  Flags = 32;
  if (panose[3] == 9) Flags += 1;
  if (panose[0] == 3) Flags += 8;
  ItalicAngle = RoundHalfEven(face.ItalicAngle());
  if (ItalicAngle != 0) Flags += 64;
  const auto box = face.FontBox();
  FontBBox = {Thousandths(box[0], upem), Thousandths(box[1], upem), Thousandths(box[2], upem),
              Thousandths(box[3], upem)};
  Ascent = Thousandths(face.WinAscent(), upem);
  Descent = -Thousandths(face.WinDescent(), upem);
  CapHeight = Ascent;
  XHeight = RoundHalfEven(Ascent / 2.0);
  const int internal = face.WinAscent() + face.WinDescent() - upem;
  Leading = Thousandths(internal + face.LineGap(), upem);
  MaxWidth = Thousandths(face.MaxAdvance(), upem);
  AvgWidth = Thousandths(face.AvgCharWidth(), upem);
}

void TRPPDFFontDescriptor::WriteObject() {
  auto& w = FRvRenderPDF;
  w.WriteLine(QStringLiteral("<<"));
  w.WriteLine(QStringLiteral("/Type /FontDescriptor"));
  w.WriteLine(QStringLiteral("/FontName /") + PDFFontName);
  w.WriteLineFmt("/Flags %d", Flags);
  w.WriteLineFmt("/FontBBox [%d %d %d %d]", FontBBox.Left, FontBBox.Top, FontBBox.Right, FontBBox.Bottom);
  w.WriteLineFmt("/MissingWidth %d", MissingWidth);
  w.WriteLineFmt("/StemV %d", StemV);
  w.WriteLineFmt("/StemH %d", StemH);
  w.WriteLineFmt("/ItalicAngle %d", ItalicAngle);
  w.WriteLineFmt("/CapHeight %d", CapHeight);
  w.WriteLineFmt("/XHeight %d", XHeight);
  w.WriteLineFmt("/Ascent %d", Ascent);
  w.WriteLineFmt("/Descent %d", Descent);
  w.WriteLineFmt("/Leading %d", Leading);
  w.WriteLineFmt("/MaxWidth %d", MaxWidth);
  w.WriteLineFmt("/AvgWidth %d", AvgWidth);
  if (Embedded) w.WriteLineFmt("/FontFile2 %d 0 R", ID + 1);
  w.WriteLine(QStringLiteral(">>"));
}

void TRPPDFFontFile::WriteObject() {
  auto& w = FRvRenderPDF;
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

// ---- Choosing fonts ----

bool TRvRenderPDF::IsTrueTypeFont(const QString& name, const TFontStyles& style) {
  // A style suffix of a PDF name is no part of the face's name.
  const QString face = name.section(QLatin1Char(','), 0, 0);
  return FontFace::Resolve(face, style.Bold, style.Italic, DEFAULT_PITCH)->HasTrueTypeOutlines();
}

QString TRvRenderPDF::GetPDFFontName(const QString& name, const TFontStyles& style, int) const {
  if (EmbedBaseFonts && IsTrueTypeFont(name, style)) return NoBlanks(name) + CommaSuffix(style);
  const QString lower = name.toLower();
  if (lower == QLatin1String("courier") || lower == QLatin1String("courier new"))
    return QStringLiteral("Courier") + DashSuffix(style);
  if (lower == QLatin1String("times new roman") || lower == QLatin1String("timesroman"))
    return TimesName(style);
  if (name == QLatin1String("Symbol")) return name;
  if (name == QLatin1String("Arial")) return QStringLiteral("Helvetica") + DashSuffix(style);
  if (name == QLatin1String("ZapfDingbats")) return name;
  if (IsTrueTypeFont(name, style)) return NoBlanks(name) + CommaSuffix(style);
  return QStringLiteral("Helvetica") + DashSuffix(style);
}

TRPPDFFont& TRvRenderPDF::FindPDFFont() {
  const TCanvasFont& font = Converter()->Font();
  const TFontStyles style = font.Style();
  const int charset = font.Charset();
  const QString pdfName = GetPDFFontName(font.Name(), style, charset);
  if (const auto it = FFontNames.find(pdfName); it != FFontNames.end()) return *it->second;

  std::unique_ptr<TRPPDFFont> made;
  if (IsStandardName(pdfName) || (pdfName == QLatin1String("Symbol") && !IsTrueTypeFont(pdfName, style))) {
    made = std::make_unique<TRPPDFFont>(*this, font.Name(), pdfName, style, charset);
  } else if (IsTrueTypeFont(pdfName, style)) {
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
    FFontNames[pdfName] = standard;
    return *standard;
  }
  TRPPDFFont& result = *made;
  RegisterFont(std::move(made));
  return result;
}

void TRvRenderPDF::RegisterFont(std::unique_ptr<TRPPDFFont> font) {
  if (Streaming()) WriteFont(*font);
  FFontNames[font->PDFFontName()] = font.get();
  FFontList.push_back(std::move(font));
}

void TRvRenderPDF::UpdateFont() {
  if (!FFontChanged || !Converter()) return;
  FCurrentFontObject = &FindPDFFont();
  const TCanvasFont& font = Converter()->Font();
  FUnderlineFont = font.Style().Underline;
  FStrikeoutFont = font.Style().StrikeOut;
  FFontSize = Converter()->FontData().Size;
  FCurrentPageObject->TextColor = font.Color();
  FFontRotation = Converter()->FontData().Rotation;
  FFontChanged = false;
}

TRPPDFFont& TRvRenderPDF::CurrentFont() {
  UpdateFont();
  return *FCurrentFontObject;
}

double TRvRenderPDF::TextSize() {
  UpdateFont();
  return (Superscript() || Subscript()) ? FFontSize * 0.62 : FFontSize;
}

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
