// The PDF writer: document objects, numbering, buffered and streaming assembly.

#include "report/export/RpRenderPDF.h"

#include "report/engine/composer/RpDefine.h"
#include "report/engine/renderers/ReportDataFile.h"

#include "platform/sys/Exception.h"

#include <QDateTime>
#include <QFile>

namespace qx {

namespace detail {

// Assembles PDF objects into one file, in either of two ways. When buffering, each ended page's
// operators go to a scratch file, then EndDocument numbers the objects in SetIDs and writes them
// in GenerateBook. When streaming, BeginDocument writes the first objects, EndPage writes each
// page with its images, and the page tree's number is patched in at the end. RegisterObject
// collects the offsets in FXRefList, from which WriteDocInfo, WriteXRef and WriteTrailer, in that
// order, finish the file. Calls run BeginDocument, then BeginPage and EndPage for each page, then
// EndDocument, which also frees the objects.
QString PdfEscape(QStringView text) {
  QString out;
  out.reserve(text.size() + 8);
  for (const QChar c : text) {
    if (PdfNeedsEscape(c)) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

} // namespace detail

using detail::PdfEscape;

namespace {
constexpr qint64 CatalogPlaceholder = 72;  // the first blank after "/Pages " in the file
// In the catalog the first blank stays as the separator after "/Pages" and one must remain before
// "0 R", which leaves room for six digits.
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
  // When streaming, the catalog goes out before the page tree has a number, so blanks are left for
  // PatchPlaceholders. Outlines can be a fixed 2 because BeginDocument writes it second.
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
  // A streamed document writes this object before its first page, when nobody knows yet whether
  // images will come, so it lists the image sets regardless.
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
    // The index starts at 0, so the first break follows the 26th reference (i = 25) and the next
    // one the 51st.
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
  const QByteArray& bytes = w.ContentBytes(*this);
  if (w.Compressing()) {
    QString method = QStringLiteral("FlateDecode");
    // Compression runs before the dictionary is written, because /Length needs the packed size and
    // OnCompress may replace the filter name in method.
    const QByteArray packed = w.Compress(bytes, method);
    w.WriteLine(QStringLiteral("<<"));
    w.WriteLineFmt("/Length %d", int(packed.size()));
    w.WriteLine(QStringLiteral("/Filter [/") + method + QLatin1Char(']'));
    w.WriteLine(QStringLiteral(">>"));
    w.WriteLine(QStringLiteral("stream"));
    w.WriteRaw(packed);
  } else {
    w.WriteLineFmt("<< /Length %d >>", int(bytes.size()));
    w.WriteLine(QStringLiteral("stream"));
    w.WriteRaw(bytes);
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
    // Takes the first pattern's extension: "*.pdf" gives ".pdf", and a list such as "*.pdf;*.x" is
    // cut at the semicolon. So "report" becomes "report.pdf".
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
  // The file is committed only after Render has returned normally; an exception takes the other
  // path and skips the commit. The streams are released before a failed commit is reported.
  const FileStatus saved = CommitFileStream();
  ReleaseStreams();
  if (!saved) throw EInOutError(QStringLiteral("Cannot write the PDF file: %1").arg(saved.Reason));
}

TPenStyle TRvRenderPDF::PenStyle() const {
  // A style set by StyleScope wins over the converter's pen; without a converter the pen counts as
  // solid.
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
  // An empty argument leaves that style as it is. The old values were saved in the initialiser
  // list, before this change, so scopes can nest.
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
  // The enum value is the index, so the names must keep the order of TPDFFontEncoding:
  // feWinAnsiEncoding is 2 and gives "WinAnsiEncoding".
  return QString::fromLatin1(names[FontEncoding]);
}

QByteArray TRvRenderPDF::Compress(const QByteArray& bytes, QString& method) {
  // QBuffer wants a non-const array, hence the local copy. Callers check Compressing() first,
  // since calling an empty OnCompress would throw.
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
  FDataOrigin = 0;
  XRefPos = 0;
  FCatalogObject = std::make_unique<TRPPDFCatalog>(*this);
  FPagesObject = std::make_unique<TRPPDFPages>(*this);
  // The first page exists from the start, so NewPage can rely on a previous page. FirstNewPage
  // makes the first BeginPage use this one instead of adding another.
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
  // These raw pointers refer to objects owned by the lists cleared above, and FDataStream may
  // point at FOwnFile, so they are cleared along with their owners.
  FCurrentPageObject = nullptr;
  FCurrentFontObject = nullptr;
  FDataStream = nullptr;
  FOwnFile.reset();
  FScratch.reset();
  FReadBack = QByteArray();
}

void TRvRenderPDF::NewPage() {
  TRPPDFPage& previous = *FPageList.back();
  auto page = std::make_unique<TRPPDFPage>(*this);
  // Colours carry over from page to page; the rest of the new page's state starts from its
  // defaults.
  page->TextColor = previous.TextColor;
  page->PenColor = previous.PenColor;
  page->BrushColor = previous.BrushColor;
  // An ended page's buffer is empty: its room serves the new page.
  if (previous.PageContent.PageStream.isEmpty()) page->PageContent.PageStream.swap(previous.PageContent.PageStream);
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

void TRvRenderPDF::SetPageAside(TRPPDFPageContent& content) {
  if (!FScratch) {
    FScratch = std::make_unique<QTemporaryFile>();
    if (!FScratch->open())
      throw EInOutError(
          QStringLiteral("Cannot create a scratch file for the PDF pages: %1").arg(FScratch->errorString()));
  }
  // The scratch file is only appended to while pages are being made, so its position is the start
  // of this page. ContentBytes moves that position, so it must not run between pages.
  content.ScratchOffset = FScratch->pos();
  content.ScratchLength = content.PageStream.size();
  if (FScratch->write(content.PageStream) != content.ScratchLength)
    throw EInOutError(QStringLiteral("Cannot write the PDF file: %1").arg(FScratch->errorString()));
  content.PageStream.resize(0);
}

const QByteArray& TRvRenderPDF::ContentBytes(const TRPPDFPageContent& content) {
  // A negative offset means the page was never set aside, as when streaming, and its operators are
  // still in memory.
  if (content.ScratchOffset < 0) return content.PageStream;
  // One buffer serves all pages read back, so the returned reference holds only until the next
  // call.
  FReadBack.resize(content.ScratchLength);
  if (!FScratch->seek(content.ScratchOffset) ||
      FScratch->read(FReadBack.data(), content.ScratchLength) != content.ScratchLength)
    throw EInOutError(QStringLiteral("Cannot write the PDF file: %1").arg(FScratch->errorString()));
  return FReadBack;
}

void TRvRenderPDF::RegisterObject(int id) {
  // Numbers start at 1 and use slot id - 1. Registering 5 on a list of three grows it to five, and
  // slot 3 stays 0 until object 4 is written.
  if (FXRefList.size() < std::size_t(id)) FXRefList.resize(std::size_t(id));
  FXRefList[std::size_t(id) - 1] = FDataStream->pos() - FDataOrigin;
}

void TRvRenderPDF::WriteObj(TRPPDFObject& object) {
  // A number already present is kept, which lets font parts be numbered early and written late.
  // When buffering, SetIDs has numbered everything beforehand.
  if (Streaming() && object.ID == 0) object.ID = ++FCurrentID;
  // The offset is the device's current position, so this must come directly before the object's
  // first byte.
  RegisterObject(object.ID);
  StreamSwitch to(*this, FDataStream);
  object.Write();
}

void TRvRenderPDF::WriteHeader() {
  WriteBytes(QByteArray("%PDF-1.3\r\n%\xE2\xE3\xCF\xD3\r\n\r\n"));
}

void TRvRenderPDF::SetIDs() {
  // All numbers are fixed before anything is written, so objects can refer to later ones. Outlines
  // must stay second, as the catalog names object 2. Each object numbered here must also be
  // written by GenerateBook, or its offset stays unset. One page without links and one font
  // without parts give: catalog 1, outlines 2, page tree 3, page 4, content 5, procedure set 6,
  // font 7.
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
    // Streamed links take their numbers as they are written, so they go first and have them by the
    // time the page is written. In both modes the content gets the number after its page's.
    for (const auto& link : page.Links) WriteObj(*link);
    // PatchPlaceholders finds the page's blanks from this position, so it is taken right before
    // the page is written.
    page.FileOffset = FDataStream->pos();
  }
  WriteObj(page);
  WriteObj(page.PageContent);
  // The content now lives in the document; the buffer keeps its room for the next page.
  page.PageContent.PageStream.resize(0);
  if (!Streaming())
    for (const auto& link : page.Links) WriteObj(*link);
}

void TRvRenderPDF::WriteFont(TRPPDFFont& font) {
  if (Streaming()) {
    // The font's objects take their numbers together; a part that lists the text shown
    // waits for the document's end (WriteShownTextParts).
    font.ID = ++FCurrentID;
    // With the font as 8 and three parts, the parts become 9, 10 and 11 before the font itself is
    // written.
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

void TRvRenderPDF::GenerateBook(QIODevice& out) {
  // Offsets count from where the document starts on the device.
  FDataStream = &out;
  // The device may already hold other data: a document starting at position 500 records an object
  // at 519 as offset 19.
  FDataOrigin = out.pos();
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
    // The info object takes the next free number and must be the last one, because WriteTrailer
    // uses the object count as its number. The list does not grow until RegisterObject below, so
    // both places compute the same number.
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
  XRefPos = FDataStream->pos() - FDataOrigin;
  QByteArray text = "xref\r\n0 " + QByteArray::number(qsizetype(FXRefList.size()) + 1) +
                    "\r\n0000000000 65535 f\r\n";
  // Each entry is exactly 20 bytes with its line end: offset 1234 becomes "0000001234 00000 n".
  // The list must be complete by now, including the parts written late.
  for (const qint64 offset : FXRefList)
    text += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n\r\n";
  text += "\r\n";
  WriteBytes(text);
}

void TRvRenderPDF::WriteTrailer() {
  const int count = int(FXRefList.size());
  // With 12 objects, /Size is 13, counting the free entry 0, and /Info is 12. XRefPos must already
  // have been set by WriteXRef.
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
  // The page tree must have been written before this, as that is what gives it its number. Digits
  // replace blanks one for one, so no recorded offset moves.
  const QByteArray number = QByteArray::number(FPagesObject->ID);
  auto patch = [&](qint64 at) {
    if (!FDataStream->seek(at)) throw EInOutError(QStringLiteral("Cannot write the PDF file."));
    WriteBytes(number);
  };
  patch(CatalogPlaceholder);
  // Page object 12 at offset 5000 is patched at 5000 + 33 + 2 = 5035. The 33 depends on the text
  // the page object writes ahead of its blanks, so the two must change together.
  for (const auto& page : FPageList)
    patch(page->FileOffset + 33 + QByteArray::number(page->ID).size());
  if (!FDataStream->seek(end)) throw EInOutError(QStringLiteral("Cannot write the PDF file."));
}

// ---- Document callbacks ----

void TRvRenderPDF::BeginDocument() {
  FFontChanged = true;
  CreatePDFObjects();
  if (!Streaming()) return;
  // Streaming needs a device that can seek and on which the document starts at position 0, since
  // the patches use absolute positions.
  FDataStream = OutputStream() ? OutputStream() : &OpenOwnFile();
  WriteHeader();
  // This order gives the catalog number 1 and outlines number 2, and puts the catalog's blanks
  // where CatalogPlaceholder expects them.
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
  // The size must be set before any drawing, because YToPoints measures from the page's bottom
  // edge: y = 1 on an 11 inch page lies 10 inches up.
  FCurrentPageObject->PageWidth = PaperWidth;
  FCurrentPageObject->PageHeight = PaperHeight;
  FCurrentPageObject->Line("2 J");
}

void TRvRenderPDF::EndPage() {
  if (!FCurrentPageObject) return;
  if (!Streaming()) {
    // The page waits for the document's end in the scratch file: memory touched for the
    // first time costs more than writing the bytes out and reading them back.
    SetPageAside(FCurrentPageObject->PageContent);
    return;
  }
  // Images go before the page so that they have numbers when it is written.
  for (const auto& image : FXObjectList) WriteObj(*image);
  WritePageObjects(*FCurrentPageObject);
  // Images are forgotten together with their names, so a picture used again on a later page is
  // added and written anew.
  FXObjectList.clear();
  FImageNames.clear();
  // Keep only what the page tree and the patches need.
  FCurrentPageObject->Links.clear();
}

void TRvRenderPDF::EndDocument() {
  // The guard frees the objects on every way out, exceptions included. CommitOwnFile therefore has
  // to run inside this method, while FOwnFile still exists.
  struct Cleanup {
    TRvRenderPDF& W;
    ~Cleanup() { W.FreePDFObjects(); }
  } cleanup{*this};
  if (!FCatalogObject) return;
  if (Streaming()) {
    // Any page could still add characters to a font, so these parts wait until now. They must
    // precede WriteXRef, which needs their offsets.
    WriteShownTextParts();
    WriteObj(*FPagesObject);
    PatchPlaceholders();
    WriteDocInfo();
    WriteXRef();
    WriteTrailer();
    CommitOwnFile();
    return;
  }
  QIODevice* out = OutputStream() ? OutputStream() : &OpenOwnFile();
  // The pages' operators come back from the scratch file; everything goes straight to the device.
  GenerateBook(*out);
  // A file device may hold written bytes in its buffer, so a full disk may show only when it is
  // flushed.
  if (auto* f = qobject_cast<QFileDevice*>(out); f && !f->flush())
    throw EInOutError(QStringLiteral("Cannot write the PDF file: %1").arg(f->errorString()));
  CommitOwnFile();
}

QIODevice& TRvRenderPDF::OpenOwnFile() {
  auto file = std::make_unique<ReplacingFile>();
  if (FileStatus status = file->Open(OutputFileName, ReportDataFile()); !status)
    throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(OutputFileName, status.Reason));
  // Ownership passes only after a successful open; after a failed one FOwnFile stays as it was.
  FOwnFile = std::move(file);
  return *FOwnFile;
}

void TRvRenderPDF::CommitOwnFile() {
  // Nothing to commit when the document went to the caller's stream.
  if (!FOwnFile) return;
  if (FileStatus status = FOwnFile->Commit(); !status)
    throw EInOutError(QStringLiteral("Cannot write the PDF file: %1").arg(status.Reason));
}

} // namespace qx
