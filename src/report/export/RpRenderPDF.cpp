// The PDF writer: document objects, numbering, buffered and streaming assembly.

#include "report/export/RpRenderPDF.h"

#include "report/engine/composer/RpDefine.h"

#include "platform/sys/Exception.h"

#include <QDateTime>
#include <QFile>

#include <charconv>

namespace qx {

namespace detail {

namespace {
QString ToChars(double value, std::chars_format format, int precision) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}
} // namespace

QString PdfFixed(double value, int decimals) {
  return ToChars(value, std::chars_format::fixed, decimals);
}

QString PdfG3(double value) { return ToChars(value, std::chars_format::general, 3); }

QString PdfEscape(const QString& text) {
  QString out;
  out.reserve(text.size() + 8);
  for (QChar c : text) {
    if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

QString PdfColor(TColor color) {
  if (color < 0) color = 0;
  return PdfG3(GetRValue(color) / 255.0) + QLatin1Char(' ') + PdfG3(GetGValue(color) / 255.0) +
         QLatin1Char(' ') + PdfG3(GetBValue(color) / 255.0);
}

} // namespace detail

using detail::PdfEscape;
using detail::PdfFixed;

namespace {
constexpr qint64 CatalogPlaceholder = 72;  // the first blank after "/Pages " in the file
const QString Placeholder = QStringLiteral("        0 R");  // eight blanks the number overwrites
} // namespace

// ---- Objects ----

void TRPPDFObject::Write() {
  auto& w = FRvRenderPDF;
  w.WriteLineFmt("%d 0 obj", ID);
  WriteObject();
  w.WriteLine(QStringLiteral("endobj"));
  w.WriteLine(QString());
}

void TRPPDFCatalog::WriteObject() {
  auto& w = FRvRenderPDF;
  w.WriteLine(QStringLiteral("<<"));
  w.WriteLine(QStringLiteral("/Type /Catalog"));
  if (w.Streaming()) {
    w.WriteLine(QStringLiteral("/Outlines 2 0 R"));
    w.WriteLine(QStringLiteral("/Pages") + Placeholder);
  } else {
    w.WriteLineFmt("/Outlines %d 0 R", 2);
    w.WriteLineFmt("/Pages %d 0 R", w.PagesID());
  }
  if (ShowOutlines) w.WriteLine(QStringLiteral("/PageMode /UseOutlines"));
  w.WriteLine(QStringLiteral(">>"));
}

void TRPPDFOutlines::WriteObject() {
  auto& w = FRvRenderPDF;
  w.WriteLine(QStringLiteral("<<"));
  w.WriteLine(QStringLiteral("/Type /Outlines"));
  w.WriteLineFmt("/Count %d", w.OutlineCount());
  w.WriteLine(QStringLiteral(">>"));
}

void TRPPDFProcSet::WriteObject() {
  auto& w = FRvRenderPDF;
  if (!w.Streaming() && !w.HasImages())
    w.WriteLine(QStringLiteral("[/PDF /Text]"));
  else
    w.WriteLine(QStringLiteral("[/PDF /Text /ImageB /ImageC /ImageI]"));
}

QString TRPPDFPages::GetPageReferences() const {
  QString refs;
  const auto& pages = FRvRenderPDF.Pages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    refs += QStringLiteral("%1 0 R ").arg(pages[i]->ID);
    if (i % 25 == 0 && i > 0) refs += QStringLiteral("\r\n");
  }
  refs.chop(1);
  return refs;
}

void TRPPDFPages::WriteObject() {
  auto& w = FRvRenderPDF;
  w.WriteLine(QStringLiteral("<<"));
  w.WriteLine(QStringLiteral("/Type /Pages"));
  w.WriteLineFmt("/Count %d", int(w.Pages().size()));
  w.WriteLine(QStringLiteral("/Kids [ ") + GetPageReferences() + QStringLiteral(" ] "));
  w.WriteLine(QStringLiteral(">>"));
}

void TRPPDFPageContent::WriteObject() {
  auto& w = FRvRenderPDF;
  if (w.Compressing()) {
    QString method = QStringLiteral("FlateDecode");
    const QByteArray packed = w.Compress(PageStream, method);
    w.WriteLine(QStringLiteral("<<"));
    w.WriteLineFmt("/Length %d", int(packed.size()));
    w.WriteLine(QStringLiteral("/Filter [/") + method + QLatin1Char(']'));
    w.WriteLine(QStringLiteral(">>"));
    w.WriteLine(QStringLiteral("stream"));
    w.WriteRaw(packed);
  } else {
    w.WriteLineFmt("<< /Length %d >>", int(PageStream.size()));
    w.WriteLine(QStringLiteral("stream"));
    w.WriteRaw(PageStream);
  }
  w.WriteLine(QStringLiteral("endstream"));
}

// ---- The writer ----

TRvRenderPDF::TRvRenderPDF(TComponent* owner) : TRPRenderStream(owner) {
  SetDisplayName(QStringLiteral("Adobe Acrobat (PDF)"));
  FileExtension = QStringLiteral("*.pdf");
}

TRvRenderPDF::~TRvRenderPDF() { FreePDFObjects(); }

void TRvRenderPDF::PrintRender(QIODevice* stream, const QString& outputFileName) {
  QString name = outputFileName;
  if (!name.contains(QLatin1Char('.'))) {
    QString ext = FileExtension.mid(FileExtension.indexOf(QLatin1Char('.')));
    const qsizetype cut = ext.indexOf(QLatin1Char(';'));
    if (cut >= 0) ext.truncate(cut);
    if (FileExtension.contains(QLatin1Char('.'))) name += ext;
  }
  OutputFileName = name;
  InitFileStream(name);
  try {
    Render(stream);
  } catch (...) {
    ReleaseStreams();
    throw;
  }
  const FileStatus saved = CommitFileStream();
  ReleaseStreams();
  if (!saved) throw EInOutError(QStringLiteral("Cannot write the PDF file: %1").arg(saved.Reason));
}

TPenStyle TRvRenderPDF::PenStyle() const {
  if (PenStyleOverride) return *PenStyleOverride;
  return Converter() ? Converter()->Pen().Style() : TPenStyle::psSolid;
}

TBrushStyle TRvRenderPDF::BrushStyle() const {
  if (BrushStyleOverride) return *BrushStyleOverride;
  return Converter() ? Converter()->Brush().Style() : TBrushStyle::bsSolid;
}

TRvRenderPDF::StyleScope::StyleScope(TRvRenderPDF& w, std::optional<TPenStyle> pen,
                                     std::optional<TBrushStyle> brush)
    : W(w), OldPen(w.PenStyleOverride), OldBrush(w.BrushStyleOverride) {
  if (pen) w.PenStyleOverride = pen;
  if (brush) w.BrushStyleOverride = brush;
}

TRvRenderPDF::StyleScope::~StyleScope() {
  W.PenStyleOverride = OldPen;
  W.BrushStyleOverride = OldBrush;
}

double TRvRenderPDF::LineHeight() const { return Converter() ? Converter()->LineHeight() : 0; }

QString TRvRenderPDF::Hyperlink() const { return Converter() ? Converter()->Hyperlink() : QString(); }

bool TRvRenderPDF::Superscript() const { return Converter() && Converter()->FontData().Superscript; }

bool TRvRenderPDF::Subscript() const { return Converter() && Converter()->FontData().Subscript; }

QString TRvRenderPDF::EncodingName() const {
  static const char* const names[] = {"MacRomanEncoding", "MacExpertEncoding", "WinAnsiEncoding",
                                      "PDFDocEncoding", "StandardEncoding"};
  return QString::fromLatin1(names[FontEncoding]);
}

QByteArray TRvRenderPDF::Compress(const QByteArray& bytes, QString& method) {
  QByteArray in = bytes;
  QBuffer input(&in);
  input.open(QIODevice::ReadOnly);
  QBuffer output;
  output.open(QIODevice::WriteOnly);
  OnCompress(input, output, method);
  return output.data();
}

int TRvRenderPDF::PagesID() const { return FPagesObject ? FPagesObject->ID : 0; }

int TRvRenderPDF::ProcSetID() const { return FProcSetObject ? FProcSetObject->ID : 0; }

void TRvRenderPDF::CreatePDFObjects() {
  FreePDFObjects();
  if (BufferDocument) {
    FMemory = std::make_unique<QBuffer>();
    FMemory->open(QIODevice::ReadWrite);
    FDataStream = FMemory.get();
  }
  XRefPos = 0;
  FCatalogObject = std::make_unique<TRPPDFCatalog>(*this);
  FPagesObject = std::make_unique<TRPPDFPages>(*this);
  FPageList.push_back(std::make_unique<TRPPDFPage>(*this));
  FCurrentPageObject = FPageList.back().get();
  FOutlinesObject = std::make_unique<TRPPDFOutlines>(*this);
  FProcSetObject = std::make_unique<TRPPDFProcSet>(*this);
  FFontSize = 12;
  FirstNewPage = true;
  FCurrentID = 0;
  FXObjectCurrentID = 0;
  FHadImages = false;
}

void TRvRenderPDF::FreePDFObjects() {
  FCatalogObject.reset();
  FOutlinesObject.reset();
  FProcSetObject.reset();
  FPageList.clear();
  FXObjectList.clear();
  FImageNames.clear();
  FFontNames.clear();
  FFontList.clear();
  FPatternNames.clear();
  FPatternList.clear();
  FPagesObject.reset();
  FXRefList.clear();
  FCurrentPageObject = nullptr;
  FCurrentFontObject = nullptr;
  FDataStream = nullptr;
  FMemory.reset();
  FOwnFile.reset();
}

void TRvRenderPDF::NewPage() {
  const TRPPDFPage& previous = *FPageList.back();
  auto page = std::make_unique<TRPPDFPage>(*this);
  page->TextColor = previous.TextColor;
  page->PenColor = previous.PenColor;
  page->BrushColor = previous.BrushColor;
  FPageList.push_back(std::move(page));
  FCurrentPageObject = FPageList.back().get();
}

void TRvRenderPDF::WriteBytes(const QByteArray& bytes) {
  if (FDataStream->write(bytes) != bytes.size())
    throw EInOutError(QStringLiteral("Cannot write the PDF file: %1").arg(FDataStream->errorString()));
}

void TRvRenderPDF::WriteRaw(const QByteArray& bytes) {
  if (ActiveStream->write(bytes) != bytes.size())
    throw EInOutError(QStringLiteral("Cannot write the PDF file: %1").arg(ActiveStream->errorString()));
}

void TRvRenderPDF::RegisterObject(int id) {
  if (FXRefList.size() < std::size_t(id)) FXRefList.resize(std::size_t(id));
  FXRefList[std::size_t(id) - 1] = FDataStream->pos();
}

void TRvRenderPDF::WriteObj(TRPPDFObject& object) {
  if (Streaming() && object.ID == 0) object.ID = ++FCurrentID;
  RegisterObject(object.ID);
  StreamSwitch to(*this, FDataStream);
  object.Write();
}

void TRvRenderPDF::WriteHeader() {
  WriteBytes(QByteArray("%PDF-1.3\r\n%\xE2\xE3\xCF\xD3\r\n\r\n"));
}

void TRvRenderPDF::SetIDs() {
  int id = 0;
  FCatalogObject->ID = ++id;
  FOutlinesObject->ID = ++id;
  FPagesObject->ID = ++id;
  for (const auto& page : FPageList) {
    page->ID = ++id;
    page->PageContent.ID = ++id;
    for (const auto& link : page->Links) link->ID = ++id;
  }
  FProcSetObject->ID = ++id;
  for (const auto& font : FFontList) {
    font->ID = ++id;
    for (TRPPDFObject* part : font->Parts()) part->ID = ++id;
  }
  for (const auto& pattern : FPatternList) {
    pattern->ID = ++id;
    pattern->Resource().ID = ++id;
  }
  for (const auto& image : FXObjectList) image->ID = ++id;
}

void TRvRenderPDF::WritePageObjects(TRPPDFPage& page) {
  if (Streaming()) {
    for (const auto& link : page.Links) WriteObj(*link);
    page.FileOffset = FDataStream->pos();
  }
  WriteObj(page);
  WriteObj(page.PageContent);
  // The content now lives in the document: free the page's copy.
  page.PageContent.PageStream = QByteArray();
  if (!Streaming())
    for (const auto& link : page.Links) WriteObj(*link);
}

void TRvRenderPDF::WriteFont(TRPPDFFont& font) {
  if (Streaming()) {
    // The font's objects take their numbers together; a part that lists the text shown
    // waits for the document's end (WriteShownTextParts).
    font.ID = ++FCurrentID;
    for (TRPPDFObject* part : font.Parts()) part->ID = ++FCurrentID;
  }
  WriteObj(font);
  for (TRPPDFObject* part : font.Parts())
    if (!Streaming() || !part->ListsShownText()) WriteObj(*part);
}

void TRvRenderPDF::WriteShownTextParts() {
  for (const auto& font : FFontList)
    for (TRPPDFObject* part : font->Parts())
      if (part->ListsShownText()) WriteObj(*part);
}

void TRvRenderPDF::WritePattern(TRPPDFPattern& pattern) {
  WriteObj(pattern);
  WriteObj(pattern.Resource());
}

void TRvRenderPDF::GenerateBook() {
  SetIDs();
  WriteHeader();
  WriteObj(*FCatalogObject);
  WriteObj(*FOutlinesObject);
  WriteObj(*FPagesObject);
  for (const auto& page : FPageList) WritePageObjects(*page);
  WriteObj(*FProcSetObject);
  for (const auto& font : FFontList) WriteFont(*font);
  for (const auto& pattern : FPatternList) WritePattern(*pattern);
  for (const auto& image : FXObjectList) WriteObj(*image);
  WriteDocInfo();
  WriteXRef();
  WriteTrailer();
}

void TRvRenderPDF::WriteDocInfo() {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    StreamSwitch to(*this, &buffer);
    WriteLineFmt("%d 0 obj", int(FXRefList.size()) + 1);
    WriteLine(QStringLiteral("<<"));
    const std::pair<const char*, const QString*> fields[] = {
        {"/Title", &DocInfo.Title},       {"/Author", &DocInfo.Author},
        {"/Subject", &DocInfo.Subject},   {"/Keywords", &DocInfo.KeyWords},
        {"/Creator", &DocInfo.Creator},   {"/Producer", &DocInfo.Producer}};
    for (const auto& [key, value] : fields)
      if (!value->isEmpty())
        WriteLine(QString::fromLatin1(key) + QStringLiteral(" (") + PdfEscape(*value) + QLatin1Char(')'));
    WriteLine(QStringLiteral("/CreationDate (D:") +
              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char(')'));
    WriteLine(QStringLiteral(">>"));
    WriteLine(QStringLiteral("endobj"));
    WriteLine(QString());
  }
  RegisterObject(int(FXRefList.size()) + 1);
  WriteBytes(buffer.data());
}

void TRvRenderPDF::WriteXRef() {
  XRefPos = FDataStream->pos();
  QByteArray text = "xref\r\n0 " + QByteArray::number(qsizetype(FXRefList.size()) + 1) +
                    "\r\n0000000000 65535 f\r\n";
  for (const qint64 offset : FXRefList)
    text += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n\r\n";
  text += "\r\n";
  WriteBytes(text);
}

void TRvRenderPDF::WriteTrailer() {
  const int count = int(FXRefList.size());
  QByteArray text = "trailer\r\n<<\r\n/Size " + QByteArray::number(count + 1) + "\r\n/Root " +
                    QByteArray::number(FCatalogObject->ID) + " 0 R\r\n/Info " +
                    QByteArray::number(count) + " 0 R\r\n>>\r\n\r\n";
  text += "startxref\r\n" + QByteArray::number(XRefPos) + "\r\n%%EOF\r\n";
  WriteBytes(text);
}

void TRvRenderPDF::PatchPlaceholders() {
  // The page tree's number is known only now: it goes over the blanks of the catalog and
  // of every page, and writing resumes at the end.
  const qint64 end = FDataStream->pos();
  const QByteArray number = QByteArray::number(FPagesObject->ID);
  auto patch = [&](qint64 at) {
    if (!FDataStream->seek(at)) throw EInOutError(QStringLiteral("Cannot write the PDF file."));
    WriteBytes(number);
  };
  patch(CatalogPlaceholder);
  for (const auto& page : FPageList)
    patch(page->FileOffset + 33 + QByteArray::number(page->ID).size());
  if (!FDataStream->seek(end)) throw EInOutError(QStringLiteral("Cannot write the PDF file."));
}

// ---- Document callbacks ----

void TRvRenderPDF::BeginDocument() {
  FFontChanged = true;
  CreatePDFObjects();
  if (!Streaming()) return;
  FDataStream = OutputStream() ? OutputStream() : &OpenOwnFile();
  WriteHeader();
  WriteObj(*FCatalogObject);
  WriteObj(*FOutlinesObject);
  WriteObj(*FProcSetObject);
}

void TRvRenderPDF::BeginPage() {
  if (!FCatalogObject) return;
  if (FirstNewPage)
    FirstNewPage = false;
  else
    NewPage();
  FCurrentPageObject->PageWidth = PaperWidth;
  FCurrentPageObject->PageHeight = PaperHeight;
  FCurrentPageObject->Line(QStringLiteral("2 J"));
}

void TRvRenderPDF::EndPage() {
  if (!Streaming() || !FCurrentPageObject) return;
  for (const auto& image : FXObjectList) WriteObj(*image);
  WritePageObjects(*FCurrentPageObject);
  FXObjectList.clear();
  FImageNames.clear();
  // Keep only what the page tree and the patches need.
  FCurrentPageObject->Links.clear();
}

void TRvRenderPDF::EndDocument() {
  struct Cleanup {
    TRvRenderPDF& W;
    ~Cleanup() { W.FreePDFObjects(); }
  } cleanup{*this};
  if (!FCatalogObject) return;
  if (Streaming()) {
    WriteShownTextParts();
    WriteObj(*FPagesObject);
    PatchPlaceholders();
    WriteDocInfo();
    WriteXRef();
    WriteTrailer();
    CommitOwnFile();
    return;
  }
  GenerateBook();
  QIODevice* out = OutputStream() ? OutputStream() : &OpenOwnFile();
  const QByteArray& bytes = FMemory->data();
  if (out->write(bytes) != bytes.size())
    throw EInOutError(QStringLiteral("Cannot write the PDF file: %1").arg(out->errorString()));
  if (auto* f = qobject_cast<QFileDevice*>(out); f && !f->flush())
    throw EInOutError(QStringLiteral("Cannot write the PDF file: %1").arg(f->errorString()));
  CommitOwnFile();
}

QIODevice& TRvRenderPDF::OpenOwnFile() {
  auto file = std::make_unique<ReplacingFile>();
  if (FileStatus status = file->Open(OutputFileName); !status)
    throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(OutputFileName, status.Reason));
  FOwnFile = std::move(file);
  return *FOwnFile;
}

void TRvRenderPDF::CommitOwnFile() {
  if (!FOwnFile) return;
  if (FileStatus status = FOwnFile->Commit(); !status)
    throw EInOutError(QStringLiteral("Cannot write the PDF file: %1").arg(status.Reason));
}

} // namespace qx
