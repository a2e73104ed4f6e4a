/*
 * Turns report playback into HTML pages made of absolutely placed DIV elements. BeginPage opens a
 * page file unless an output stream is already set, then writes the template's opening and the
 * navigation script; EndPage writes the closing part and commits the file. In between, text,
 * boxes, lines and pictures all end in WriteDiv, which also tracks the lowest point reached so
 * that the closing part can be placed below it. Fonts, pen, brush and links come from the
 * converter, which must be present while items are drawn. Colours become small GIF files and
 * pictures become JPEG files that the pages refer to.
 */
#include "report/export/RpRenderHTML.h"

#include "report/engine/composer/RpDefine.h"
#include "report/engine/composer/Units.h"
#include "report/engine/renderers/ReportDataFile.h"
#include "report/export/JpegWriter.h"

#include "platform/sys/Exception.h"
#include "platform/sys/Formats.h"
#include "platform/sys/Rounding.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qx {

namespace {

constexpr int GraphicPixelsPerInch = 300;  // pictures are rasterised at print resolution

const QString Q = QStringLiteral("\"");
const QString CrLf = QStringLiteral("\r\n");
constexpr int DefaultJpegQuality = 90;

// Each entry gets a line end, the last one included, so blocks can be joined or followed by other
// text directly.
QString Lines(std::initializer_list<QString> lines) {
  QString text;
  for (const QString& line : lines) text += line + CrLf;
  return text;
}

[[noreturn]] void RaiseWriteError(const QString& fileName, const QString& reason) {
  throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason));
}

// One status is carried through opening, writing and committing. A short write counts as a failure
// and skips Commit, and a failure at any stage ends in an exception naming the file.
void WriteFile(const QString& fileName, const QByteArray& bytes) {
  ReplacingFile file;
  FileStatus status = file.Open(fileName, ReportDataFile());
  if (status && file.write(bytes) != bytes.size()) status = {FileResult::Failed, file.errorString()};
  if (status) status = file.Commit();
  if (!status) RaiseWriteError(fileName, status.Reason);
}

// The shortest text of a size the snapshot stores in single precision, always with ".".
QString PointSizeText(double size) {
  char buffer[32];
  // The cast to float matters: 8.1 held in single precision and widened to double would print as
  // 8.100000381469727, while the float prints as 8.1.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, float(size));
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

TRvRenderHTML::TRvRenderHTML(TComponent* owner) : TRPRenderStream(owner) {
  SetDefaultTemplate();
  SetDisplayName(QStringLiteral("Web Page (HTML)"));
  // This list also supplies the default extension: SplitOutputName takes the first entry, .html,
  // when the output name has none.
  FileExtension = QStringLiteral("*.html;*.htm");
}

TRvRenderHTML::~TRvRenderHTML() { CloseStreams(); }

void TRvRenderHTML::SetDefaultTemplate() {
  // An empty head steers BeginPage to the branch that starts with FTemplatePre.
  FTemplateHead.clear();
  FTemplatePre = Lines({"<HTML><HEAD>", "<STYLE TYPE=" + Q + "text/css" + Q + ">", "<!--", "DIV {position:absolute}",
                        "-->", "</STYLE>", "</HEAD>", "<BODY>"});
  // The tags stay unexpanded here and are filled in for each page by ExpandTags, since the height
  // reached differs from page to page.
  FTemplatePost = Lines({"<DIV style=" + Q + "COLOR: #000000; FONT: 10pt 'Arial'; LEFT: 0px; TOP: {%MaxY%}px" + Q + ">",
                         "<HR><P ALIGN=CENTER>", "<A HREF=" + Q + "{%PrevPageURL%}" + Q + ">Previous Page</A>",
                         " --------- ", "<A HREF=" + Q + "{%NextPageURL%}" + Q + ">Next Page</A>",
                         "</P></DIV></BODY></HTML>"});
  FOffsetX = FOffsetY = 0;
}

// Puts the tag back between the parts, because SetTemplate cuts it out and stores only the text
// around it.
QString TRvRenderHTML::Template() const {
  return FTemplateHead + FTemplatePre + QStringLiteral("{%Report%}") + FTemplatePost;
}

// Splits a template into the text before </HEAD, the text from there to the report tag, and the
// text after it. Both tags are looked for before a member is changed, so a template lacking either
// one raises an exception and leaves the previous template in place.
void TRvRenderHTML::SetTemplate(const QString& text) {
  if (text.isEmpty()) {
    SetDefaultTemplate();
    return;
  }
  const qsizetype tag = text.toUpper().indexOf(QStringLiteral("{%REPORT%}"));
  if (tag < 0) throw EReportPrinter(QStringLiteral("{%Report%} tag not found."));
  QString pre = text.left(tag);
  // The report tag is 10 characters long, and the text after it starts right behind.
  const QString post = text.mid(tag + 10);
  const qsizetype head = pre.indexOf(QStringLiteral("</HEAD"), 0, Qt::CaseInsensitive);
  if (head < 0) throw EReportPrinter(QStringLiteral("</HEAD> tag not found."));
  // Cutting in front of </HEAD lets BeginPage put the navigation script inside the head of the
  // page.
  FTemplateHead = pre.left(head);
  FTemplatePre = pre.mid(head);
  FTemplatePost = post;
  const qsizetype duzo = text.indexOf(QStringLiteral("<DUZO "));
  if (duzo >= 0) {
    // Skips the 6 characters of the opening tag. From <DUZO OffsetX=10 OffsetY=20> the pairs text
    // is "OffsetX=10 OffsetY=20", giving offsets of 10 and 20 pixels.
    const qsizetype start = duzo + 6;
    const QString pairs = text.mid(start, text.indexOf(QLatin1Char('>'), start) - start);
    auto value = [&](const QString& name) {
      // The name must stand at the start or after a blank or comma, so the end of a longer name
      // does not match. The value runs to the next blank or comma.
      const QRegularExpression re(QStringLiteral("(?:^|[ ,])%1=([^ ,]*)").arg(name),
                                  QRegularExpression::CaseInsensitiveOption);
      return StrToInt(re.match(pairs).captured(1));
    };
    FOffsetX = value(QStringLiteral("OffsetX"));
    FOffsetY = value(QStringLiteral("OffsetY"));
  }
}

// Halves go to the even neighbour: 2.5 pixels become 2 and 3.5 become 4.
int TRvRenderHTML::HtmlPixels(double inches) { return RoundHalfEven(InchesToPixels(inches, ScreenPixelsPerInch)); }

// Returns six hexadecimal digits without "#", as the same text also names the colour's GIF file.
// Each part is padded to two digits, so pure red is FF0000.
QString TRvRenderHTML::HtmlColor(TColor color) {
  const std::int32_t rgb = ColorToRGB(color);
  return QStringLiteral("%1%2%3")
      .arg(GetRValue(rgb), 2, 16, QLatin1Char('0'))
      .arg(GetGValue(rgb), 2, 16, QLatin1Char('0'))
      .arg(GetBValue(rgb), 2, 16, QLatin1Char('0'))
      .toUpper();
}

// Places the three colour bytes between fixed parts, for 78 bytes in all: 13, 3, 45 and 17. The
// lengths are given explicitly because the literals contain zero bytes, at which a plain C string
// would end.
QByteArray TRvRenderHTML::CreateColorGif(TColor color) {
  const std::int32_t rgb = ColorToRGB(color);
  QByteArray gif("\x47\x49\x46\x38\x39\x61\x02\x00\x02\x00\xB3\x00\x00", 13);
  gif.append(char(GetRValue(rgb))).append(char(GetGValue(rgb))).append(char(GetBValue(rgb)));
  gif.append(QByteArray(45, '\0'));
  gif.append(QByteArray("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x04\x03\x10\x48\x10\x00\x3B", 17));
  return gif;
}

// ---- Files ----

void TRvRenderHTML::SplitOutputName(QString& base, QString& extension) const {
  // Splits the output name so that a page number can go between the parts: "out.html" becomes
  // "out" and ".html", and page 2 is then written to "out2.html".
  QString name = OutputFileName;
  const qsizetype semicolon = name.indexOf(QLatin1Char(';'));
  if (semicolon >= 0) name.truncate(semicolon);
  const QString suffix = QFileInfo(name).suffix();
  if (!suffix.isEmpty()) {
    extension = QLatin1Char('.') + suffix;
  } else {
    // From "*.html;*.htm" this takes ".html;*.htm", and the cut at the semicolon leaves ".html".
    extension = FileExtension.mid(FileExtension.indexOf(QLatin1Char('.')));
    const qsizetype cut = extension.indexOf(QLatin1Char(';'));
    if (cut >= 0) extension.truncate(cut);
    // A name such as "report." has an empty suffix, and its dot would otherwise end up in front of
    // the page number.
    if (name.endsWith(QLatin1Char('.'))) name.chop(1);
  }
  base = suffix.isEmpty() ? name : name.left(name.size() - extension.size());
}

void TRvRenderHTML::PrintRender(QIODevice* stream, const QString& outputFileName) {
  // One playback writes every page to its own file: each page begins a file and ends it.
  OutputFileName = outputFileName;
  // With no stream set, BeginPage opens a file of its own for each page.
  SetOutputStream(nullptr);
  try {
    Render(stream);
  } catch (...) {
    // A failed playback may stop in the middle of a page, so the open page file is let go before
    // the error is passed on.
    CloseStreams();
    throw;
  }
  CloseStreams();
}

void TRvRenderHTML::CloseStreams() {
  // The stream is detached before its file is destroyed, so the base class is not left with a
  // dangling pointer. A stream set by a caller is not touched, because FPageFile is then empty.
  if (FPageFile) SetOutputStream(nullptr);
  FPageFile.reset();
}

// Counts up from 0000 and passes over names already in the folder. The number grows beyond four
// digits after 9999. The file is not created here; the caller has to write it.
QString TRvRenderHTML::NewCacheFileName(const QString& extension) {
  const QString folder = CacheDir.isEmpty() ? QDir::currentPath() : CacheDir;
  for (;;) {
    const QString name = QStringLiteral("%1.%2").arg(FLastFileNameIndex++, 4, 10, QLatin1Char('0')).arg(extension);
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo::exists(path)) return path;
  }
}

// In server mode the browser gets a path below /Cache/; otherwise it gets the path in the cache
// folder, with forward slashes as a URL needs.
QString TRvRenderHTML::ImageSource(const QString& fileName) const {
  const QString name = QFileInfo(fileName).fileName();
  if (ServerMode) return QStringLiteral("/Cache/") + name;
  QString folder = CacheDir.isEmpty() ? QDir::currentPath() : CacheDir;
  if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
  return QString(folder + name).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// ---- Pages ----

QString TRvRenderHTML::ExpandTags(const QString& text) const {
  // Without a converter the page counts as page 1 of 1.
  const int pageNo = Converter() ? Converter()->PageNo() : 1;
  const int pageCount = Converter() ? Converter()->PageCount() : 1;
  QString result = text;
  const std::pair<const char*, QString> tags[] = {
      {"{%PageNo%}", QString::number(pageNo)},
      {"{%TotalPages%}", QString::number(pageCount)},
      {"{%MaxY%}", QString::number(HtmlPixels(ffMaxY + 1) + FOffsetY)},
      {"{%PrevPageURL%}", QStringLiteral("javascript:PrevPage();")},
      {"{%NextPageURL%}", QStringLiteral("javascript:NextPage();")},
      {"{%FirstPageURL%}", QStringLiteral("javascript:GotoPage(1);")},
      {"{%LastPageURL%}", QStringLiteral("javascript:GotoPage(%1);").arg(pageCount)}};
  // Tags match in any letter case, and each occurrence is replaced.
  for (const auto& [tag, value] : tags) result.replace(QLatin1String(tag), value, Qt::CaseInsensitive);
  return result;
}

// Writes the script behind the links that ExpandTags produces. Its text does not go through
// ExpandTags, because {%PAGENO%} must reach the browser intact for GotoPage to replace it with the
// wanted number.
void TRvRenderHTML::WritePageScript() {
  const int pageNo = Converter() ? Converter()->PageNo() : 1;
  const int pageCount = Converter() ? Converter()->PageCount() : 1;
  QString url = PageURL;
  // A backslash inside a JavaScript string starts an escape sequence, so a Windows path would be
  // garbled.
  if (!ServerMode) url.replace(QLatin1Char('\\'), QLatin1Char('/'));
  WriteText(Lines({"<SCRIPT Language=Javascript>", "var GPageURL = " + Q + url + Q + ";",
                   QStringLiteral("var GPageNo = %1;").arg(pageNo), QStringLiteral("var GPageCount = %1;").arg(pageCount),
                   "", "function GotoPage(APageNo) {", "  location.href = GPageURL.replace(/{%PAGENO%}/, APageNo);",
                   "}", "", "function NextPage() {", "  if (GPageNo < GPageCount)", "    {GotoPage(GPageNo + 1);}",
                   "  else", "    {window.alert(" + Q + "This is the last page." + Q + ")}", "}", "",
                   "function PrevPage() {", "  if (GPageNo > 1)", "    {GotoPage(GPageNo - 1);}", "  else",
                   "    {window.alert(" + Q + "This is the first page." + Q + ")}", "}", "", "</SCRIPT>"}));
}

void TRvRenderHTML::BeginDocument() {
  // Numbering restarts with each document, but NewCacheFileName still skips files left by an
  // earlier one.
  FLastFileNameIndex = 0;
  FGifsWritten.clear();
}

void TRvRenderHTML::EndDocument() { FGifsWritten.clear(); }

void TRvRenderHTML::BeginPage() {
  ffMaxY = 0;
  QString base, extension;
  SplitOutputName(base, extension);
  // PrintColorBox writes its GIF files to this folder, so a page must have begun before a box is
  // drawn.
  FPageFolder = QFileInfo(base).absolutePath();
  // Only the file name is kept, so the links between pages are relative and the set of pages can
  // be moved together. The capitals matter: the script's pattern is case-sensitive.
  if (!ServerMode) PageURL = QFileInfo(base + QStringLiteral("{%PAGENO%}") + extension).fileName();
  // A stream that is already set receives the page as it is. EndPage clears the stream after a
  // file of its own, so the next page comes through here again.
  if (!OutputStream()) {
    const int pageNo = Converter() ? Converter()->PageNo() : 1;
    const QString name = base + QString::number(pageNo) + extension;
    auto file = std::make_unique<ReplacingFile>();
    if (FileStatus status = file->Open(name, ReportDataFile()); !status)
      throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(name, status.Reason));
    // Taken over only once it has been opened, so a failed opening leaves no page file behind in
    // the member.
    FPageFile = std::move(file);
    SetOutputStream(FPageFile.get());
  }
  if (FTemplateHead.isEmpty()) {
    WriteText(ExpandTags(FTemplatePre));
    WritePageScript();
    WriteLine(QStringLiteral("</HEAD>"));
    WriteLine(QStringLiteral("<BODY>"));
  } else {
    WriteLine(ExpandTags(FTemplateHead));
    WritePageScript();
    WriteText(ExpandTags(FTemplatePre));
  }
}

void TRvRenderHTML::EndPage() {
  WriteText(ExpandTags(FTemplatePost));
  if (!FPageFile) return;
  const FileStatus saved = FPageFile->Commit();
  // Name and status are copied out first, because CloseStreams destroys the file object. The error
  // is raised last, with the stream already detached.
  const QString name = FPageFile->Target();
  CloseStreams();
  if (!saved) RaiseWriteError(name, saved.Reason);
}

// ---- Items ----

QString TRvRenderHTML::HtmlFontStyle() const {
  // Gives, for a bold 10 point Arial, "font:normal bold 10pt 'Arial'". The colour is left out for
  // clNone, so the page's own text colour applies.
  const TSaveFont& f = Converter()->FontData();
  QString style = QStringLiteral("font:") + (f.Italic ? "italic " : "normal ") + (f.Bold ? "bold " : "normal ") +
                  PointSizeText(f.Size) + QStringLiteral("pt '") + f.Name +
                  QLatin1Char('\'');
  if (f.Underline) style += QStringLiteral(";text-decoration:underline");
  if (f.Color != clNone) style += QStringLiteral(";color:#") + HtmlColor(f.Color);
  return style;
}

void TRvRenderHTML::WriteDiv(const QString& html, double x, double y, double width, double height, Align align) {
  // The lowest edge on the page is kept for the {%MaxY%} tag. Text arrives with height 0, so it
  // counts only with its top.
  ffMaxY = std::max(y + height, ffMaxY);
  QString size;
  // A size of zero is left out of the style, and the browser then fits the element to its content.
  if (width > 0) size += QStringLiteral("width:%1;").arg(HtmlPixels(width));
  if (height > 0) size += QStringLiteral("height:%1;").arg(HtmlPixels(height));
  QString line = QStringLiteral("<DIV STYLE=") + Q;
  // Raises a link above elements written later, which would otherwise cover it and catch the
  // click. Report text cannot trigger this by itself, as HtmlText has escaped its "<".
  if (html.contains(QStringLiteral("<a href"))) line += QStringLiteral("z-index:1;");
  line += align == Align::Center  ? QStringLiteral("text-align:center;left:")
          : align == Align::Right ? QStringLiteral("text-align:right;left:")
                                  : QStringLiteral("left:");
  line += QStringLiteral("%1;top:%2;").arg(HtmlPixels(x) + FOffsetX).arg(HtmlPixels(y) + FOffsetY);
  line += size + HtmlFontStyle() + Q + QLatin1Char('>') + html + QStringLiteral("</DIV>");
  WriteLine(line);
}

QString TRvRenderHTML::WithLink(const QString& html) const {
  const QString link = Converter() ? Converter()->Hyperlink() : QString();
  if (link.isEmpty()) return html;
  QString href = link;
  // The ampersand goes first, or the one in &quot; would be escaped again. The quote must be
  // escaped because it would end the attribute.
  href.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('"'), QStringLiteral("&quot;"));
  return QStringLiteral("<a href=") + Q + href + Q + QLatin1Char('>') + html + QStringLiteral("</a>");
}

QString TRvRenderHTML::HtmlText(const QString& text) const {
  // Markup characters are escaped first, so report text never becomes markup.
  QString html = text;
  // Replacing "&" first keeps the entities written by the next two steps intact; in the other
  // order "<" would end up as "&amp;lt;".
  html.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
      .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
      .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
  if (!UseBreakingSpaces) {
    html.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
  } else if (text.size() > 2 && text.startsWith(QStringLiteral("  "))) {
    qsizetype lead = 0;
    while (lead < html.size() && html[lead] == QLatin1Char(' ')) ++lead;
    QString spaces;
    for (qsizetype i = 0; i < lead; ++i) spaces += QStringLiteral("&nbsp;");
    html = spaces + html.mid(lead);
  }
  return WithLink(html);
}

double TRvRenderHTML::TextWidth(const QString& text) const { return Converter()->RPTFTextWidth(text); }

void TRvRenderHTML::LeftText(const QString& text, double x, double y) {
  // The DIV is placed by its top edge, hence the font height is taken off y. The width allows one
  // inch per character, far more than usual text needs, so the browser does not wrap it.
  WriteDiv(HtmlText(text), x, y - Converter()->FontData().Height, double(text.size()), 0, Align::Left);
}

void TRvRenderHTML::CenterText(const QString& text, double x, double y) {
  // A box from 0 to twice x has its middle at x: for x = 3 it is 6 inches wide.
  WriteDiv(HtmlText(text), 0, y - Converter()->FontData().Height - PixelsToInches(1, ScreenPixelsPerInch), 2 * x, 0, Align::Center);
}

void TRvRenderHTML::RightText(const QString& text, double x, double y) {
  // The box runs from the left edge to x, so right alignment makes the text end exactly there.
  WriteDiv(HtmlText(text), 0, y - Converter()->FontData().Height, x, 0, Align::Right);
}

// Justifies a line to the given width by placing the words one at a time, each with its share of
// the spare room in the blanks before it.
void TRvRenderHTML::PrintSpaces(const QString& value, double x, double y, double width) {
  QString text = value;
  qsizetype lead = 0;
  while (lead < text.size() && text[lead] == QLatin1Char(' ')) ++lead;
  int gaps = int(lead) + InnerSpaceCount(text);
  if (gaps == 0) {
    text = LetterSpaced(text, gaps);
  }
  // The width of one widened blank. With a width of 5, text measuring 4.4, three gaps and a blank
  // of 0.1, it is 0.1 + 0.6 / 3 = 0.3. The lower bound of 1 prevents a division by zero.
  const double extra = TextWidth(QStringLiteral(" ")) + (width - TextWidth(text)) / std::max(gaps, 1);
  const QString first = ExtractWord(text);
  LeftText(first, x, y);
  AdvancePos(x, y, TextWidth(first));
  while (!text.isEmpty()) {
    const QString spaces = ExtractSpaces(text);
    const QString word = ExtractWord(text);
    // The blanks stay blanks here: HtmlText writes each as a non-breaking space.
    PrintJustifiedWord(x, y, spaces + word, TextWidth(word) + spaces.size() * extra);
  }
}

// Moves the position by the full width and prints the text so that it ends there, which leaves the
// extra room in front of it. With a width of 1.2 and text of 1.0, the gap is 0.2. The caller's x
// and y stay advanced for the next word.
void TRvRenderHTML::PrintJustifiedWord(double& x, double& y, const QString& text, double width) {
  const double own = TextWidth(text);
  AdvancePos(x, y, width - own);
  AdvancePos(x, y, own);
  RightText(text, x, y);
}

void TRvRenderHTML::PrintColorBox(double x, double y, double width, double height, TColor color) {
  const QString name = HtmlColor(color) + QStringLiteral(".gif");
  QString source = name;
  if (ServerMode) {
    // In server mode no file is written; the server has to answer the /Color/ address itself.
    source = QStringLiteral("/Color/") + name;
  } else if (FGifsWritten.insert(color).second) {
    // Written beside the page files, where the bare source of the image resolves.
    WriteFile(QDir(FPageFolder).filePath(name), CreateColorGif(color));
  }
  WriteDiv(QStringLiteral("<IMG SRC=") + Q + source + Q +
               QStringLiteral(" WIDTH=%1 HEIGHT=%2>").arg(std::max(HtmlPixels(width), 1)).arg(std::max(HtmlPixels(height), 1)),
           x, y, width, height, Align::Left);
}

void TRvRenderHTML::Rectangle(double x1, double y1, double x2, double y2) {
  const float left = float(std::min(x1, x2)), top = float(std::min(y1, y2));
  const float w = float(std::abs(x2 - x1)), h = float(std::abs(y2 - y1));
  const TColor pen = Converter()->Pen().Color();
  constexpr double edge = PixelsToInches(1, ScreenPixelsPerInch);
  // The fill comes first, since later elements lie on top and the edges must stay visible. The
  // edges are one pixel thick whatever the pen width.
  PrintColorBox(left, top, w, h, Converter()->Brush().Color());
  PrintColorBox(left, top, edge, h, pen);
  PrintColorBox(left, top + h, w, edge, pen);
  PrintColorBox(left + w, top, edge, h, pen);
  PrintColorBox(left, top, w, edge, pen);
}

void TRvRenderHTML::FillRect(const TRect& rect) {
  // The rectangle is in points, while the drawing methods work in inches.
  Rectangle(PointsToInches(rect.Left), PointsToInches(rect.Top), PointsToInches(rect.Right), PointsToInches(rect.Bottom));
}

// Writes nothing; the position is only kept as the start of the next LineTo.
void TRvRenderHTML::MoveTo(double x, double y) {
  CurrX = x;
  CurrY = y;
}

void TRvRenderHTML::LineTo(double x, double y) {
  // Only horizontal and vertical lines can be drawn as boxes.
  const TColor pen = Converter()->Pen().Color();
  // The comparison is exact, so a line that is off by a fraction counts as slanted and is not
  // drawn, though the position still moves. A line of no length comes through here as a single
  // pixel.
  if (y == CurrY)
    PrintColorBox(std::min(x, CurrX), y, std::abs(x - CurrX), 0, pen);
  else if (x == CurrX)
    PrintColorBox(x, std::min(y, CurrY), 0, std::abs(y - CurrY), pen);
  CurrX = x;
  CurrY = y;
}

void TRvRenderHTML::PlaceImage(const QImage& image, double x, double y, double width, double height) {
  if (image.isNull()) return;
  // Each picture gets a file of its own, even when the same image is placed twice. The file is
  // written before the element, so a failed write leaves no reference to it.
  const QString file = NewCacheFileName(QStringLiteral("jpg"));
  WriteFile(file, EncodeJpeg(image, DefaultJpegQuality));
  const QString item = QStringLiteral("<IMG Src=") + Q + ImageSource(file) + Q +
                       QStringLiteral(" width=%1 height=%2>").arg(HtmlPixels(width)).arg(HtmlPixels(height));
  WriteDiv(WithLink(item), x, y, width, height, Align::Left);
}

void TRvRenderHTML::PrintBitmapRect(double x1, double y1, double x2, double y2, const TBitmap& bitmap) {
  PlaceImage(bitmap.Image(), x1, y1, x2 - x1, y2 - y1);
}

void TRvRenderHTML::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  // Pixels for the stored picture, not for the page: a rectangle 72 points wide is one inch and
  // gives 300 pixels, which the browser shrinks to one inch at screen resolution.
  const int width = RoundHalfEven(InchesToPixels(PointsToInches(rect.Width()), GraphicPixelsPerInch));
  const int height = RoundHalfEven(InchesToPixels(PointsToInches(rect.Height()), GraphicPixelsPerInch));
  PlaceImage(RasteriseGraphic(graphic, width, height), PointsToInches(rect.Left), PointsToInches(rect.Top),
             PointsToInches(rect.Width()), PointsToInches(rect.Height()));
}

} // namespace qx
