// The PDF writer's drawing, text and picture callbacks, and the objects they make: images,
// hatch patterns and link annotations.

#include "report/export/RpRenderPDF.h"

#include "report/export/JpegWriter.h"
#include "report/engine/composer/Units.h"

#include "platform/sys/Rounding.h"


namespace qx {

using detail::PdfEscape;

// ---- Resources of a page ----

void TRvRenderPDF::WritePageResources() {
  // A page's content refers to fonts, patterns and images by short names, and a reader resolves
  // those names through this dictionary. The names written here must therefore be the very ones
  // the drawing calls used, and the IDs must be assigned by now. A kind with no entries leaves out
  // its section.
  if (!FFontList.empty()) {
    WriteLine(QStringLiteral("/Font <<"));
    for (const auto& font : FFontList) WriteLineFmt("/%s %d 0 R ", qPrintable(font->ObjectName()), font->ID);
    WriteLine(QStringLiteral(">>"));
  }
  if (!FPatternList.empty()) {
    WriteLine(QStringLiteral("/Pattern <<"));
    for (const auto& p : FPatternList) WriteLineFmt("/%s %d 0 R ", qPrintable(p->ObjectName()), p->ID);
    WriteLine(QStringLiteral(">>"));
  }
  if (!FXObjectList.empty()) {
    WriteLine(QStringLiteral("/XObject <<"));
    for (const auto& image : FXObjectList)
      WriteLineFmt("/%s %d 0 R", qPrintable(image->ObjectName()), image->ID);
    WriteLine(QStringLiteral(">>"));
  }
}

// ---- Patterns ----

TRPPDFPattern::TRPPDFPattern(TRvRenderPDF& owner, const QString& objectName)
    : TRPPDFObject(owner), FObjectName(objectName), FPatternResource(owner) {}

// Builds the content of one 8 by 8 tile as PDF path operators. Solid and clear brushes fall to the
// default case, which leaves the stream empty.
void TRPPDFPattern::SetPattern(TBrushStyle style, TColor fillColor) {
  static const QStringList horizontal{"0 4 m", "8 4 l"};
  static const QStringList vertical{"4 0 m", "4 8 l"};
  // The middle line crosses the tile from corner to corner. The other two only touch the remaining
  // corners from outside, so that after clipping they supply the part of the stroke's thickness
  // that the neighbouring tiles' lines spill over the edge. Without them the hatch would show
  // nicks where tiles meet.
  static const QStringList forward{"0 0 m", "8 -8 l", "0 8 m", "8 0 l", "8 8 m", "16 0 l"};
  static const QStringList backward{"0 0 m", "8 8 l", "0 -8 m", "8 0 l", "0 8 m", "8 16 l"};
  QStringList hatch;
  switch (style) {
  case TBrushStyle::bsHorizontal: hatch = horizontal; break;
  case TBrushStyle::bsVertical: hatch = vertical; break;
  case TBrushStyle::bsFDiagonal: hatch = forward; break;
  case TBrushStyle::bsBDiagonal: hatch = backward; break;
  // Crossed styles simply join two lists: every line begins with its own "m", so the single S at
  // the end strokes them all as separate subpaths.
  case TBrushStyle::bsCross: hatch = horizontal + vertical; break;
  case TBrushStyle::bsDiagCross: hatch = forward + backward; break;
  default: FPatternStream.clear(); return;
  }
  QByteArray color;
  TPdfBytes(color).Color(fillColor);
  // The state is saved with q and restored by the closing Q, and drawing is clipped to the tile.
  // The colour goes to RG, the stroking colour, because hatch lines are stroked and not filled.
  QStringList lines{QStringLiteral("q"), QString::fromLatin1(color) + QStringLiteral(" RG"), QStringLiteral("1 i"),
                    QStringLiteral("0 0 8 8 re"), QStringLiteral("W n"),
                    QStringLiteral("1 J 0 j 0.5 w 10 M []0 d")};
  lines += hatch;
  lines << QStringLiteral("S Q");
  FPatternStream = lines.join(QStringLiteral("\r\n"));
}

// PaintType 1 means that the tile carries its own colour, which is why a style needs a separate
// pattern for each colour. The steps equal the box size, so tiles join without gaps or overlap.
void TRPPDFPattern::WriteObject() {
  auto& w = FRvRenderPDF;
  for (const char* line : {"<<", "/Type /Pattern", "/PatternType 1", "/PaintType 1", "/TilingType 1",
                           "/BBox [0 0 8 8]", "/XStep 8", "/YStep 8"})
    w.WriteLine(QString::fromLatin1(line));
  // The resource dictionary is always the object after the pattern.
  w.WriteLineFmt("/Resources %d 0 R", ID + 1);
  // The content is plain ASCII operators and numbers, so its count of characters is also its count
  // of bytes.
  w.WriteLineFmt("/Length %d", int(FPatternStream.size()));
  w.WriteLine(QStringLiteral(">>"));
  w.WriteLine(QStringLiteral("stream"));
  w.WriteLine(FPatternStream);
  w.WriteLine(QStringLiteral("endstream"));
}

// The hatch uses path operators alone and needs no fonts or images, but a tiling pattern must
// still have a resource dictionary, so an empty one is written.
void TRPPDFPatternResource::WriteObject() { FRvRenderPDF.WriteLine(QStringLiteral("<< >>")); }

// Returns the resource name of the pattern for the current brush, making the pattern at its first
// use. The table is indexed by the style's numeric value, so its order must follow the
// enumeration.
QString TRvRenderPDF::FindPattern() {
  static const char* const names[] = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                      "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
  const TBrushStyle style = BrushStyle();
  const TColor color = FCurrentPageObject->BrushColor;
  // The key joins the style name and the colour as eight hex digits: bsCross with colour 255 gives
  // "bsCross000000FF".
  const QString key = QString::fromLatin1(names[int(style)]) +
                      QStringLiteral("%1").arg(quint32(color < 0 ? 0 : color), 8, 16, QLatin1Char('0')).toUpper();
  if (const auto it = FPatternNames.find(key); it != FPatternNames.end()) return it->second->ObjectName();
  // The number comes from the list's size before the new pattern is added, so the first is P1 and
  // the second P2. Adding the pattern to the list earlier would shift the names.
  auto pattern = std::make_unique<TRPPDFPattern>(*this, QStringLiteral("P%1").arg(FPatternList.size() + 1));
  pattern->SetPattern(style, color);
  // The tile's content must be set before this call, since streaming writes the pattern at this
  // point.
  if (Streaming()) WritePattern(*pattern);
  // The map holds a plain pointer and the list owns the object. Moving the unique_ptr into the
  // list does not move the pattern itself, so the pointer stays good.
  FPatternNames[key] = pattern.get();
  FPatternList.push_back(std::move(pattern));
  return FPatternList.back()->ObjectName();
}

// ---- Links ----

TPDFLink::TPDFLink(TRvRenderPDF& owner, double pageHeight, double x1, double y1, double x2, double y2,
                   const QString& uri)
    : TRPPDFObject(owner), FPageHeight(pageHeight), FAX1(x1), FAY1(y1), FAX2(x2), FAY2(y2), FURI(uri) {}

// Link corners are in inches from the top of the page, while PDF counts points from the bottom, so
// each y is subtracted from the page height. On a page 11 inches high, y values of 1 and 2 become
// 720 and 648.
void TPDFLink::WriteObject() {
  auto& w = FRvRenderPDF;
  QByteArray rect;
  TPdfBytes(rect)
      .T("/Rect [").N(InchesToPoints(FAX1)).N(InchesToPoints(FPageHeight - FAY1)).N(InchesToPoints(FAX2))
      .Fixed(InchesToPoints(FPageHeight - FAY2), 4).T("]");
  w.WriteLine(QStringLiteral("<<"));
  // The address sits in a parenthesised string, where a stray bracket or backslash would change
  // where the string ends; hence the escaping.
  w.WriteLine(QStringLiteral("/A << /S /URI /URI (") + PdfEscape(FURI) + QStringLiteral(") >>"));
  w.WriteLine(QStringLiteral("/Type /Annot"));
  w.WriteLine(QStringLiteral("/Subtype /Link"));
  w.WriteLine(QString::fromLatin1(rect));
  // The third number is the border's width: zero draws no frame around the link.
  w.WriteLine(QStringLiteral("/Border [16 16 0]"));
  w.WriteLine(QStringLiteral(">>"));
}

// ---- Images ----

TRPPDFXObject::TRPPDFXObject(TRvRenderPDF& owner, const QString& objectName, QByteArray jpeg, int width,
                             int height)
    : TRPPDFObject(owner), FObjectName(objectName), FJpeg(std::move(jpeg)), FWidth(width), FHeight(height) {}

void TRPPDFXObject::WriteObject() {
  auto& w = FRvRenderPDF;
  QString filter = QStringLiteral("[/DCTDecode ]");
  QByteArray bytes = FJpeg;
  // Filters are listed in the order a reader undoes them: first Flate, then the JPEG decoding. The
  // order must mirror the way the bytes were packed.
  if (w.Compressing()) {
    filter = QStringLiteral("[/FlateDecode /DCTDecode ]");
    bytes = w.Compress(FJpeg, filter);
  }
  w.WriteLine(QStringLiteral("<<"));
  w.WriteLine(QStringLiteral("/Type /XObject"));
  w.WriteLine(QStringLiteral("/Subtype /Image"));
  w.WriteLine(QStringLiteral("/Name /") + FObjectName);
  w.WriteLineFmt("/Width %d /Height %d ", FWidth, FHeight);
  w.WriteLine(QStringLiteral("/BitsPerComponent 8"));
  // The length is that of the bytes as stored, thus after any compression. DeviceRGB with 8 bits
  // per component requires the JPEG data to hold three colour channels.
  w.WriteLine(QStringLiteral("/ColorSpace /DeviceRGB /Length %1 /Filter %2").arg(bytes.size()).arg(filter));
  w.WriteLine(QStringLiteral(">>"));
  w.WriteLine(QStringLiteral("stream"));
  // Written raw, because the data is binary and must match the stated length byte for byte.
  w.WriteRaw(bytes);
  w.WriteLine(QString());
  w.WriteLine(QStringLiteral("endstream"));
}

// Returns the resource name under which a page can draw the picture. Pictures are recognised by
// their encoded bytes, so equal bytes share one object wherever they come from.
QString TRvRenderPDF::AddJPG(const QByteArray& jpeg, int width, int height) {
  // A picture drawn again (a repeated graphic) uses the image object already made for it.
  if (const auto it = FImageNames.find(jpeg); it != FImageNames.end()) return it->second;
  // Streaming numbers images from a counter of its own, and otherwise the number follows from the
  // list's size before the new image is added.
  const int number = Streaming() ? ++FXObjectCurrentID : int(FXObjectList.size()) + 1;
  const QString name = QStringLiteral("G%1").arg(number);
  FXObjectList.push_back(std::make_unique<TRPPDFXObject>(*this, name, jpeg, width, height));
  FImageNames[jpeg] = name;
  FHadImages = true;
  return name;
}

// The common end of all the picture callbacks. A null image, or a call with no current page, draws
// nothing. The picture is encoded before AddJPG can look it up, so a repeat costs another encoding
// but no second object. Position and size go to the page alone, which lets one image object appear
// at several sizes.
void TRvRenderPDF::PlaceImage(const QImage& image, double x1, double y1, double x2, double y2) {
  if (image.isNull() || !FCurrentPageObject) return;
  const QString name = AddJPG(EncodeJpeg(image, ImageQuality), image.width(), image.height());
  FCurrentPageObject->PrintJPG(x1, y1, x2, y2, name);
}


void TRvRenderPDF::PrintBitmapRect(double x1, double y1, double x2, double y2, const TBitmap& bitmap) {
  PlaceImage(bitmap.Image(), x1, y1, x2, y2);
}

// One bitmap pixel counts as one point before scaling: a bitmap 72 pixels wide with scaleX 2
// covers 2 inches.
void TRvRenderPDF::PrintBitmap(double x, double y, double scaleX, double scaleY, const TBitmap& bitmap) {
  PlaceImage(bitmap.Image(), x, y, x + PointsToInches(bitmap.Width()) * scaleX,
             y + PointsToInches(bitmap.Height()) * scaleY);
}

// The rectangle is in points. The graphic is rasterised at MetafileDPI for the size it will have
// on paper: 144 points are 2 inches, thus 2 * MetafileDPI pixels across.
void TRvRenderPDF::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  const int width = RoundHalfEven(InchesToPixels(PointsToInches(rect.Right - rect.Left), MetafileDPI));
  const int height = RoundHalfEven(InchesToPixels(PointsToInches(rect.Bottom - rect.Top), MetafileDPI));
  PlaceImage(RasteriseGraphic(graphic, width, height), PointsToInches(rect.Left), PointsToInches(rect.Top),
             PointsToInches(rect.Right), PointsToInches(rect.Bottom));
}

// Draws at natural size: the graphic's width and height serve both as the raster size in pixels
// and as the printed size in points.
void TRvRenderPDF::Draw(double x, double y, const TGraphic& graphic) {
  PlaceImage(RasteriseGraphic(graphic, graphic.Width(), graphic.Height()), x, y,
             x + PointsToInches(graphic.Width()), y + PointsToInches(graphic.Height()));
}

// ---- Paths ----

void TRvRenderPDF::SetColors(bool pen, bool brush) {
  if (!Converter()) return;
  // The page object draws with its own copies of the colours, so the callbacks refresh them before
  // they build a path. Without a converter the previous colours stay.
  if (pen) FCurrentPageObject->PenColor = Converter()->Pen().Color();
  if (brush) FCurrentPageObject->BrushColor = Converter()->Brush().Color();
}

// The path operator is needed only when something will be painted, but the position is recorded in
// any case, so that a line drawn after the pen becomes visible starts at the right place.
void TRvRenderPDF::MoveTo(double x, double y) {
  if (DoStroke() || DoFill()) FCurrentPageObject->MoveTo(x, y);
  FCurrentPageObject->SetCurrentPoint(x, y);
}

void TRvRenderPDF::LineTo(double x, double y) {
  if (DoStroke()) {
    SetColors(true, false);
    // An open line has no inside to fill, so the brush is clear for as long as this scope lives.
    StyleScope clear(*this, std::nullopt, TBrushStyle::bsClear);
    FCurrentPageObject->LineTo(x, y, true);
  }
  // The position moves on even when the pen draws nothing; otherwise the next visible segment
  // would start from an outdated point.
  FCurrentPageObject->SetCurrentPoint(x, y);
}

void TRvRenderPDF::Rectangle(double x1, double y1, double x2, double y2) {
  if (!DoStroke() && !DoFill()) return;
  SetColors(true, true);
  FCurrentPageObject->Rectangle(x1, y1, x2, y2, false);
}

void TRvRenderPDF::FillRect(const TRect& rect) {
  if (!DoStroke() && !DoFill()) return;
  SetColors(true, true);
  // The scope must come before the drawing call and outlive it: the area is filled with the brush,
  // without an outline.
  StyleScope noPen(*this, TPenStyle::psClear, std::nullopt);
  FCurrentPageObject->Rectangle(PointsToInches(rect.Left), PointsToInches(rect.Top), PointsToInches(rect.Right),
                                PointsToInches(rect.Bottom), false);
}

void TRvRenderPDF::Ellipse(double x1, double y1, double x2, double y2) {
  if (!DoStroke() && !DoFill()) return;
  SetColors(true, true);
  FCurrentPageObject->Ellipse(x1, y1, x2, y2);
}

void TRvRenderPDF::RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!DoStroke() && !DoFill()) return;
  SetColors(true, true);
  FCurrentPageObject->RoundRect(x1, y1, x2, y2, x3, y3);
}

void TRvRenderPDF::Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  if (!DoStroke()) return;
  SetColors(true, true);
  StyleScope clear(*this, std::nullopt, TBrushStyle::bsClear);
  // Arc reports whether it produced a path. The stroke operator follows only if it did, since
  // painting needs a path to work on.
  if (FCurrentPageObject->Arc(x1, y1, x2, y2, x3, y3, x4, y4)) FCurrentPageObject->Line("S");
}

void TRvRenderPDF::Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                         double y4) {
  if (!DoStroke() && !DoFill()) return;
  SetColors(true, true);
  // The chord's straight side closes the path.
  if (FCurrentPageObject->Arc(x1, y1, x2, y2, x3, y3, x4, y4)) FCurrentPageObject->PaintPath(true);
}

void TRvRenderPDF::Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  if (!DoStroke() && !DoFill()) return;
  SetColors(true, true);
  if (!FCurrentPageObject->Arc(x1, y1, x2, y2, x3, y3, x4, y4)) return;
  // The line runs from the arc's end to the middle of the bounding box, and closing the path then
  // draws the second straight side. A box from (1, 2) to (3, 4) has its centre at (2, 3). The
  // false leaves the path unpainted until PaintPath.
  FCurrentPageObject->LineTo((x1 + x2) / 2, (y1 + y2) / 2, false);
  FCurrentPageObject->PaintPath(true);
}

void TRvRenderPDF::Polyline(const std::vector<TInchPoint>& points) {
  if (!DoStroke()) return;
  SetColors(true, false);
  StyleScope clear(*this, std::nullopt, TBrushStyle::bsClear);
  FCurrentPageObject->PolyLine(points, false);
}

void TRvRenderPDF::Polygon(const std::vector<TInchPoint>& points) {
  if (!DoStroke() && !DoFill()) return;
  SetColors(true, true);
  FCurrentPageObject->PolyLine(points, true);
}

// ---- Text ----

void TRvRenderPDF::LeftText(const QString& text, double x, double y) { FCurrentPageObject->PrintLeft(x, y, text); }

void TRvRenderPDF::CenterText(const QString& text, double x, double y) {
  FCurrentPageObject->PrintCenter(x, y, text);
}

void TRvRenderPDF::RightText(const QString& text, double x, double y) {
  FCurrentPageObject->PrintRight(x, y, text);
}

void TRvRenderPDF::TextRect(const TRect& rect, double x, double y, const QString& text) {
  FCurrentPageObject->TextRect(rect, x, y, text);
}

// Justifies one line to the given width. The first word is placed at the left, and the others are
// set right-aligned at computed end positions, so the last word ends at the right margin.
void TRvRenderPDF::PrintSpaces(const QString& value, double x, double y, double width) {
  QString text = value;
  int gaps = InnerSpaceCount(text);
  if (gaps == 0) {
    // A line without blanks is letter-spaced across the width.
    text = LetterSpaced(text, gaps);
  }
  TRPPDFFont& font = CurrentFont();
  const double size = TextSize();
  // The width one blank takes: its natural width plus an equal share of the slack. With a width of
  // 5 inches, text of 4.4, two gaps and blanks of 0.1, this is 0.1 + 0.6 / 2 = 0.4. A gap count
  // still at zero divides by 1.
  const double extra = font.GetTextWidth(size, QStringLiteral(" ")) +
                       (width - font.GetTextWidth(size, text)) / (gaps != 0 ? gaps : 1);
  const QString first = ExtractWord(text);
  FCurrentPageObject->PrintLeft(x, y, first);
  AdvancePos(x, y, font.GetTextWidth(size, first));
  // Each round takes the next blanks and the word after them off the front of the text. Several
  // blanks in a row each get the full share.
  while (!text.isEmpty()) {
    const QString spaces = ExtractSpaces(text);
    const QString word = ExtractWord(text);
    PrintJustifiedWord(x, y, spaces + word, font.GetTextWidth(size, word) + spaces.size() * extra);
  }
}

// Moves x and y, which belong to the caller, to the end of the word and right-aligns the text
// there. The text includes its blanks at natural width, so the slack is passed first: with a width
// of 1.0 and an own width of 0.7, the position moves by 0.3 and then by 0.7.
void TRvRenderPDF::PrintJustifiedWord(double& x, double& y, const QString& text, double width) {
  const double own = CurrentFont().GetTextWidth(TextSize(), text);
  AdvancePos(x, y, width - own);
  AdvancePos(x, y, own);
  FCurrentPageObject->PrintRight(x, y, text);
}

} // namespace qx
