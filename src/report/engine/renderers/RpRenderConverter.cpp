// The snapshot player: the job header in every generation, the walk along the page links,
// and the records of a page dispatched to the renderer.

#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpPageSelection.h"
#include "report/engine/renderers/RpRender.h"
#include "report/engine/snapshot/NdrFormat.h"

#include "platform/gfx/Canvas.h"
#include "platform/sys/Rounding.h"

#include <QBuffer>
#include <QtEndian>

namespace qx {

using namespace ndr;

namespace {

// Format generations (the job header's version) where the stream changed.
constexpr std::uint16_t VersionQ = 1101;
constexpr std::uint16_t VersionY = 2009;
// Several changes share this version: paper sizes in page headers, the bin, collate and duplex
// fields of the job header, and the width and rotation in font records.
constexpr std::uint16_t PaperInPageHeader = 2000;
constexpr std::uint16_t TitleInHeader = 2010;
constexpr std::uint16_t LongTextLengths = 2016;
// Also the version from which an old-style font record holds a character set byte.
constexpr std::uint16_t Int32Counts = 2018;
// Page headers also carry an orientation and a bin from this version on.
constexpr std::uint16_t UnicodeTexts = 5130;

[[noreturn]] void RaisePageLoop() {
  RaiseNdrError(QStringLiteral("The page links of the report file form a loop; the file is damaged."));
}

[[noreturn]] void NotABitmap() { RaiseNdrError(QStringLiteral("Invalid class typecast: the report file holds a picture where a bitmap belongs.")); }

} // namespace

TRPConverter::TRPConverter(QIODevice& stream, TRPRender& renderer)
    : FStream(stream), In(stream), FRenderer(renderer), FontBitmap(std::make_unique<TBitmap>(10, 10)) {
  // Both fonts get the same fixed resolution, so measuring does not vary with the device that is
  // played to.
  FontBitmap->Canvas().Font.PixelsPerInch = MeasureDpi;
  FFont.PixelsPerInch = MeasureDpi;
}

TRPConverter::~TRPConverter() = default;

// ---- Primitive reads ----

QString TRPConverter::ReadText() {
  // FFileVer decides how the length is stored and Ansi how the characters are, so both must be set
  // before the first text is read. Macros are expanded here, which means that record handlers,
  // font names and the title all get the expanded text.
  const QString text = In.ReadText(FFileVer >= LongTextLengths, Ansi);
  return text.isEmpty() ? text : ExpandMacros(text);
}

TInchPoint TRPConverter::ReadPoint() {
  TInchPoint p;
  // The two reads are separate statements because x comes first in the stream; as arguments of one
  // call their order would not be fixed.
  p.X = In.ReadSingle();
  p.Y = In.ReadSingle();
  return p;
}

// Converts while reading, so the callbacks that take a TRect receive pixels, unlike those that
// take points in inches.
TRect TRPConverter::ReadDeviceRect() {
  const TInchPoint a = ReadPoint();
  const TInchPoint b = ReadPoint();
  return {FRenderer.XI2D(a.X), FRenderer.YI2D(a.Y), FRenderer.XI2D(b.X), FRenderer.YI2D(b.Y)};
}

// The stored size changed with the version; reading the wrong one would shift all fields that
// follow.
std::int32_t TRPConverter::ReadCount() { return FFileVer < Int32Counts ? In.ReadSmallInt() : In.ReadInt32(); }

// Tests the byte against the last known value before the cast, so the callers get no value beyond
// it. The message names the position less one because the byte has already been consumed.
template <class E> E TRPConverter::ReadEnum(E last) {
  const std::uint8_t value = In.ReadByte();
  if (value > std::uint8_t(last))
    RaiseNdrError(QStringLiteral("The report file holds an unknown setting (%1) at position %2.")
                      .arg(value)
                      .arg(In.Position() - 1));
  return E(value);
}

// ---- The job header ----

void TRPConverter::ReadHeaderFields(bool forceAnsi) {
  // Starts from the beginning of the stream, so that ReadReportHeader can call this a second time
  // with other text rules.
  In.Seek(0);
  const std::uint8_t code = In.ReadByte();
  std::uint16_t version = 0;
  switch (code) {
  // These two codes carry no version number, so a fixed one stands in and the later comparisons
  // work for them too.
  case rcJobHeaderQ: version = VersionQ; break;
  case rcJobHeaderY: version = VersionY; break;
  case rcJobHeader: version = In.ReadWord(); break;
  default:
    RaiseNdrError(QStringLiteral("Unexpected header code [%1] found in report file.").arg(code));
  }
  TRPReportHeader& h = FReportHeader;
  // Clears what an earlier reading left, since some fields are not present in all versions.
  h = TRPReportHeader{};
  FFileVer = h.FileVer = version;
  // Has to be settled before the title, the first text of the header. With forceAnsi the texts are
  // read as ANSI even if the version promises Unicode.
  Ansi = forceAnsi || version < UnicodeTexts;
  FTitle.clear();
  if (version >= TitleInHeader) FTitle = h.Title = ReadText();
  FPageNo = h.PageNo = 1;
  FPageCount = h.PageCount = ReadCount();
  FFirstPage = h.FirstPage = ReadCount();
  FLastPage = h.LastPage = ReadCount();
  h.PaperWidth = In.ReadSingle();
  h.PaperHeight = In.ReadSingle();
  h.LeftWaste = In.ReadSingle();
  h.RightWaste = In.ReadSingle();
  h.TopWaste = In.ReadSingle();
  h.BottomWaste = In.ReadSingle();
  h.Orientation = ReadEnum(poDefault);
  if (version >= PaperInPageHeader) {
    h.Bin = In.ReadSmallInt();
    // Reaches the renderer before BeginDocument, and again if the header is read a second time.
    FRenderer.SelectBinNumber(h.Bin);
    h.Collate = In.ReadByte() != 0;
    h.Duplex = ReadEnum(dupHorizontal);
  }
  h.Copies = In.ReadSmallInt();
  h.DMPaperSize = In.ReadSmallInt();
  h.DMPaperWidth = In.ReadSmallInt();
  h.DMPaperLength = In.ReadSmallInt();
  h.OutputName = ReadText();
  // The first page record starts where the job header ends; GotoPage and the walk over a selection
  // set out from here.
  CurrentPagePos = In.Position();
}

bool TRPConverter::HeaderPlausible() const {
  const TRPReportHeader& h = FReportHeader;
  // Misread bytes can decode to NaN, for which both comparisons are false, so such a value counts
  // as implausible.
  auto within = [](double v, double low, double high) { return v >= low && v <= high; };
  return h.LastPage >= h.FirstPage && h.PageCount >= 1 && h.PageCount <= 99999 &&
         within(h.PaperWidth, 0, 99999) && within(h.PaperHeight, 0, 99999) &&
         within(h.LeftWaste, -99999, 99999) && within(h.RightWaste, -99999, 99999) &&
         within(h.TopWaste, -99999, 99999) && within(h.BottomWaste, -99999, 99999);
}

void TRPConverter::ReadReportHeader() {
  // Generate may have set Ansi already at the renderer's wish; the attempt with Unicode is then
  // left out.
  if (!Ansi) {
    // A new version number over texts stored as ANSI shows in implausible header values,
    // or in texts that run past the end; such a header is read again as ANSI.
    try {
      ReadHeaderFields(false);
      // An older version has been read as ANSI in this same call, so a second reading would change
      // nothing. Its header is accepted as it is, and in the handler below its error is passed on.
      if (FFileVer < UnicodeTexts || HeaderPlausible()) return;
    } catch (const ENdrReadError&) {
      if (FFileVer < UnicodeTexts) throw;
    }
  }
  // Leaves Ansi set, so the texts in the page records are read the same way.
  ReadHeaderFields(true);
}

// ---- Pages ----

void TRPConverter::ReadPageHeader() {
  // Taken before the code byte, so that a seek to it lets the same header be read again.
  CurrentPagePos = In.Position();
  // The one refusal of the reader that is not translated.
  if (In.ReadByte() != rcPageHeader) throw ENdrReadError(QStringLiteral("Unexpected code found in report file."));
  // The links are absolute stream positions; zero or less means that there is no such page.
  PrevPagePos = FPageHeader.PrevPagePos = In.ReadInt32();
  NextPagePos = FPageHeader.NextPagePos = In.ReadInt32();
  FPageNo = FPageHeader.PageNo = ReadCount();
  if (FFileVer < PaperInPageHeader) {
    FPageHeader.OldOrientation = In.ReadByte();
  } else {
    // The renderer's paper size follows the header just read, including those of pages merely
    // passed on the way to another.
    FPageHeader.PaperWidth = FRenderer.PaperWidth = In.ReadSingle();
    FPageHeader.PaperHeight = FRenderer.PaperHeight = In.ReadSingle();
  }
  if (FFileVer >= UnicodeTexts) {
    // Replaces the values of the job header, so they describe the page header read last.
    FReportHeader.Orientation = ReadEnum(poDefault);
    FReportHeader.Bin = In.ReadSmallInt();
  }
}

// Leaves the stream at the start of a page record, ready for PlayPage. If the wanted page does not
// exist, the walk stops at the last one the links reach: asking for page 9 of 5 ends on page 5.
void TRPConverter::GotoPage(int pageNum) {
  In.Seek(CurrentPagePos);
  // Both header readers set FPageNo together with CurrentPagePos, so with equal numbers the seek
  // above has already found the page.
  if (pageNum == FPageNo) return;
  // Every page record is visited at most once: links that lead back to one seen before
  // form a cycle, which a snapshot never holds.
  std::unordered_set<qint64> visited;
  auto step = [&](bool backwards) {
    // Comes first because it refreshes the page number, the position and the links that the tests
    // below use.
    ReadPageHeader();
    if (!visited.insert(CurrentPagePos).second) RaisePageLoop();
    const qint64 link = backwards ? PrevPagePos : NextPagePos;
    if (link <= 0 || pageNum == FPageNo) {
      // The header has been consumed, so the stream goes back to its start for PlayPage to read it
      // once more.
      In.Seek(CurrentPagePos);
      return false;
    }
    In.Seek(link);
    return true;
  };
  while (pageNum < FPageNo)
    if (!step(true)) return;
  while (pageNum > FPageNo)
    if (!step(false)) return;
  In.Seek(CurrentPagePos);
}

bool TRPConverter::PageInRange(int pageNum) const {
  return PageChosen(FRenderer.Selection, FFirstPage, FLastPage, pageNum);
}

// Expects the stream at a page header and leaves it just behind the end-of-page code. An error in
// a record leaves without EndPage; Generate still ends the document.
void TRPConverter::PlayPage() {
  ReadPageHeader();
  // Follows the header, so that a paper size stored there is known to the renderer when the page
  // begins.
  FRenderer.BeginPage();
  for (;;) {
    const std::uint8_t code = In.ReadByte();
    if (code == rcEndPage) break;
    PlayRecord(code);
  }
  FRenderer.EndPage();
}

void TRPConverter::PlayPagesInOrder(int lastPage) {
  // Page records follow one another; the walk ends at the last page wanted or where the
  // stream ends after a whole page.
  for (;;) {
    PlayPage();
    // The number is the one in the header just played, so one page is played even if lastPage lies
    // before it.
    if (FPageNo >= lastPage || In.Remaining() == 0) return;
  }
}

// A pageNo other than 0 plays that one page. With 0 the renderer's settings decide: a selection
// comes first, then the whole report, then a range of pages.
void TRPConverter::Generate(int pageNo, int) {
  // Attached before anything is read, because reading the header already calls the renderer and a
  // canvas renderer gets its font data through the converter.
  FRenderer.SetConverter(this);
  // Must come before the header is read. It can switch Ansi on but not off.
  if (FRenderer.ForceAnsi) Ansi = true;
  FReportDateTime = QDateTime::currentDateTime();
  ReadReportHeader();
  FRenderer.BeginDocument();
  // From here on BeginDocument is matched by EndDocument on both ways out; an error in the job
  // header comes earlier and needs no closing call.
  try {
    TRPRender& r = FRenderer;
    if (pageNo != 0) {
      GotoPage(pageNo);
      PlayPage();
    } else if (!r.Selection.isEmpty()) {
      // Each page record the links lead to is tested once, up to the page count: the work
      // follows the pages the snapshot holds, whatever numbers its headers claim.
      std::unordered_set<qint64> visited;
      In.Seek(CurrentPagePos);
      for (;;) {
        // Kept because a chosen page has its header read twice: here for its number and link, then
        // by PlayPage.
        const qint64 at = In.Position();
        if (!visited.insert(at).second) RaisePageLoop();
        ReadPageHeader();
        const qint64 next = NextPagePos;
        if (FPageNo > FPageCount) break;
        if (PageInRange(FPageNo)) {
          In.Seek(at);
          PlayPage();
        }
        if (next <= 0) break;
        In.Seek(next);
      }
    } else if (LastPageIsOpen(r.LastPage) || (r.FirstPage == 1 && r.LastPage == FPageCount)) {
      // No seek is needed, as the stream still stands at the first page after the job header.
      PlayPagesInOrder(FPageCount);
    } else {
      // From the first page of the range (or the last page there is) onwards, at least one
      // page, until the last page of the range is reached.
      if (r.LastPage > FPageCount) r.LastPage = FPageCount;
      GotoPage(r.FirstPage);
      PlayPagesInOrder(r.LastPage);
    }
  } catch (...) {
    FRenderer.EndDocument();
    throw;
  }
  FRenderer.EndDocument();
}

// ---- Graphics ----

QByteArray TRPConverter::ReadGraphicData() {
  // The caller sets FReuseGraphic from the kind byte before calling. Without it, the size and the
  // data follow directly.
  if (!FReuseGraphic) return In.ReadBlock(In.ReadInt32());
  // A reference to a graphic stored earlier: its size and data are read where they are.
  const std::int32_t at = In.ReadInt32();
  // Remembers the end of the reference, where the other fields of the record go on.
  const qint64 back = In.Position();
  In.Seek(at);
  QByteArray data = In.ReadBlock(In.ReadInt32());
  In.Seek(back);
  FReuseGraphic = false;
  return data;
}

std::unique_ptr<TGraphic> TRPConverter::ReadGraphic() {
  const std::uint8_t kind = In.ReadByte();
  // One byte holds both the kind and the reuse mark. A value above the mark means that a position
  // follows instead of the data, and masking the mark out leaves the kind.
  FReuseGraphic = kind > graphic::ReuseMark;
  const int base = kind & ~graphic::ReuseMark;
  if (base < int(TGraphicKind::Bitmap) || base > int(TGraphicKind::Other))
    RaiseNdrError(QStringLiteral("The report file holds a picture of unknown kind (%1).").arg(kind));
  QByteArray data = ReadGraphicData();
  if (base == int(TGraphicKind::Bitmap)) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromBytes(data);  // a bitmap that does not decode stays empty and draws nothing
    return bitmap;
  }
  // Kinds other than bitmaps are kept as raw bytes and not decoded here.
  return std::make_unique<TStoredGraphic>(TGraphicKind(base), std::move(data));
}

std::unique_ptr<TBitmap> TRPConverter::ReadBitmapOperand() {
  std::unique_ptr<TGraphic> graphic = ReadGraphic();
  if (graphic->Kind() != TGraphicKind::Bitmap) NotABitmap();
  // ReadGraphic builds a TBitmap for this kind, and the kind has just been tested, so the cast
  // holds. Ownership passes to the new pointer.
  return std::unique_ptr<TBitmap>(static_cast<TBitmap*>(graphic.release()));
}

void TRPConverter::ReadBrushPattern() {
  const std::uint8_t kind = In.ReadByte();
  FReuseGraphic = kind > graphic::ReuseMark;
  const QByteArray data = ReadGraphicData();
  if (!BrushPattern) BrushPattern = std::make_unique<TBitmap>();
  // An empty bitmap takes the place of data that does not decode, so that no pixels of the
  // previous pattern remain.
  if (!BrushPattern->LoadFromBytes(data)) BrushPattern = std::make_unique<TBitmap>();
  // BrushPattern is reused, so the brush may already have been given this address while the pixels
  // behind it are new. Passing null in between makes it a fresh assignment.
  FBrush.SetBitmap(nullptr);
  FBrush.SetBitmap(BrushPattern.get());
}

// ---- Records ----

void TRPConverter::PlayGraphicRecord(std::uint8_t code) {
  // Records carry no length, so each case reads all its operands before it asks Skipping();
  // otherwise the next code would be looked for in the middle of this record.
  TRPRender& r = FRenderer;
  switch (code) {
  case rcBrushCopy: {
    const std::unique_ptr<TBitmap> bitmap = ReadBitmapOperand();
    const TRect dest = ReadDeviceRect();
    const TRect source = ReadDeviceRect();
    const TColor color = In.ReadInt32();
    if (!r.Skipping()) r.BrushCopy(dest, *bitmap, source, color);
    break;
  }
  case rcDraw: {
    const std::unique_ptr<TGraphic> graphic = ReadGraphic();
    const TInchPoint p = ReadPoint();
    if (!r.Skipping()) r.Draw(p.X, p.Y, *graphic);
    break;
  }
  case rcPrintBitmap: {
    const std::unique_ptr<TBitmap> bitmap = ReadBitmapOperand();
    const TInchPoint p = ReadPoint();
    const double scaleX = In.ReadSingle();
    const double scaleY = In.ReadSingle();
    if (!r.Skipping()) r.PrintBitmap(p.X, p.Y, scaleX, scaleY, *bitmap);
    break;
  }
  case rcPrintBitmapRect: {
    const std::unique_ptr<TBitmap> bitmap = ReadBitmapOperand();
    const TInchPoint a = ReadPoint();
    const TInchPoint b = ReadPoint();
    if (!r.Skipping()) r.PrintBitmapRect(a.X, a.Y, b.X, b.Y, *bitmap);
    break;
  }
  case rcStretchDraw: {
    const std::unique_ptr<TGraphic> graphic = ReadGraphic();
    const TRect rect = ReadDeviceRect();
    if (!r.Skipping()) r.StretchDraw(rect, *graphic);
    break;
  }
  case rcPrintImageRect: {
    QByteArray data = In.ReadBlock(In.ReadInt32());
    const QString imageType = ReadText();
    const TInchPoint a = ReadPoint();
    const TInchPoint b = ReadPoint();
    if (r.Skipping()) break;
    // The buffer works on data in place and both end with this block, so the renderer has to
    // finish with the image during the call.
    QBuffer image(&data);
    image.open(QIODevice::ReadOnly);
    r.PrintImageRect(a.X, a.Y, b.X, b.Y, image, imageType);
    break;
  }
  default: break;
  }
}

void TRPConverter::PlayTextRecord(std::uint8_t code) {
  // The stream holds y, then the text, then x, so the values have to be read in this order.
  const double y = In.ReadSingle();
  const QString text = ReadText();
  const double x = In.ReadSingle();
  // Tested after all fields are read, so an empty text draws nothing but is still consumed.
  if (text.isEmpty()) return;
  // Character 1 sends the text to the RPTF path with the record code, which says how it is
  // aligned. This comes before the Skipping test, so that path is also taken while output is
  // skipped.
  if (text.contains(QChar(1))) {
    PrintRPTFText(text, x, y, code);
    return;
  }
  if (FRenderer.Skipping()) return;
  if (code == rcCenterText) FRenderer.CenterText(text, x, y);
  else if (code == rcLeftText) FRenderer.LeftText(text, x, y);
  else FRenderer.RightText(text, x, y);
}

// Like PlayTextRecord, but with a width to fill: plain text goes to PrintSpaces for justification.
void TRPConverter::PlayBlockTextRecord() {
  const double y = In.ReadSingle();
  const QString text = ReadText();
  const double x = In.ReadSingle();
  const double width = In.ReadSingle();
  if (text.isEmpty()) return;
  if (text.contains(QChar(1))) PrintRPTFBlock(text, x, y, width);
  else if (!FRenderer.Skipping()) FRenderer.PrintSpaces(text, x, y, width);
}

void TRPConverter::PlayBrushRecord(std::uint8_t code) {
  switch (code) {
  case rcBrushOld: {
    const TColor color = In.ReadInt32();
    const TBrushStyle style = ReadEnum(TBrushStyle::bsDiagCross);
    const bool pattern = In.ReadByte() != 0;
    FBrush.SetColor(color);
    FBrush.SetStyle(style);
    if (pattern) ReadBrushPattern();
    break;
  }
  case rcBrushColor:
    // A plain colour ends a pattern set earlier, so the bitmap is taken off first.
    FBrush.SetBitmap(nullptr);
    FBrush.SetColor(In.ReadInt32());
    break;
  case rcBrushStyle: FBrush.SetStyle(ReadEnum(TBrushStyle::bsDiagCross)); break;
  case rcBrushBitmap:
    // The flag may be 0 or 1, and ReadEnum refuses the rest. Pattern data follows a 1; a 0 removes
    // the pattern.
    if (ReadEnum(std::uint8_t(1)) == 1) ReadBrushPattern();
    else FBrush.SetBitmap(nullptr);
    break;
  default: break;
  }
  NotifyBrush();
}

void TRPConverter::PlayOldFont() {
  // One record sets most of the font at once. Underline, superscript, subscript and alignment are
  // not part of it and keep their values.
  TSaveFont& f = FFontData;
  f.Name = ReadText();
  f.Color = In.ReadInt32();
  f.Pitch = ReadEnum(TFontPitch::fpFixed);
  f.CharSet = FFileVer >= Int32Counts ? In.ReadByte() : DEFAULT_CHARSET;
  f.Height = In.ReadSingle();
  // The height is inches, so points come from 72 per inch whatever device plays it.
  f.Size = TBaseReport::InchesToPoints(f.Height);
  f.Bold = In.ReadByte() != 0;
  f.Italic = In.ReadByte() != 0;
  f.Strikeout = In.ReadByte() != 0;
  In.ReadByte();  // a flag the player does not use
  f.Rotation = FFileVer >= PaperInPageHeader ? In.ReadSmallInt() : 0;
}

void TRPConverter::PlayFontRecord(std::uint8_t code) {
  TSaveFont& f = FFontData;
  switch (code) {
  case rcFontOld: PlayOldFont(); break;
  case rcFontName: f.Name = ReadText(); break;
  case rcFontColor: f.Color = In.ReadInt32(); break;
  case rcFontPitch: f.Pitch = ReadEnum(TFontPitch::fpFixed); break;
  case rcFontHeight:
    f.Height = In.ReadSingle();
    if (FFileVer >= PaperInPageHeader) f.Width = In.ReadSingle();
    // Keeps the size in points in step with the height: 0.25 inch is 18 points.
    f.Size = TBaseReport::InchesToPoints(f.Height);
    break;
  case rcFontBold: f.Bold = In.ReadByte() != 0; break;
  case rcFontUnderline: f.Underline = In.ReadByte() != 0; break;
  case rcFontItalic: f.Italic = In.ReadByte() != 0; break;
  case rcFontStrikeout: f.Strikeout = In.ReadByte() != 0; break;
  case rcFontSuperscript: f.Superscript = In.ReadByte() != 0; break;
  case rcFontSubscript: f.Subscript = In.ReadByte() != 0; break;
  case rcFontRotation: f.Rotation = In.ReadSmallInt(); break;
  case rcFontAlign: f.Align = ReadEnum(faBottom); break;
  case rcFontCharset: f.CharSet = In.ReadByte(); break;
  default: break;
  }
  // The order matters: the record has updated FFontData, FFont is brought in line with it, and
  // then the renderer is told. The canvas renderer rebuilds its font from that data when notified.
  FontDataToFont();
  NotifyFont();
}

void TRPConverter::PlayPenRecord(std::uint8_t code) {
  switch (code) {
  case rcPenOld: {
    const TColor color = In.ReadInt32();
    const TPenMode mode = ReadEnum(TPenMode::pmNotXor);
    const TPenStyle style = ReadEnum(TPenStyle::psAlternate);
    // The stored number is divided by 10000 and a half goes to the even neighbour: 25000 gives 2.5
    // and so 2.
    const int width = RoundHalfEven(In.ReadSingle() / 10000.0);
    FPen.SetColor(color);
    FPen.SetMode(mode);
    FPen.SetStyle(style);
    FPen.SetWidth(width);
    break;
  }
  case rcPenColor: FPen.SetColor(In.ReadInt32()); break;
  case rcPenMode: FPen.SetMode(ReadEnum(TPenMode::pmNotXor)); break;
  case rcPenStyle: FPen.SetStyle(ReadEnum(TPenStyle::psAlternate)); break;
  // This width is in inches and goes to the renderer, not to FPen; the notification below lets a
  // canvas renderer work out the pixels.
  case rcPenWidth: FRenderer.PenWidth = In.ReadSingle(); break;
  default: break;
  }
  NotifyPen();
}

void TRPConverter::PlayRecord(std::uint8_t code) {
  // As in PlayGraphicRecord, operands are read even when nothing is drawn, which keeps the stream
  // at a record boundary.
  TRPRender& r = FRenderer;
  switch (code) {
  case rcArc:
  case rcChord:
  case rcPie: {
    double v[8];
    for (double& d : v) d = In.ReadSingle();
    if (r.Skipping()) break;
    if (code == rcArc) r.Arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    else if (code == rcChord) r.Chord(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    else r.Pie(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    break;
  }
  case rcBrushCopy:
  case rcDraw:
  case rcPrintBitmap:
  case rcPrintBitmapRect:
  case rcStretchDraw:
  case rcPrintImageRect: PlayGraphicRecord(code); break;
  case rcCopyRect: {
    const TRect dest = ReadDeviceRect();
    const std::int32_t stored = In.ReadInt32();
    const TRect source = ReadDeviceRect();
    if (!r.Skipping()) r.CopyRect(dest, stored, source);
    break;
  }
  case rcDrawFocusRect:
  case rcFillRect:
  case rcFrameRect: {
    const TRect rect = ReadDeviceRect();
    if (r.Skipping()) break;
    if (code == rcDrawFocusRect) r.DrawFocusRect(rect);
    else if (code == rcFillRect) r.FillRect(rect);
    else r.FrameRect(rect);
    break;
  }
  case rcEllipse:
  case rcRectangle:
  case rcTabRectangle: {
    const TInchPoint a = ReadPoint();
    const TInchPoint b = ReadPoint();
    if (r.Skipping()) break;
    if (code == rcEllipse) r.Ellipse(a.X, a.Y, b.X, b.Y);
    else r.Rectangle(a.X, a.Y, b.X, b.Y);
    break;
  }
  case rcFloodFill: {
    const TInchPoint p = ReadPoint();
    const TColor color = In.ReadInt32();
    // Stored in four bytes, so ReadEnum, which reads one, does not fit and the range is tested by
    // hand.
    const std::int32_t style = In.ReadInt32();
    if (style < 0 || style > 1) RaiseNdrError(QStringLiteral("The report file holds an unknown fill style (%1).").arg(style));
    if (!r.Skipping()) r.FloodFill(p.X, p.Y, color, TFillStyle(style));
    break;
  }
  case rcLineTo: {
    const TInchPoint p = ReadPoint();
    if (!r.Skipping()) {
      // A line fills nothing: the brush is clear while it is drawn.
      const TColor color = FBrush.Color();
      const TBrushStyle style = FBrush.Style();
      FBrush.SetStyle(TBrushStyle::bsClear);
      NotifyBrush();
      r.MoveTo(PenX, PenY);
      r.LineTo(p.X, p.Y);
      // Puts the brush back and announces it again, so the next shape is filled as before the
      // line.
      FBrush.SetColor(color);
      FBrush.SetStyle(style);
      NotifyBrush();
    }
    // Moves even while output is skipped, so that the next line starts from the right point.
    PenX = p.X;
    PenY = p.Y;
    break;
  }
  case rcMoveTo: {
    const TInchPoint p = ReadPoint();
    // Just notes the position; the renderer hears of it when a line is drawn from there.
    PenX = CurrX = p.X;
    PenY = CurrY = p.Y;
    break;
  }
  case rcPolygon:
  case rcPolyline: {
    // Holds the index of the last point, not the count: 2 means three points and 24 bytes. There
    // is thus at least one point, and points[0] below exists.
    const int high = In.ReadWord();
    std::vector<TInchPoint> points;
    // The count comes from the file: the bytes must be there before room is made.
    if (qint64(high + 1) * 8 > In.Remaining())
      RaiseNdrError(QStringLiteral("The report file ends early: it is damaged or incomplete."));
    points.reserve(std::size_t(high) + 1);
    for (int i = 0; i <= high; ++i) points.push_back(ReadPoint());
    r.MoveTo(points[0].X, points[0].Y);
    if (r.Skipping()) break;
    if (code == rcPolygon) r.Polygon(points);
    else r.Polyline(points);
    break;
  }
  case rcRoundRect: {
    double v[6];
    for (double& d : v) d = In.ReadSingle();
    if (!r.Skipping()) r.RoundRect(v[0], v[1], v[2], v[3], v[4], v[5]);
    break;
  }
  case rcTextRect: {
    const TRect rect = ReadDeviceRect();
    const TInchPoint p = ReadPoint();
    const QString text = ReadText();
    if (!r.Skipping()) r.TextRect(rect, p.X, p.Y, text);
    break;
  }
  case rcCenterText:
  case rcLeftText:
  case rcRightText: PlayTextRecord(code); break;
  case rcTextBKMode: r.TextBKMode = ReadEnum(bkOpaque); break;
  case rcBKColor: r.ApplyBKColor(In.ReadInt32()); break;
  case rcScaleX:
  // Read to step over it; the scale is not applied.
  case rcScaleY: In.ReadSingle(); break;
  case rcPrintData: {
    const QString value = ReadText();
    if (!r.Skipping()) r.PrintData(value);
    break;
  }
  case rcPrintDataStream: {
    const std::int32_t count = In.ReadInt32();
    const qint64 start = In.Position();
    In.Skip(count);  // checks that the bytes are there
    if (!r.Skipping()) {
      // Skip has moved the stream past the data, and the renderer reads from the stream itself, so
      // it goes back to the start.
      In.Seek(start);
      r.PrintDataStream(FStream, count);
    }
    // The next record follows the data, whatever the renderer consumed.
    In.Seek(start + count);
    break;
  }
  case rcBlockTextOld:
  case rcBlockText: PlayBlockTextRecord(); break;
  case rcTransparentBitmaps: r.TransparentBitmaps = In.ReadByte() != 0; break;
  case rcFrameMode: r.FrameMode = ReadEnum(fmOutside); break;
  case rcVariable: ReadVariable(); break;
  case rcHyperLink: r.SetHyperlink(ReadText()); break;
  case rcBrushOld:
  case rcBrushColor:
  case rcBrushStyle:
  case rcBrushBitmap: PlayBrushRecord(code); break;
  case rcFontOld:
  case rcFontName:
  case rcFontColor:
  case rcFontPitch:
  case rcFontHeight:
  case rcFontBold:
  case rcFontUnderline:
  case rcFontItalic:
  case rcFontStrikeout:
  case rcFontSuperscript:
  case rcFontSubscript:
  case rcFontRotation:
  case rcFontAlign:
  case rcFontCharset: PlayFontRecord(code); break;
  case rcPenOld:
  case rcPenColor:
  case rcPenMode:
  case rcPenStyle:
  case rcPenWidth: PlayPenRecord(code); break;
  case rcLineMetrics:
    // No notification follows: the canvas renderer's logical font does not depend on these values.
    FFontData.Ascent = In.ReadSingle();
    FFontData.Descent = In.ReadSingle();
    FLineHeight = In.ReadSingle();
    break;
  case rcPreviewOnly: r.AllowPreviewOnly(); break;
  case rcPrinterOnly: r.AllowPrinterOnly(); break;
  case rcAllDestinations: r.AllowAll(); break;
  case rcOrientation: FReportHeader.Orientation = ReadEnum(poDefault); break;
  case rcPaperBin: r.SelectBin(ReadText()); break;
  default:
    // Without a length there is no way to step over an unknown record, so playing stops here.
    RaiseNdrError(QStringLiteral("Unexpected code [%1] found in report file.").arg(code));
  }
}

} // namespace qx
