#pragma once
// The PDF writer: a renderer that turns a page snapshot into a PDF 1.3 file. The player
// calls the drawing and text callbacks; the writer appends content operators to the current
// page's stream and makes the objects the document needs (pages, fonts, hatch patterns,
// images, link annotations). The document is assembled in memory and numbered at the end
// (buffered), or written object by object as pages finish (streaming).
//
// Every line ends CR LF; numbers use "." whatever the process locale is.

#include "report/engine/composer/Units.h"
#include "report/engine/renderers/RpRender.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace qx {

class TRvRenderPDF;

namespace detail {
// "%.Nf" and "%.3g" as C prints them in its default locale.
QString PdfFixed(double value, int decimals);
QString PdfG3(double value);
// A PDF literal string's body: a backslash before "(", ")" and "\".
QString PdfEscape(const QString& text);
// The colour as "r g b" (each byte / 255 as "%.3g"); a system colour counts as black.
QString PdfColor(TColor color);
} // namespace detail

enum TPDFFontEncoding {
  feMacRomanEncoding, feMacExpertEncoding, feWinAnsiEncoding, fePDFDocEncoding, feStandardEncoding
};

// (InStream, OutStream, var CompressMethod)
using TCompressEvent = std::function<void(QIODevice&, QIODevice&, QString&)>;

struct TRPPDFDocInfo {
  QString Title;
  QString Author;
  QString Subject;
  QString KeyWords;
  QString Creator = QStringLiteral("Quillex Reports (https://quillex.example)");
  QString Producer = QStringLiteral("Quillex");
};

// The base of every PDF object: its number and its text.
class TRPPDFObject {
public:
  explicit TRPPDFObject(TRvRenderPDF& owner) : FRvRenderPDF(owner) {}
  virtual ~TRPPDFObject() = default;
  TRPPDFObject(const TRPPDFObject&) = delete;
  TRPPDFObject& operator=(const TRPPDFObject&) = delete;
  TRvRenderPDF& RvRenderPDF() const { return FRvRenderPDF; }
  int ID = 0;
  // Writes the object's complete text, from "n 0 obj" to the empty line after "endobj", to
  // the writer's active stream.
  void Write();
  // True for an object that lists the characters shown in the document: when streaming it
  // keeps the number it took with its font and is written when the document ends.
  virtual bool ListsShownText() const { return false; }

protected:
  virtual void WriteObject() = 0;
  TRvRenderPDF& FRvRenderPDF;
};

class TRPPDFFontDescriptor : public TRPPDFObject {
public:
  using TRPPDFObject::TRPPDFObject;
  QString PDFFontName;
  int Flags = 32;
  TRect FontBBox;  // left, bottom, right, top in thousandths of an em
  int MissingWidth = 0;
  int StemV = 80;
  int StemH = 80;
  int ItalicAngle = 0;  // degrees
  int CapHeight = 0;
  int XHeight = 0;
  int Ascent = 0;
  int Descent = 0;
  int Leading = 0;
  int MaxWidth = 0;
  int AvgWidth = 0;
  bool IsEmbeddingAllowed = false;
  const TRPPDFObject* FontFile = nullptr;  // the embedded font program, when there is one
  // Fills the values from the face, in thousandths of an em.
  virtual void SetValues(const FontFace& face, int missingWidth);

protected:
  void WriteObject() override;
  // Lines "key value", in the order given.
  void WriteIntegers(std::initializer_list<std::pair<const char*, int>> entries);
};

class TRPPDFFontFile : public TRPPDFObject {
public:
  using TRPPDFObject::TRPPDFObject;
  QByteArray FontStream;

protected:
  void WriteObject() override;
};

// A standard font ("Type1"); the TrueType kind derives from it.
class TRPPDFFont : public TRPPDFObject {
public:
  TRPPDFFont(TRvRenderPDF& owner, const QString& fontName, const QString& pdfName,
             const TFontStyles& styles, int charset);
  const QString& ObjectName() const { return FObjectName; }
  const QString& PDFFontName() const { return FPDFFontName; }
  const QString& FontType() const { return FFontType; }
  // Width in inches of the text at the size (points), measured with the snapshot's font.
  double GetTextWidth(double fontSize, const QString& text) const;
  // The objects written after the font object (descriptor, font file).
  virtual std::vector<TRPPDFObject*> Parts() { return {}; }
  // The operand of "Tj" showing the text: a literal string of ANSI bytes.
  virtual QString TextOperand(const QString& text);

protected:
  void WriteObject() override;
  // The name after "/Encoding" and the entries of a kind of font after it.
  virtual QString Encoding() const;
  virtual void WriteDictionaryTail() {}
  QString FFontType = QStringLiteral("Type1");
  QString FObjectName;
  QString FFontName;
  QString FPDFFontName;
  TFontStyles FFontStyles;
  int FFontCharset = ANSI_CHARSET;
  HFont Measure;
};

class TRPPDFFontTrueType : public TRPPDFFont {
public:
  TRPPDFFontTrueType(TRvRenderPDF& owner, const QString& fontName, const QString& pdfName,
                     const TFontStyles& styles, int charset);
  TRPPDFFontDescriptor& Descriptor() { return FDescriptor; }
  bool IsEmbeddingAllowed() const { return FDescriptor.IsEmbeddingAllowed; }
  bool Embedded() const { return FFontFile != nullptr; }
  std::vector<TRPPDFObject*> Parts() override;

protected:
  void WriteDictionaryTail() override;

private:
  void LoadTrueTypeMetrics();
  std::unique_ptr<TRPPDFFontFile> FFontFile;
  int FFirstChar = 32;
  int FLastChar = 255;
  std::array<int, 256> FontWidths{};
  TRPPDFFontDescriptor FDescriptor;
};

class TRPPDFFontDescriptorComposite : public TRPPDFFontDescriptor {
public:
  using TRPPDFFontDescriptor::TRPPDFFontDescriptor;
  QString Style;  // the /Style entry's value
  void SetValues(const FontFace& face, int missingWidth) override;

protected:
  void WriteObject() override;
};

class TRPPDFFontComposite;

// The CID font under a composite font: glyph identifiers are the face's glyph indices, and
// its width array lists the glyphs shown.
class TRPPDFFontDescendant : public TRPPDFObject {
public:
  explicit TRPPDFFontDescendant(TRPPDFFontComposite& composite);
  bool ListsShownText() const override { return true; }
  QString Registry = QStringLiteral("Adobe");
  QString Ordering = QStringLiteral("Identity");
  int Supplement = 0;
  int Charset = 0;
  int DefaultWidth = 0;  // thousandths of an em

protected:
  void WriteObject() override;

private:
  TRPPDFFontComposite& FComposite;
};

// The ToUnicode CMap of a composite font: each glyph shown back to its character.
class TRpPdfUnicode : public TRPPDFObject {
public:
  explicit TRpPdfUnicode(TRPPDFFontComposite& composite);
  bool ListsShownText() const override { return true; }

protected:
  void WriteObject() override;

private:
  TRPPDFFontComposite& FCompositeFont;
};

// A Type0 font for double-byte and Unicode text; text is shown as two-byte glyph indices.
class TRPPDFFontComposite : public TRPPDFFont {
public:
  TRPPDFFontComposite(TRvRenderPDF& owner, const QString& fontName, const QString& pdfName,
                      const TFontStyles& styles, int charset);
  std::vector<TRPPDFObject*> Parts() override;
  QString TextOperand(const QString& text) override;
  // The glyphs shown with the font, each with the first character shown through it.
  std::map<quint32, char32_t> GlyphsUsed() const;
  // The glyph's width in thousandths of an em.
  int GlyphWidth(char32_t codePoint) const;
  const QString& PDFName() const { return FPDFFontName; }
  int DescriptorID() const { return FDescriptor.ID; }

protected:
  QString Encoding() const override { return QStringLiteral("Identity-H"); }
  void WriteDictionaryTail() override;

private:
  void LoadCompositeMetrics();
  TRPPDFFontDescriptorComposite FDescriptor;
  TRPPDFFontDescendant FDescendant;
  TRpPdfUnicode FUnicode;
  std::unique_ptr<TRPPDFFontFile> FFontFile;
  std::set<char32_t> FCharsUsed;
};

class TRPPDFPatternResource : public TRPPDFObject {
public:
  using TRPPDFObject::TRPPDFObject;

protected:
  void WriteObject() override;
};

// A tiling pattern of one hatch style in one colour.
class TRPPDFPattern : public TRPPDFObject {
public:
  TRPPDFPattern(TRvRenderPDF& owner, const QString& objectName);
  void SetPattern(TBrushStyle style, TColor fillColor);
  const QString& ObjectName() const { return FObjectName; }
  TRPPDFPatternResource& Resource() { return FPatternResource; }

protected:
  void WriteObject() override;

private:
  QString FObjectName;
  QString FPatternStream;
  TRPPDFPatternResource FPatternResource;
};

// An image, held as its baseline JPEG file.
class TRPPDFXObject : public TRPPDFObject {
public:
  TRPPDFXObject(TRvRenderPDF& owner, const QString& objectName, QByteArray jpeg, int width,
                int height);
  const QString& ObjectName() const { return FObjectName; }
  const QByteArray& Jpeg() const { return FJpeg; }

protected:
  void WriteObject() override;

private:
  QString FObjectName;
  QByteArray FJpeg;
  int FWidth;
  int FHeight;
};

class TPDFLink : public TRPPDFObject {
public:
  TPDFLink(TRvRenderPDF& owner, double pageHeight, double x1, double y1, double x2, double y2,
           const QString& uri);

protected:
  void WriteObject() override;

private:
  double FPageHeight;
  double FAX1, FAY1, FAX2, FAY2;
  QString FURI;
};

class TRPPDFPageContent : public TRPPDFObject {
public:
  using TRPPDFObject::TRPPDFObject;
  QByteArray PageStream;  // the content operators

protected:
  void WriteObject() override;
};

class TRPPDFCatalog : public TRPPDFObject {
public:
  using TRPPDFObject::TRPPDFObject;
  bool ShowOutlines = false;

protected:
  void WriteObject() override;
};

class TRPPDFOutlines : public TRPPDFObject {
public:
  using TRPPDFObject::TRPPDFObject;

protected:
  void WriteObject() override;
};

class TRPPDFProcSet : public TRPPDFObject {
public:
  using TRPPDFObject::TRPPDFObject;

protected:
  void WriteObject() override;
};

class TRPPDFPages : public TRPPDFObject {
public:
  using TRPPDFObject::TRPPDFObject;
  QString GetPageReferences() const;

protected:
  void WriteObject() override;
};

// A page: its object, its content stream and the record of the state already written.
class TRPPDFPage : public TRPPDFObject {
public:
  explicit TRPPDFPage(TRvRenderPDF& owner);
  TRPPDFPageContent PageContent;
  double PageWidth = 8.5;  // inches
  double PageHeight = 11;
  qint64 FileOffset = 0;
  std::vector<std::unique_ptr<TPDFLink>> Links;

  TColor TextColor = clBlack;
  TColor PenColor = clBlack;
  TColor BrushColor = clWhite;

  double XToPoints(double x) const { return InchesToPoints(x); }
  double YToPoints(double y) const { return InchesToPoints(PageHeight - y); }

  void AddLink(double x1, double y1, double x2, double y2, const QString& uri);
  void MoveTo(double x, double y);
  void LineTo(double x, double y, bool doClosePath);
  void Rectangle(double x1, double y1, double x2, double y2, bool isClipping);
  void Ellipse(double x1, double y1, double x2, double y2);
  void RoundRect(double x1, double y1, double x2, double y2, double x3, double y3);
  // Builds the arc's path (no painting); false when its ends lie at the same angle.
  bool Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  // Lines to every point (the player has moved to the first); a polygon closes when stroked.
  void PolyLine(const std::vector<TInchPoint>& points, bool polygon);
  void SetPenAndBrush();
  void PrintLeft(double x, double y, const QString& text);
  void PrintCenter(double x, double y, const QString& text);
  void PrintRight(double x, double y, const QString& text);
  void TextRect(const TRect& rect, double x, double y, const QString& text);
  void PrintJPG(double x1, double y1, double x2, double y2, const QString& name);
  // "b", "f", "S" (or "s" closing the outline) after a path, by the visible pen and brush.
  void PaintPath(bool close);
  // Forgets every state written, so the next path writes it again.
  void ForgetState();
  // Where the player's last move or line ended, for a line that follows a painted path.
  void SetCurrentPoint(double x, double y) {
    CurrentX = x;
    CurrentY = y;
  }
  // Writes a line into the page's content.
  void Line(const QString& text);

protected:
  void WriteObject() override;

private:
  struct EllipsePts {
    double XA, XB, XC, XD, XE, YA, YB, YC, YD, YE;
  };
  EllipsePts GetEllipsePts(double x1, double y1, double x2, double y2) const;
  void Put(const QString& text);
  // Appends numbers and operators to the content: Op().X(x).Y(y).T("m\r\n").
  struct Ops {
    QByteArray& Out;
    Ops& N(double value, int decimals = 4);  // the number and a blank
    Ops& X(double x, const TRPPDFPage& page);
    Ops& Y(double y, const TRPPDFPage& page);
    Ops& T(const char* text) {
      Out.append(text);
      return *this;
    }
  };
  Ops Op();
  void PrintPenColor();
  void PrintBrushColor();
  void OffsetForRotation(double& x, double& y, double width) const;

  std::optional<TColor> LastTextColor;
  std::optional<TColor> LastPenColor;
  std::optional<double> LastPenWidth;
  std::optional<TPenStyle> LastPenStyle;
  std::optional<TColor> LastBrushColor;
  std::optional<TBrushStyle> LastBrushStyle;
  bool LastHatch = false;  // the fill colour space is the pattern space
  bool PathOpen = false;
  double CurrentX = 0;  // where the last line or curve ended, inches
  double CurrentY = 0;
};

class TRvRenderPDF : public TRPRenderStream {
public:
  explicit TRvRenderPDF(TComponent* owner);
  ~TRvRenderPDF() override;

  bool UseCompression = false;
  bool EmbedFonts = false;
  TCompressEvent OnCompress;
  int ImageQuality = 90;  // 1..100
  int MetafileDPI = 300;
  TPDFFontEncoding FontEncoding = feWinAnsiEncoding;
  TRPPDFDocInfo DocInfo;
  bool BufferDocument = true;
  bool DisableHyperlinks = false;
  bool EmbedBaseFonts = false;

  // Appends the format's extension to a name without any "." and writes the file.
  void PrintRender(QIODevice* stream, const QString& outputFileName) override;

  // ---- Callbacks ----
  void BeginDocument() override;
  void EndDocument() override;
  void BeginPage() override;
  void EndPage() override;
  void FontChanged(const TCanvasFont&) override { FFontChanged = true; }
  void LeftText(const QString& text, double x, double y) override;
  void CenterText(const QString& text, double x, double y) override;
  void RightText(const QString& text, double x, double y) override;
  void PrintSpaces(const QString& text, double x, double y, double width) override;
  void TextRect(const TRect& rect, double x, double y, const QString& text) override;
  void PrintJustifiedWord(double& x, double& y, const QString& text, double width) override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void Rectangle(double x1, double y1, double x2, double y2) override;
  void FillRect(const TRect& rect) override;
  void Ellipse(double x1, double y1, double x2, double y2) override;
  void RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
           double y4) override;
  void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
             double y4) override;
  void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
           double y4) override;
  void Polyline(const std::vector<TInchPoint>& points) override;
  void Polygon(const std::vector<TInchPoint>& points) override;
  void PrintBitmapRect(double x1, double y1, double x2, double y2, const TBitmap& bitmap) override;
  void PrintBitmap(double x, double y, double scaleX, double scaleY, const TBitmap& bitmap) override;
  void StretchDraw(const TRect& rect, const TGraphic& graphic) override;
  void Draw(double x, double y, const TGraphic& graphic) override;

  // ---- What the page and the objects read ----
  // The converter's pen and brush styles, or a style set for one drawing call.
  TPenStyle PenStyle() const;
  TBrushStyle BrushStyle() const;
  bool DoStroke() const { return PenStyle() != TPenStyle::psClear; }
  bool DoFill() const { return BrushStyle() != TBrushStyle::bsClear; }
  TRPPDFPage& CurrentPage() { return *FCurrentPageObject; }
  // The current font object, size (points, superscript applied) and rotation (degrees).
  TRPPDFFont& CurrentFont();
  double TextSize();
  double FontRotation();
  bool UnderlineFont();
  bool StrikeoutFont();
  double LineHeight() const;
  QString Hyperlink() const;
  bool Superscript() const;
  bool Subscript() const;
  // The resource name of the pattern for the current brush, made on first use.
  QString FindPattern();
  // The name of an image object holding the JPEG, made unless the same image is held.
  QString AddJPG(const QByteArray& jpeg, int width, int height);
  QString EncodingName() const;
  bool Streaming() const { return !BufferDocument; }
  bool Compressing() const { return UseCompression && bool(OnCompress); }
  // Compresses the bytes through OnCompress; the method comes back in method.
  QByteArray Compress(const QByteArray& bytes, QString& method);
  int FontCount() const { return int(FFontList.size()); }
  // Writes bytes to the active stream as they are.
  void WriteRaw(const QByteArray& bytes);
  // Points the active stream at the device until the guard ends.
  struct StreamSwitch {
    StreamSwitch(TRvRenderPDF& w, QIODevice* device) : W(w), Old(w.ActiveStream) { w.ActiveStream = device; }
    ~StreamSwitch() { W.ActiveStream = Old; }
    TRvRenderPDF& W;
    QIODevice* Old;
  };
  // Lines with the objects' numbers for a page's resources.
  void WritePageResources();
  int ProcSetID() const;
  int PagesID() const;
  const std::vector<std::unique_ptr<TRPPDFPage>>& Pages() const { return FPageList; }
  bool HasImages() const { return FHadImages; }
  int OutlineCount() const { return 0; }

  // ---- Font names ----
  QString GetPDFFontName(const QString& name, const TFontStyles& style, int charset) const;
  static bool IsTrueTypeFont(const QString& name, const TFontStyles& style);
  // Double-byte charsets and "Arial Unicode MS" take a composite font.
  static bool NeedsCompositeFont(const QString& name, int charset);
  // The face's program when it is wanted and its licence allows embedding; null otherwise.
  std::unique_ptr<TRPPDFFontFile> EmbeddedFontFile(TRPPDFFontDescriptor& descriptor, const FontFace& face,
                                                   bool wanted);

  // Scoped pen and brush styles for one drawing call.
  struct StyleScope {
    StyleScope(TRvRenderPDF& w, std::optional<TPenStyle> pen, std::optional<TBrushStyle> brush);
    ~StyleScope();
    TRvRenderPDF& W;
    std::optional<TPenStyle> OldPen;
    std::optional<TBrushStyle> OldBrush;
  };

private:
  void RegisterFont(std::unique_ptr<TRPPDFFont> font);
  void CreatePDFObjects();
  void FreePDFObjects();
  void NewPage();
  void SetIDs();
  void GenerateBook();
  // Records where the object with the number starts.
  void RegisterObject(int id);
  // Registers the object (taking the next number when streaming unless it has one) and copies
  // its text in.
  void WriteObj(TRPPDFObject& object);
  void WriteHeader();
  void WriteFont(TRPPDFFont& font);
  // When streaming, the font parts that list the text shown, at the document's end.
  void WriteShownTextParts();
  void WritePattern(TRPPDFPattern& pattern);
  void WritePageObjects(TRPPDFPage& page);
  void WriteDocInfo();
  void WriteXRef();
  void WriteTrailer();
  void PatchPlaceholders();
  void WriteBytes(const QByteArray& bytes);
  // The document's own file, when no output stream is set: written beside OutputFileName
  // and put in its place by CommitOwnFile once complete.
  QIODevice& OpenOwnFile();
  void CommitOwnFile();
  void UpdateFont();
  TRPPDFFont& FindPDFFont();
  // Encodes the image as JPEG, adds it and places it on the page.
  void PlaceImage(const QImage& image, double x1, double y1, double x2, double y2);
  void SetColors(bool pen, bool brush);

  QIODevice* FDataStream = nullptr;
  std::unique_ptr<QBuffer> FMemory;
  std::unique_ptr<ReplacingFile> FOwnFile;
  int FCurrentID = 0;
  int FXObjectCurrentID = 0;
  std::vector<std::unique_ptr<TRPPDFPage>> FPageList;
  std::vector<std::unique_ptr<TRPPDFXObject>> FXObjectList;
  std::map<QByteArray, QString> FImageNames;  // JPEG bytes to the image that holds them
  std::vector<std::unique_ptr<TRPPDFFont>> FFontList;
  std::map<QString, TRPPDFFont*> FFontNames;  // PDF base-font names and requests
  std::vector<std::unique_ptr<TRPPDFPattern>> FPatternList;
  std::map<QString, TRPPDFPattern*> FPatternNames;
  std::vector<qint64> FXRefList;
  std::unique_ptr<TRPPDFCatalog> FCatalogObject;
  std::unique_ptr<TRPPDFPages> FPagesObject;
  std::unique_ptr<TRPPDFOutlines> FOutlinesObject;
  std::unique_ptr<TRPPDFProcSet> FProcSetObject;
  TRPPDFPage* FCurrentPageObject = nullptr;
  TRPPDFFont* FCurrentFontObject = nullptr;
  qint64 XRefPos = 0;
  double FFontSize = 12;
  double FFontRotation = 0;
  bool FUnderlineFont = false;
  bool FStrikeoutFont = false;
  bool FirstNewPage = false;
  bool FFontChanged = true;
  bool FHadImages = false;
  std::optional<TPenStyle> PenStyleOverride;
  std::optional<TBrushStyle> BrushStyleOverride;
};

} // namespace qx
