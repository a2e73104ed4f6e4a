// The page composer: construction, units, margins and sections, the cursor and lines,
// columns, saved positions and the page cycle.

#include "report/engine/composer/RpBase.h"

#include "report/engine/composer/RpPrinterDevice.h"

#include "platform/gfx/Canvas.h"
#include "platform/sys/Rounding.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace qx {

namespace {

// Positions are sums of doubles: a line that ends on the section bottom may come out a
// rounding error above or below it. Comparisons allow for that, far below a device pixel.
constexpr double PositionTolerance = 1e-9;

// The whole part of a count of lines or columns, held within the int range: a tiny line
// height or column width saturates instead of overflowing; not a number counts as 0.
int WholeCount(double value) { return RoundHalfEven(std::floor(value)); }

} // namespace

TBaseReport::TBaseReport(TComponent* owner) : TRPBaseComponent(owner) {
  // The report font: Arial 10 points, every style off.
  FBaseFont.Name = QStringLiteral("Arial");
  FBaseFont.Color = clBlack;
  FBaseFont.CharSet = DEFAULT_CHARSET;
  FBaseFont.Size = 10;
  FBaseFont.Height = PointsToInches(10);
  FBaseFont.Width = 0;
  // Ascent and descent start as equal halves, so together they make up the height: about 0.069
  // inch each for 10 points.
  FBaseFont.Ascent = FBaseFont.Height / 2;
  FBaseFont.Descent = FBaseFont.Height / 2;
  FBaseFont.InternalLeading = 0;
  FBaseFont.Align = faBaseline;
  // All ten font slots hold the report font from the start, whereas the saved positions and tab
  // lists start empty.
  FSavedFonts.fill(FBaseFont);
  // Makes the first ResetLineHeight of a run select the font.
  FFontChangedFlag = true;
  CreateLineLists();

  FPrinterIndex = NoPrinters() ? -1 : PrinterDeviceOrNil()->DeviceIndex();
  ResetPrinter();

  FCurrentPage = 0;
  SetCopies(1);
  SetTextBKMode(bkTransparent);
  // Handlers added later go in front of this one, so buffered lines are drawn after whatever those
  // handlers add to the page.
  AddReportEvent(reEndPage, this, [this](TComponent*) { DrawBufferedLines(); });
}

TBaseReport::~TBaseReport() {
  if (FPrinting) {
    TRpPrinterDevice* printer = PrinterDeviceOrNil();
    if (printer && !NoPrinters() && printer->Printing()) {
      try {
        printer->Abort();
      } catch (...) {
        // A destructor cannot report a spooler refusal; the job is abandoned either way.
      }
    }
  }
  // The hooked canvas must still exist here. Its font gets its earlier change handler back, so no
  // notification reaches a destroyed composer.
  if (FHookedCanvas) FHookedCanvas->Font.OnChange = FSavedFontChange;
}

void TBaseReport::AssignTo(TBaseReport& dest) const {
  dest.FFirstPage = FFirstPage;
  dest.FLastPage = FLastPage;
  dest.FSelection = FSelection;
  dest.SetStatusLabel(StatusLabel());
  dest.FStatusFormat = FStatusFormat;
  dest.FStatusText = FStatusText;
  dest.FLineHeightMethod = FLineHeightMethod;
  dest.FLineHeight = FLineHeight;
  dest.FLinesPerInch = FLinesPerInch;
  // Units go first: the margin setters below convert with the target's own factor. They also
  // measure the right and bottom margins from the target's sheet, so those lines can differ from
  // the source's.
  dest.FUnits = FUnits;
  dest.FUnitsFactor = FUnitsFactor;
  dest.SetMarginLeft(FMarginLeft);
  dest.SetMarginRight(FMarginRight);
  dest.SetMarginTop(FMarginTop);
  dest.SetMarginBottom(FMarginBottom);
  dest.FTabShade = FTabShade;
  dest.TabColor = TabColor;
  dest.BoxLineColor = BoxLineColor;
  dest.Title = Title;
  dest.SetTextBKMode(FTextBKMode);
  dest.SetCopies(FCopies);
  dest.SetOrientation(FOrientation);
  dest.SetScaleX(FScaleX);
  dest.SetScaleY(FScaleY);
  dest.FMacroData = FMacroData;
  dest.OnPrint = OnPrint;
  dest.OnPrintPage = OnPrintPage;
  dest.OnBeforePrint = OnBeforePrint;
  dest.OnAfterPrint = OnAfterPrint;
  dest.OnNewPage = OnNewPage;
  dest.OnNewColumn = OnNewColumn;
  dest.OnPrintHeader = OnPrintHeader;
  dest.OnPrintFooter = OnPrintFooter;
}

// ---- Refusals ----

void TBaseReport::CheckPrinting() const {
  if (!FPrinting) RaiseReportError(MsgNotPrinting());
  // Execute catches this one quietly, so an aborted drawing procedure unwinds without an error for
  // the caller.
  if (FAborted) throw EReportAbort();
}

void TBaseReport::CheckNotPrinting() const {
  if (FPrinting) RaiseReportError(MsgAlreadyPrinting());
}

// ---- Units and conversion ----

int TBaseReport::XI2D(double pos) const {
  // Scale and zoom are percentages, hence the 10000. The waste is a physical strip, so it comes
  // off after scaling: at 300 dpi, 100 percent and 0.25 inch of waste, position 1 gives (1 - 0.25)
  // * 300 = 225.
  return RoundHalfEven(((pos + FOriginX) * FScaleX * FZoom / 10000.0 - FLeftWaste) * FXDPI) + FAddX;
}

int TBaseReport::YI2D(double pos) const {
  return RoundHalfEven(((pos + FOriginY) * FScaleY * FZoom / 10000.0 - FTopWaste) * FYDPI) + FAddY;
}

double TBaseReport::XD2I(int pos) const {
  // The inverse of XI2D without the rounding, so a position taken to pixels and back can shift by
  // up to half a pixel. Scale and zoom must not be zero.
  return ((pos - FAddX) / double(FXDPI) + FLeftWaste) * 10000.0 / (FScaleX * FZoom) - FOriginX;
}

double TBaseReport::YD2I(int pos) const {
  return ((pos - FAddY) / double(FYDPI) + FTopWaste) * 10000.0 / (FScaleY * FZoom) - FOriginY;
}

TPoint TBaseReport::CreatePoint(double x, double y) const { return {XU2D(x), YU2D(y)}; }

TRect TBaseReport::CreateRect(double x1, double y1, double x2, double y2) const {
  return {XU2D(x1), YU2D(y1), XU2D(x2), YU2D(y2)};
}

void TBaseReport::SetUnits(TPrintUnits units) {
  FUnits = units;
  // unUser has no factor of its own and keeps the one in force.
  if (units != unUser) FUnitsFactor = FactorOfUnits(units);
}

void TBaseReport::SetUnitsFactor(double factor) {
  // Written as a negation so that not-a-number is refused too; the factor is a divisor in every
  // conversion to inches.
  if (!(factor > 0)) return;
  FUnitsFactor = factor;
  FUnits = UnitsOfFactor(factor);
}

// ---- Margins and sections ----

double TBaseReport::SheetWidthInch() const {
  if (NoPrinters()) return FNoPrinterPageWidth;
  // The device width leaves out the unprintable strips, so they are added back: 2400 pixels at 300
  // dpi with 0.25 inch on each side make 8.5 inches.
  return Device().PageWidth() / double(FXDPI) + FLeftWaste + FRightWaste;
}

double TBaseReport::SheetHeightInch() const {
  if (NoPrinters()) return FNoPrinterPageHeight;
  return Device().PageHeight() / double(FYDPI) + FTopWaste + FBottomWaste;
}

void TBaseReport::SetMarginLeft(double value) {
  FMarginLeft = value;
  FLeftMarginLine = XU2I(value);
  // Setting a margin also moves the section edge onto it, dropping a section set before; the
  // cursor stays put.
  FSectionLeft = FLeftMarginLine;
}

void TBaseReport::SetMarginTop(double value) {
  FMarginTop = value;
  FTopMarginLine = YU2I(value);
  FSectionTop = FTopMarginLine;
}

void TBaseReport::SetMarginRight(double value) {
  FMarginRight = value;
  // The right margin is measured from the far edge: 1 inch on an 8.5 inch sheet puts the line at
  // 7.5.
  FRightMarginLine = SheetWidthInch() - XU2I(value);
  FSectionRight = FRightMarginLine;
}

void TBaseReport::SetMarginBottom(double value) {
  FMarginBottom = value;
  FBottomMarginLine = SheetHeightInch() - YU2I(value);
  FSectionBottom = FBottomMarginLine;
}

void TBaseReport::SetSectionLeft(double value) {
  FSectionLeft = XU2I(value);
  // The cursor is pulled inside only when it lies beyond the edge being moved.
  if (FCursorX < FSectionLeft) FCursorX = FSectionLeft;
}

void TBaseReport::SetSectionTop(double value) {
  FSectionTop = YU2I(value);
  if (FCursorY < FSectionTop) FCursorY = FSectionTop;
}

void TBaseReport::SetSectionRight(double value) {
  FSectionRight = XU2I(value);
  if (FCursorX > FSectionRight) FCursorX = FSectionRight;
}

void TBaseReport::SetSectionBottom(double value) {
  FSectionBottom = YU2I(value);
  if (FCursorY > FSectionBottom) FCursorY = FSectionBottom;
}

void TBaseReport::ResetSection() {
  FSectionLeft = FLeftMarginLine;
  FSectionRight = FRightMarginLine;
  FSectionTop = FTopMarginLine;
  FSectionBottom = FBottomMarginLine;
}

// ---- Cursor and lines ----

void TBaseReport::SetYPos(double value) {
  ResetLineHeight();
  FCursorY = YU2I(value);
}

void TBaseReport::GotoXY(double x, double y) {
  SetXPos(x);
  SetYPos(y);
}

void TBaseReport::Cr() { FCursorX = LineStartPos(); }

void TBaseReport::Lf() {
  // The height is refreshed first, so the step down follows the font now in use.
  ResetLineHeight();
  ++FLineNum;
  FCursorY += FLineHeight;
}

void TBaseReport::SoftLine() {
  // LinesLeft counts the current line, so more than 1 means another one fits. The last column
  // steps down regardless and leaves the page change to the end-of-section handler.
  if (FColumnNum >= FColumns || LinesLeft() > 1) {
    Cr();
    Lf();
  } else {
    SetLineNum(1);
    SetColumnNum(FColumnNum + 1);
    DoNewColumn();
  }
  ResetTabs();
  // Fires as soon as the line just reached touches the section bottom, while that line can still
  // be printed.
  if (LineBottomInch() >= FSectionBottom - PositionTolerance) DoEndOfSection();
}

void TBaseReport::NewLine() {
  SoftLine();
  NewPara();
}

void TBaseReport::GotoHeader() {
  ResetLineHeight();
  FCursorX = LineStartPos();
  // The baseline is placed so that the top of the line meets the section top.
  FCursorY = FSectionTop + FLineHeight - FDescent;
}

void TBaseReport::GotoFooter() {
  ResetLineHeight();
  FCursorX = LineStartPos();
  FCursorY = FSectionBottom - FDescent;
}

void TBaseReport::Home() {
  SetColumnNum(1);
  SetLineNum(1);
}

void TBaseReport::SetTopOfPage() {
  FSectionTop = FCursorY + FDescent;
  FLineNum = 0;
}

void TBaseReport::SetLineNum(int value) {
  ResetLineHeight();
  ResetTabs();
  FCursorX = LineStartPos();
  FLineNum = value;
  FCursorY = FSectionTop + value * FLineHeight - FDescent;
}

int TBaseReport::LinesLeft() const {
  const double fontBottom = FCursorY + FDescent;
  // Even the current line does not fit once its font bottom is below the section.
  if (fontBottom > FSectionBottom + PositionTolerance) return 0;
  // A line height of zero would fit any number of lines; count only the current one.
  if (!(FLineHeight > 0)) return 1;
  return WholeCount(std::floor((FSectionBottom - fontBottom) / FLineHeight + PositionTolerance) + 1);
}

int TBaseReport::ColumnLinesLeft() const {
  const double fontBottom = FCursorY + FDescent;
  // In an earlier column a full column is not the end, since the columns after it still count.
  if (fontBottom > FSectionBottom + PositionTolerance && FColumnNum >= FColumns) return 0;
  const int lines = LinesLeft();
  if (FColumnNum >= FColumns || !(FLineHeight > 0)) return lines;
  const double perColumn = std::floor((FSectionBottom - FSectionTop) / FLineHeight + PositionTolerance);
  // With 3 lines left in column 1 of 3 and 40 per column, this gives 3 + 40 * 2 = 83. The
  // subtraction is done in doubles so it cannot overflow.
  return WholeCount(lines + perColumn * (double(FColumns) - FColumnNum));
}

// The height itself changes at the next ResetLineHeight within a run.
void TBaseReport::SetLineHeightMethod(TLineHeightMethod method) { FLineHeightMethod = method; }

void TBaseReport::SetLinesPerInch(int value) {
  // Zero or less is ignored, because ResetLineHeight divides by this value.
  if (value > 0) FLinesPerInch = value;
}

void TBaseReport::SetLineHeight(double value) {
  FLineHeight = YU2I(value);
  // Without this switch the next ResetLineHeight would replace the given height.
  FLineHeightMethod = lhmUser;
}

void TBaseReport::ResetLineHeight() {
  // Outside a run no font is selected, and height, ascent and descent keep their last values.
  if (!FPrinting) return;
  if (FFontChangedFlag) {
    SelectRPFont();
    SelectCanvasFont();
  }
  FAscent = FBaseFont.Ascent;
  FDescent = FBaseFont.Descent;
  switch (FLineHeightMethod) {
  case lhmLinesPerInch: FLineHeight = 1.0 / FLinesPerInch; break;
  case lhmFont: FLineHeight = FBaseFont.Size / 60.0; break;  // 1.2 ems: points / 72 * 1.2
  case lhmUser: break;
  }
}

void TBaseReport::AdjustLine() {
  // LineTop() is evaluated before SetLineTop refreshes the metrics, so after a font change the
  // line keeps its old top and gets the new height.
  if (FPrinting) SetLineTop(LineTop());
}

void TBaseReport::SetLineTop(double value) {
  ResetLineHeight();
  FCursorY = YU2I(value) + FLineHeight - FDescent;
}

void TBaseReport::SetLineMiddle(double value) {
  ResetLineHeight();
  // Inverts LineMiddle: the line bottom lies half a line height below the given middle, and the
  // baseline a descent above that.
  FCursorY = YU2I(value) + FLineHeight / 2 - FDescent;
}

void TBaseReport::SetLineBottom(double value) {
  ResetLineHeight();
  FCursorY = YU2I(value) - FDescent;
}

void TBaseReport::SetFontTop(double value) {
  ResetLineHeight();
  FCursorY = YU2I(value) + FAscent;
}

void TBaseReport::SetFontBaseline(double value) {
  ResetLineHeight();
  FCursorY = YU2I(value);
}

void TBaseReport::SetFontBottom(double value) {
  ResetLineHeight();
  FCursorY = YU2I(value) - FDescent;
}

// ---- Columns ----

void TBaseReport::SetColumns(int newColumns, double between) {
  if (newColumns < 1) newColumns = 1;
  // The stored width includes the gap. The last column needs none, so one gap is added first: 7.5
  // inches, 3 columns and a 0.25 gap give 2.583 each, of which 2.333 is text.
  FColumnWidth = (FSectionRight - FSectionLeft + XU2I(between)) / newColumns;
  FColumnGap = XU2I(between);
  FColumns = newColumns;
  SetColumnNum(1);
  DoNewColumn();
}

void TBaseReport::SetColumnWidth(double width, double between) {
  const double sectionWidth = FSectionRight - FSectionLeft;
  // A width and gap that sum to zero or less fall back to the whole section. Otherwise the count
  // is rounded down with a gap counted for every column: 7.5 inches at 2 + 0.25 hold 3.
  FColumnWidth = width + between > 0 ? XU2I(width + between) : sectionWidth;
  FColumnGap = XU2I(between);
  // A section without width still holds the one column it falls back to; a section that
  // ends before it starts holds none.
  FColumns = FColumnWidth > 0 ? std::max(0, WholeCount(sectionWidth / FColumnWidth)) : 1;
  SetColumnNum(1);
  DoNewColumn();
}

// Unlike the two setters above, this fires no OnNewColumn.
void TBaseReport::ClearColumns() {
  FColumnWidth = FSectionRight - FSectionLeft;
  FColumnGap = 0;
  FColumns = 1;
  SetColumnNum(1);
}

void TBaseReport::SetColumnNum(int value) {
  FColumnNum = value;
  FCursorX = LineStartPos();
  ResetTabs();
}

void TBaseReport::NewColumn() {
  // After the last column the next one is column 1 of a new page, and OnNewColumn is not fired
  // here.
  if (FColumnNum >= FColumns) {
    NewPage();
    return;
  }
  SetLineNum(1);
  SetColumnNum(FColumnNum + 1);
  DoNewColumn();
}

// FColumnWidth already contains the gap: with the section at 1 and a width of 2.5, column 3 starts
// at 6.
double TBaseReport::LineStartPos() const { return FSectionLeft + (FColumnNum - 1) * FColumnWidth; }

// ---- Saved positions ----

bool TBaseReport::PushPos() {
  FPositionStack.push_back({FCursorX, FCursorY});
  return true;
}

bool TBaseReport::PopPos() {
  // An empty stack leaves the cursor where it is.
  if (FPositionStack.empty()) return false;
  FCursorX = FPositionStack.back().X;
  FCursorY = FPositionStack.back().Y;
  FPositionStack.pop_back();
  return true;
}

bool TBaseReport::SavePos(int index) {
  if (index < 1 || index > 10) return false;
  FSavedPositions[std::size_t(index - 1)] = TCursorPosition{FCursorX, FCursorY};
  return true;
}

bool TBaseReport::RestorePos(int index) {
  // Callers number the slots 1 to 10. A slot never saved is refused, and a restored one keeps its
  // position for further use, unlike PopPos.
  if (index < 1 || index > 10 || !FSavedPositions[std::size_t(index - 1)]) return false;
  FCursorX = FSavedPositions[std::size_t(index - 1)]->X;
  FCursorY = FSavedPositions[std::size_t(index - 1)]->Y;
  return true;
}

// ---- Events ----

void TBaseReport::DoPrint() {
  if (OnPrint) OnPrint(this);
}

// The handler receives FCurrentPage by reference and can renumber the page. Without a handler the
// false ends the page loop in Execute.
bool TBaseReport::DoPrintPage() { return OnPrintPage ? OnPrintPage(this, FCurrentPage) : false; }

void TBaseReport::DoBeforePrint() {
  if (!OnBeforePrint) return;
  OnBeforePrint(this);
  // The handler may have asked for another orientation, so it is applied again after the call.
  if (!(FOrientation == poDefault && FPendingOrientation == poDefault)) ApplyOrientation();
}

void TBaseReport::DoAfterPrint() {
  if (OnAfterPrint) OnAfterPrint(this);
}

void TBaseReport::DoNewPage() {
  if (OnNewPage) OnNewPage(this);
}

void TBaseReport::DoNewColumn() {
  if (OnNewColumn) OnNewColumn(this);
}

void TBaseReport::DoPrintHeader() {
  if (OnPrintHeader) OnPrintHeader(this);
}

void TBaseReport::DoPrintFooter() {
  if (OnPrintFooter) OnPrintFooter(this);
}

void TBaseReport::DoEndOfSection() {
  if (OnEndOfSection) OnEndOfSection(this);
}

void TBaseReport::AddReportEvent(TReportEventType type, const void* key, TNotifyEvent handler) {
  auto& list = type == reBeginPage ? FBeginPageHandlers : FEndPageHandlers;
  // Inserted at the front, so the newest handler runs first. The same key may be registered more
  // than once.
  list.insert(list.begin(), THandler{key, std::move(handler)});
}

void TBaseReport::RemoveReportEvent(TReportEventType type, const void* key) {
  auto& list = type == reBeginPage ? FBeginPageHandlers : FEndPageHandlers;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->Key == key) {
      // Removes one entry only, the most recently added with this key.
      list.erase(it);
      return;
    }
}

void TBaseReport::FireReportEvents(TReportEventType type) {
  // A copy: a handler may add or remove handlers.
  const std::vector<THandler> list = type == reBeginPage ? FBeginPageHandlers : FEndPageHandlers;
  // A handler removed during this round is still called from the copy, so what it refers to must
  // live until the round ends.
  for (const THandler& h : list)
    if (h.Call) h.Call(this);
}

// ---- Destinations ----

void TBaseReport::AllowPreviewOnly() {
  // Bit n permits destination kind n. Bit 0 is cleared and bit 1 set, while the higher kinds keep
  // their state: 0x1F becomes 0x1E.
  FValidDestinations = std::uint8_t((FValidDestinations & ~1u) | 2u);
}

void TBaseReport::AllowPrinterOnly() {
  FValidDestinations = std::uint8_t((FValidDestinations & ~2u) | 1u);
}

void TBaseReport::AllowAll() { FValidDestinations = std::uint8_t(FValidDestinations | 3u); }

bool TBaseReport::OutputInvalid() const {
  const int kind = GetDestination();
  // The range test comes before the shift, which would be undefined for a negative kind; the mask
  // has eight bits.
  return FPageInvalid || kind < 0 || kind > 7 || !(FValidDestinations & (1u << kind));
}

// ---- The page cycle ----

void TBaseReport::Execute() {
  ApplyOrientation();
  std::exception_ptr failure;
  FRunFailed = false;
  try {
    Start();
    // OnPrint takes precedence over OnPrintPage. With neither set DoPrint still runs, so a
    // descendant's override gets its turn. In the page loop, a true result asks for another page.
    if (OnPrint || !OnPrintPage) {
      DoPrint();
    } else {
      while (!FAborted && DoPrintPage()) NewPage();
    }
  } catch (const EReportAbort&) {
    // The run was aborted: the drawing procedure ends quietly and the run finishes.
  } catch (...) {
    failure = std::current_exception();
  }
  // A run that began is finished, also when the drawing raised an error; that error is the
  // one the caller sees.
  FRunFailed = failure != nullptr;
  // A Start that failed before the run began leaves nothing to finish.
  if (FPrinting) {
    try {
      Finish();
    } catch (const EReportAbort&) {
    } catch (...) {
      // An error from Finish is reported only if the drawing raised none.
      if (!failure) failure = std::current_exception();
    }
  }
  FRunFailed = false;
  if (failure) std::rethrow_exception(failure);
}

void TBaseReport::NewPage() {
  // Comes before the margins below, as a new orientation can change the sheet size they are
  // measured from.
  ApplyOrientation();
  CheckPrinting();
  ++FCurrentPage;
  UpdateStatus();
  // Pages outside the selection are still counted and composed, but OutputInvalid reports them as
  // not to be output.
  FPageInvalid = !(PageSelected(FCurrentPage) && !FAborted);
  FOriginX = 0;
  FOriginY = 0;
  ResetTabs();
  // Right and bottom lines depend on the sheet size and are computed anew; left and top lines do
  // not.
  SetMarginBottom(FMarginBottom);
  SetMarginRight(FMarginRight);
  ResetSection();
  // Needs the section reset above, because the cursor is placed from its left and top edges.
  Home();
}

void TBaseReport::AbortPage() {
  CheckPrinting();
  if (FPageInvalid) return;
  FPageInvalid = true;
  // The next NewPage reuses the number: aborting page 5 leaves 4, then 5 again. The check above
  // keeps a second call from counting back twice.
  --FCurrentPage;
}

void TBaseReport::Abort() {
  // Only flags are set here; the drawing procedure stops at its next CheckPrinting, and until then
  // the invalid page keeps output away.
  FAborted = true;
  FPageInvalid = true;
}

void TBaseReport::Reset() {
  TCanvas& canvas = Canvas();
  canvas.Brush.SetColor(clBlack);
  canvas.Brush.SetStyle(TBrushStyle::bsClear);
  canvas.Pen.SetColor(clBlack);
  canvas.Pen.SetStyle(TPenStyle::psSolid);
  canvas.Pen.SetWidth(1);
  canvas.Pen.SetMode(TPenMode::pmCopy);
  FOriginX = 0;
  FOriginY = 0;
  ClearColumns();
  ClearTabs();
  ResetSection();
  Home();
  TabJustify = tjNone;
}

void TBaseReport::AdvanceCursor(double distance) {
  // The distance is a printed length, while XI2D scales the cursor again, so the scale is divided
  // out: at 200 percent, 1 inch moves the cursor by 0.5.
  const double inches = distance / FUnitsFactor * 10000.0;
  if (FBaseFont.Rotation == 0) {
    FCursorX += inches / (FScaleX * FZoom);
    return;
  }
  const double r = FBaseFont.Rotation * std::numbers::pi / 180.0;
  FCursorX += std::cos(r) * inches / (FScaleX * FZoom);
  // Y grows downwards, so text rotated by 90 degrees moves the cursor up and leaves X practically
  // unchanged.
  FCursorY -= std::sin(r) * inches / (FScaleY * FZoom);
}

} // namespace qx
