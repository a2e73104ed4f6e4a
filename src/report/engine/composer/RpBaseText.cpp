// The page composer's text side: printing at the cursor, at positions and at tab stops,
// tab stops with their boxes and shading, the report font with its cache of platform
// fonts, and text measuring.

#include "report/engine/composer/RpBase.h"

#include "report/engine/composer/RpRPTF.h"

#include "platform/gfx/Canvas.h"
#include "platform/sys/Rounding.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// The start shared by the tokens that Macro returns. TruncateText looks for it.
const QString MacroTokenStart = QString(QChar(0xFD)) + QStringLiteral("$RPC");

// Font heights asked of the platform, in pixels either way. Far above any printed font,
// the limit keeps the platform's metrics of a font (ascent plus descent, advances) within
// integer range whatever size the codes of a text ask for, and lets a count be negated.
constexpr double MaxFontPixels = 1 << 20;

int FontPixelCount(double pixels) {
  return RoundHalfEven(std::clamp(pixels, -MaxFontPixels, MaxFontPixels));
}

// Removes the last character; a surrogate pair is one character.
void RemoveLastChar(QString& text) {
  if (text.isEmpty()) return;
  qsizetype n = 1;
  if (text.size() >= 2 && text.back().isLowSurrogate() && text[text.size() - 2].isHighSurrogate())
    n = 2;
  text.chop(n);
}

} // namespace

// ---- Printing ----

void TBaseReport::PrintPiecesAtCursor(const QString& piece) {
  // Only the first piece after a tab is placed by the stop. Clearing FOnTab makes later pieces
  // follow on from the cursor. Stops are held as positions in the first column, so a stop at 1
  // inch with columns 3 inches wide lies at 4 inches in column 2.
  if (FOnTab && FTabList && !FTabList->empty() && FCurrentTab >= 0) {
    const TTab tab = (*FTabList)[std::size_t(FCurrentTab)];
    // A TabJustify other than tjNone overrides the stop's own justification.
    const TPrintJustify justify = TabJustify != tjNone ? TPrintJustify(TabJustify) : tab.Justify;
    PrintJustify(piece, tab.Pos + FColumnWidth * (FColumnNum - 1), justify, tab.Margin, tab.Width);
    FOnTab = false;
    return;
  }
  PrintLeftInch(piece, FCursorX);
}

// Each tab character moves to the next stop, and the text between tabs is printed there. The last
// piece is printed even when it is empty, so a text ending in a tab still takes the cursor to that
// stop and uses it up.
void TBaseReport::Print(const QString& text) {
  qsizetype start = 0;
  for (qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0;
       tab = text.indexOf(QLatin1Char('\t'), start)) {
    if (tab > start) PrintPiecesAtCursor(text.mid(start, tab - start));
    Tab(NoTabOverride, NoTabOverride, NoTabOverride, NoTabOverride, NoTabOverride);
    start = tab + 1;
  }
  PrintPiecesAtCursor(text.mid(start));
}

void TBaseReport::Println(const QString& text) {
  Print(text);
  NewLine();
}

void TBaseReport::PrintXY(double x, double y, const QString& text) {
  SetYPos(y);
  PrintJustify(text, XU2I(x), pjLeft, 0, 0);
}

void TBaseReport::PrintLeft(const QString& text, double pos) {
  PrintJustify(text, XU2I(pos), pjLeft, 0, 0);
}

// With a width of 0, pos itself is the anchor: the centre of the text here, and its right edge in
// PrintRight.
void TBaseReport::PrintCenter(const QString& text, double pos) {
  PrintJustify(text, XU2I(pos), pjCenter, 0, 0);
}

void TBaseReport::PrintRight(const QString& text, double pos) {
  PrintJustify(text, XU2I(pos), pjRight, 0, 0);
}

void TBaseReport::PrintBlock(const QString& text, double pos, double width) {
  PrintJustify(text, XU2I(pos), pjBlock, 0, XU2I(width));
}

// Positions are in inches. The margin moves left text in from the left edge and right text in from
// the right edge, narrows block text on both sides and does not affect centred text. With xPos 2,
// width 3 and margin 0.1, left text starts at 2.1, right text ends at 4.9, centred text has its
// middle at 3.5 and block text fills 2.1 to 4.9.
void TBaseReport::PrintJustify(const QString& text, double xPos, TPrintJustify justify,
                               double margin, double width) {
  switch (justify) {
  case pjCenter: PrintCenterInch(text, xPos + width / 2); return;
  case pjRight: PrintRightInch(text, xPos + width - margin); return;
  case pjBlock: PrintBlockInch(text, xPos + margin, width - 2 * margin); return;
  case pjLeft: break;
  }
  // Tab characters go to fixed stops every FixedTabWidth from xPos. While the pieces before
  // the last are printed, font pushes and pops do nothing, so that in-band codes met in one
  // piece stay in force for the next.
  double x = xPos + margin;
  const double step = XU2I(FixedTabWidth);
  QString rest = text;
  for (qsizetype tab = rest.indexOf(QLatin1Char('\t')); tab >= 0;
       tab = rest.indexOf(QLatin1Char('\t'))) {
    FBlockText = true;
    if (tab > 0) {
      PrintLeftInch(rest.left(tab), x);
      x = FCursorX;
    }
    // Goes to the first stop beyond x, counted from xPos without the margin. With xPos 1 and a
    // step of 0.5, an x of 1.2 goes to 1.5. The added 0.001 treats an x that rounding left just
    // short of a stop as being on it, so 1.4995 goes to 2.0. If the step is not positive, the
    // pieces simply follow one another.
    if (step > 0) x = xPos + (std::floor((x - xPos + 0.001) / step) + 1) * step;
    rest.remove(0, tab + 1);
  }
  FBlockText = false;
  PrintLeftInch(rest, x);
}

void TBaseReport::PrintHeader(const QString& text, TPrintJustify justify) {
  GotoHeader();
  PrintJustify(text, FSectionLeft, justify, 0, FSectionRight - FSectionLeft);
}

void TBaseReport::PrintFooter(const QString& text, TPrintJustify justify) {
  GotoFooter();
  PrintJustify(text, FSectionLeft, justify, 0, FSectionRight - FSectionLeft);
}

// Lines up texts on a character, such as the point in a column of amounts: for "12.50" the "12"
// ends at xPos and ".50" starts there. A text without the character ends at xPos.
void TBaseReport::PrintCharJustify(const QString& text, QChar ch, double xPos) {
  const qsizetype at = text.indexOf(ch);
  if (at < 0) {
    PrintRight(text, xPos);
    return;
  }
  PrintRight(text.left(at), xPos);
  PrintLeft(text.mid(at), xPos);
}

void TBaseReport::PrintTab(const QString& text) {
  // The tab comes first because TabWidth(0) below reads the stop that has just become current.
  // Print then finds FOnTab set and places the text by that stop.
  Tab(NoTabOverride, NoTabOverride, NoTabOverride, NoTabOverride, NoTabOverride);
  Print(TruncateText(text, TabWidth(0)));
}

QString TBaseReport::TruncateText(const QString& value, double width) {
  // A macro token is not yet the text that will be printed, so its width says nothing, and cutting
  // into it would destroy it.
  if (value.contains(MacroTokenStart)) return value;
  QString text = value;
  while (!text.isEmpty() && TextWidth(text) > width) {
    // Codes at the end are removed whole before a character is dropped, since taking one character
    // off a code would leave a broken one. For "ab" followed by a code, one pass leaves "a". A
    // suffix with no prefix before it clears the text.
    while (text.endsWith(RPTFSuffix)) {
      const qsizetype start = text.lastIndexOf(RPTFPrefix);
      if (start < 0) text.clear();
      else text.truncate(start);
    }
    RemoveLastChar(text);
  }
  return text;
}

// The result is in report units. An empty text counts as one pixel, not zero. Plain text is
// measured with the report font selected, and the canvas font is put back afterwards; text with
// in-band codes is measured by RptfTextExtent. At 600 dots per inch and a scale of 100, 300 pixels
// are half an inch.
double TBaseReport::TextWidth(const QString& text) {
  CheckPrinting();
  int pixels = 1;
  if (text.contains(RPTFPrefix)) {
    pixels = RptfTextExtent(*this, text);
  } else if (!text.isEmpty()) {
    SelectRPFont();
    pixels = Device().TextWidth(text);
    SelectCanvasFont();
  }
  return XI2U(MeasuredToInchesX(pixels));
}

// Unlike TextWidth, this returns the canvas's own measure, with no conversion to report units.
TSize TBaseReport::GetTextExtent(const QString& value) {
  if (value.isEmpty()) return {0, 0};
  return Canvas().TextExtent(value);
}

void TBaseReport::StartLink(const QString& hyperlink) {
  FHyperLink = hyperlink;
  HyperLinkChanged();
}

void TBaseReport::EndLink() {
  FHyperLink.clear();
  HyperLinkChanged();
}

// The text stands between two A codes, the first carrying the hyperlink and the second empty.
QString TBaseReport::MakeLink(const QString& displayText, const QString& hyperlink) const {
  return QString(RPTFPrefix) + QLatin1Char('A') + hyperlink + RPTFSuffix + displayText +
         RPTFPrefix + QLatin1Char('A') + RPTFSuffix;
}

// ---- Tab stops ----

void TBaseReport::SetTab(double newPos, TPrintJustify newJustify, double newWidth,
                         double newMargin, int newLines, int newShade) {
  // The first stop creates the list, and FBeforeTabs makes the next call of Tab go to the first
  // stop instead of past it.
  if (!FTabList) {
    FTabList.emplace();
    FBeforeTabs = true;
  }
  TTab tab;
  // A negative position puts the new stop directly after the current one. As each new stop becomes
  // current, repeated calls build adjoining boxes: after a stop at 1 inch that is 2 inches wide,
  // the next begins at 3. With no current stop, the left margin is used.
  if (newPos < 0) {
    if (FCurrentTab >= 0 && FCurrentTab < int(FTabList->size())) {
      const TTab& current = (*FTabList)[std::size_t(FCurrentTab)];
      tab.Pos = current.Pos + current.Width;
    } else {
      tab.Pos = FLeftMarginLine;
    }
  } else {
    tab.Pos = XU2I(newPos);
  }
  tab.Justify = newJustify;
  // Without a width the stop has no box, and the margin, lines and shade passed in are ignored.
  if (newWidth > 0) {
    tab.Width = XU2I(newWidth);
    tab.Margin = newMargin / 100.0;  // hundredths of an inch, whatever the units
    // The sides are bits that add up: 1 left, 2 right, 4 top and 8 bottom, so 5 draws left and top
    // and 15 the whole box.
    tab.Left = newLines & 1;
    tab.Right = newLines & 2;
    tab.Top = newLines & 4;
    tab.Bottom = newLines & 8;
    tab.Shade = std::uint8_t(std::clamp(newShade, 0, 255));
  }
  FTabList->push_back(tab);
  FCurrentTab = int(FTabList->size()) - 1;
}

// The ends are in inches. NoTabOverride leaves the choice to the stop's flag and draws with the
// saved pen, which is assigned again because an earlier side may have changed the pen. A width of
// 0 suppresses the side, and other widths draw a solid black line. The caller restores the pen.
void TBaseReport::TabBorder(double x1, double y1, double x2, double y2, int width, bool flag,
                            const TPen& saved) {
  TCanvas& canvas = Canvas();
  if (width == NoTabOverride) {
    if (!flag) return;
    canvas.Pen.Assign(saved);
  } else {
    if (width == 0) return;
    SetPen(clBlack, TPenStyle::psSolid, width, TPenMode::pmCopy);
  }
  MoveTo(XI2U(x1), YI2U(y1));
  LineTo(XI2U(x2), YI2U(y2));
}

void TBaseReport::Tab(int leftWidth, int rightWidth, int topWidth, int bottomWidth,
                      int shadeOverride) {
  CheckPrinting();
  if (OutputInvalid()) return;
  const int count = FTabList ? int(FTabList->size()) : 0;
  // With three stops, successive calls make 0, 1, 2 and then -1 current. From there it stays at -1
  // until something such as ResetTabs sets FBeforeTabs again.
  if (FBeforeTabs) {
    FCurrentTab = count > 0 ? 0 : -1;
    FBeforeTabs = false;
  } else if (FCurrentTab >= 0 && FCurrentTab + 1 < count) {
    ++FCurrentTab;
  } else {
    FCurrentTab = -1;
  }
  if (FCurrentTab < 0) {
    FOnTab = false;
    return;
  }
  FOnTab = true;
  const TTab tab = (*FTabList)[std::size_t(FCurrentTab)];
  // A stop without a width only positions text, so there is no box to shade or frame.
  if (!(tab.Width > 0)) return;

  const double x1 = tab.Pos + FColumnWidth * (FColumnNum - 1);
  const double x2 = x1 + tab.Width;
  const double y1 = LineTopInch();
  const double y2 = LineBottomInch();
  TCanvas& canvas = Canvas();
  // An override wins, and an override of 0 turns shading off. Next comes the stop's own shade, and
  // the report-wide FTabShade applies only if that is 0.
  const int shade = shadeOverride != NoTabOverride ? shadeOverride
                    : tab.Shade != 0               ? tab.Shade
                                                   : FTabShade;
  if (shade != 0) {
    // Brush, pen and background mode belong to whoever uses the canvas next, so they are saved and
    // put back around the shading.
    TBrush savedBrush;
    savedBrush.Assign(canvas.Brush);
    TPen savedPen;
    savedPen.Assign(canvas.Pen);
    const TBkMode savedMode = canvas.BkMode;
    canvas.Brush.SetColor(ShadeColor(TabColor, std::uint8_t(std::clamp(shade, 0, 255))));
    canvas.Brush.SetStyle(TBrushStyle::bsSolid);
    canvas.Pen.SetColor(BoxLineColor);
    // A clear pen leaves the shading without an outline of its own; the sides are drawn separately
    // below.
    canvas.Pen.SetStyle(TPenStyle::psClear);
    canvas.Pen.SetWidth(1);
    canvas.Pen.SetMode(TPenMode::pmMask);
    canvas.BkMode = TBkMode::Transparent;
    TabRectangle(XI2U(x1), YI2U(y1), XI2U(x2), YI2U(y2));
    canvas.BkMode = savedMode;
    canvas.Brush.Assign(savedBrush);
    canvas.Pen.Assign(savedPen);
  }
  // The sides come after the shading, which would otherwise cover them. The saved pen serves
  // TabBorder for the sides without an override and is restored at the end, since an overridden
  // side changes the canvas pen.
  TPen savedPen;
  savedPen.Assign(canvas.Pen);
  const double height = FLineHeight;
  TabBorder(x1, y2, x1, y2 - height, leftWidth, tab.Left, savedPen);
  TabBorder(x2, y1, x2, y1 + height, rightWidth, tab.Right, savedPen);
  TabBorder(x1, y1, x2, y1, topWidth, tab.Top, savedPen);
  TabBorder(x2, y2, x1, y2, bottomWidth, tab.Bottom, savedPen);
  canvas.Pen.Assign(savedPen);
}

// Keeps the stops and only rewinds, so the next Tab goes to the first one.
void TBaseReport::ResetTabs() {
  FCurrentTab = -1;
  FBeforeTabs = true;
  FOnTab = false;
}

void TBaseReport::ClearTabs() {
  FTabList.reset();
  ResetTabs();
}

// Also empties the numbered slots of SaveTabs. Lists pushed by PushTabs stay on their stack.
void TBaseReport::ClearAllTabs() {
  ClearTabs();
  for (auto& slot : FSavedTabs) slot.reset();
}

// Index 0 means the current stop, and 1 upwards count the stops in the order they were added. The
// pointer leads into the list, so it must not be kept across a call that adds stops or replaces
// the list.
const TTab* TBaseReport::GetTab(int index) const {
  if (!FTabList) return nullptr;
  // This relies on FCurrentTab being -1 or a valid index. Code that replaces the list must
  // therefore reset it, as ClearTabs, PopTabs and RestoreTabs do.
  if (index == 0) return FCurrentTab >= 0 ? &(*FTabList)[std::size_t(FCurrentTab)] : nullptr;
  if (index >= 1 && index <= int(FTabList->size())) return &(*FTabList)[std::size_t(index - 1)];
  return nullptr;
}

double TBaseReport::TabStart(int index) const {
  const TTab* tab = GetTab(index);
  return tab ? XI2U(tab->Pos + tab->Margin) : 0;
}

double TBaseReport::TabEnd(int index) const {
  const TTab* tab = GetTab(index);
  return tab ? XI2U(tab->Pos + tab->Width - tab->Margin) : 0;
}

// The width left for text, with the margin taken off both sides: a stop 2 inches wide with a
// margin of 0.1 leaves 1.8 inches. Like TabStart and TabEnd, it gives 0 when there is no such
// stop.
double TBaseReport::TabWidth(int index) const {
  const TTab* tab = GetTab(index);
  return tab ? XI2U(tab->Width - 2 * tab->Margin) : 0;
}

// Closes a table by drawing only the top side of each box on the present line; the zeros suppress
// the other sides and the shading. A width of NoTabOverride leaves the choice to each stop's own
// top flag. The stops are rewound before and after, so the next line starts at the first one.
void TBaseReport::FinishTabBox(int width) {
  CheckPrinting();
  if (OutputInvalid()) return;
  ResetTabs();
  const int count = FTabList ? int(FTabList->size()) : 0;
  for (int i = 0; i < count; ++i) {
    Tab(0, 0, width, 0, 0);
    if (FCurrentTab < 0) break;
  }
  ResetTabs();
}

// Pushes a copy, so the present stops stay in use. With no list, nothing is pushed and the result
// is false, and a matching PopTabs would take an older entry.
bool TBaseReport::PushTabs() {
  if (!FTabList) return false;
  FTabStack.push_back(*FTabList);
  return true;
}

bool TBaseReport::PopTabs() {
  if (FTabStack.empty()) return false;
  FTabList = std::move(FTabStack.back());
  FTabStack.pop_back();
  // The first stop is current at once, so index 0 refers to it, yet FBeforeTabs still makes the
  // next Tab go to that same stop. RestoreTabs, by contrast, leaves no stop current.
  FCurrentTab = FTabList->empty() ? -1 : 0;
  FBeforeTabs = true;
  FOnTab = false;
  return true;
}

// Slots run from 1 to 10, and saving replaces what the slot held.
bool TBaseReport::SaveTabs(int index) {
  if (index < 1 || index > 10 || !FTabList) return false;
  FSavedTabs[std::size_t(index - 1)] = *FTabList;
  return true;
}

bool TBaseReport::RestoreTabs(int index) {
  if (index < 1 || index > 10 || !FSavedTabs[std::size_t(index - 1)]) return false;
  // The slot is copied, not moved, so it can be restored again.
  FTabList = *FSavedTabs[std::size_t(index - 1)];
  ResetTabs();
  return true;
}

void TBaseReport::SetTabShade(int value) { FTabShade = std::clamp(value, 0, 100); }

// ---- Fonts ----

int TBaseReport::CanvasFontPixels(double inches) const {
  // Scale and zoom are both percentages, hence the division by 10000. A height of 1/6 inch at 600
  // dots per inch gives 100 pixels at 100 and 100, and 50 pixels at a scale of 50.
  return FontPixelCount(inches * FYDPI * FScaleY * FZoom / 10000.0);
}

// Applies the zoom but not the scale. FontPixelsToInches is its inverse, apart from rounding and
// the limit.
int TBaseReport::FontPixels(double inches) const { return FontPixelCount(inches * FYDPI * FZoom / 100.0); }

double TBaseReport::FontPixelsToInches(int pixels) const { return pixels * 100.0 / (FYDPI * FZoom); }

double TBaseReport::MetricToInches(int pixels) const {
  return pixels * 10000.0 / (FYDPI * FScaleY * FZoom);
}

double TBaseReport::MeasuredToInchesX(int pixels) const { return pixels * FScaleX / (FXDPI * 100.0); }

void TBaseReport::SetCanvasFontHeightPixels(int pixels) {
  // A negative height asks for the character height (the em), as every report font does.
  Canvas().Font.SetHeight(-std::abs(pixels));
}

void TBaseReport::ApplyReportFontToCanvas() {
  TCanvasFont& font = Canvas().Font;
  // Each setter can fire the canvas font's OnChange. Without this flag, the first one would make
  // FontChanged copy a half-updated canvas font back over the report font.
  FFontChangeDisabled = true;
  font.SetName(FBaseFont.Name);
  font.SetColor(FBaseFont.Color);
  font.SetPitch(FBaseFont.Pitch);
  font.SetCharset(FBaseFont.CharSet);
  // At least one pixel, so that a very small font does not turn into a height of zero.
  SetCanvasFontHeightPixels(std::max(1, CanvasFontPixels(FBaseFont.Height)));
  font.SetStyle({FBaseFont.Bold, FBaseFont.Italic, FBaseFont.Underline, FBaseFont.Strikeout});
  FFontChangeDisabled = false;
}

void TBaseReport::SetFont(const QString& newName, double newSize) {
  // A size that is zero, negative or not a number leaves the font as it was.
  if (!(newSize > 0)) return;
  TCanvasFont& font = Canvas().Font;
  // Copying is held off until the canvas font is complete; the FontChanged call at the end then
  // takes over all of it in one go.
  FFontChangeDisabled = true;
  font.SetName(newName);
  SetCanvasFontHeightPixels(CanvasFontPixels(PointsToInches(newSize)));
  font.SetColor(clBlack);
  font.SetPitch(TFontPitch::fpDefault);
  font.SetCharset(DEFAULT_CHARSET);
  font.SetStyle({});
  FFontChangeDisabled = false;
  // The canvas font has no counterpart for these fields, so they are reset directly in the report
  // font.
  FBaseFont.Subscript = false;
  FBaseFont.Superscript = false;
  FBaseFont.Rotation = 0;
  FBaseFont.Width = 0;
  FBaseFont.Align = faBaseline;
  FFontChangedFlag = true;
  FontChanged();
}

// Builds a separate font that the caller owns. The report font does not change.
std::unique_ptr<TCanvasFont> TBaseReport::CreateFont(const QString& newName, int newSize) const {
  auto font = std::make_unique<TCanvasFont>();
  font->PixelsPerInch = FYDPI;
  font->SetName(newName);
  font->SetSize(newSize);
  font->SetPitch(TFontPitch::fpDefault);
  font->SetColor(clBlack);
  font->SetStyle({});
  return font;
}

// Works like SetFont with the values of another font, but leaves the report font's width and
// alignment as they are.
void TBaseReport::AssignFont(const TCanvasFont& source) {
  TCanvasFont& font = Canvas().Font;
  FFontChangeDisabled = true;
  font.SetName(source.Name());
  font.SetColor(source.Color());
  font.SetPitch(source.Pitch());
  font.SetCharset(source.Charset());
  SetCanvasFontHeightPixels(CanvasFontPixels(PointsToInches(source.Size())));
  font.SetStyle(source.Style());
  FFontChangeDisabled = false;
  FBaseFont.Subscript = false;
  FBaseFont.Superscript = false;
  FBaseFont.Rotation = 0;
  FFontChangedFlag = true;
  FontChanged();
}

void TBaseReport::SetBaseFont(const TSaveFont& source) {
  FBaseFont.Name = source.Name;
  FBaseFont.Color = source.Color;
  FBaseFont.Pitch = source.Pitch;
  FBaseFont.CharSet = source.CharSet;
  FBaseFont.Height = source.Height;
  // The size is worked out from the height, so the size in the source is ignored. Its width,
  // handle and metrics are not taken over either.
  FBaseFont.Size = InchesToPoints(source.Height);
  FBaseFont.Bold = source.Bold;
  FBaseFont.Underline = source.Underline;
  FBaseFont.Italic = source.Italic;
  FBaseFont.Strikeout = source.Strikeout;
  FBaseFont.Subscript = source.Subscript;
  FBaseFont.Superscript = source.Superscript;
  FBaseFont.Rotation = source.Rotation;
  FBaseFont.Align = source.Align;
  FFontChangedFlag = true;
  // The canvas must get the new font before FontChanged runs, because FontChanged copies the
  // canvas font into the report font and would bring the old one back.
  if (FHookedCanvas) ApplyReportFontToCanvas();
  FontChanged();
}

// Like the other setters that touch only the canvas font, this reaches the report font through the
// OnChange handler that HookCanvasFont installs.
void TBaseReport::SetFontName(const QString& value) { Canvas().Font.SetName(value); }

void TBaseReport::SetFontColor(TColor value) { Canvas().Font.SetColor(value); }

void TBaseReport::SetFontPitch(TFontPitch value) { Canvas().Font.SetPitch(value); }

void TBaseReport::SetFontCharset(int value) { Canvas().Font.SetCharset(value); }

void TBaseReport::SetFontSize(double value) {
  SetCanvasFontHeightPixels(CanvasFontPixels(PointsToInches(value)));
}

void TBaseReport::SetFontHeight(double value) {
  SetCanvasFontHeightPixels(std::max(1, CanvasFontPixels(YU2I(value))));
}

// The canvas font does not carry the width, so it is stored directly and the flag is raised by
// hand.
void TBaseReport::SetFontWidth(double value) {
  FBaseFont.Width = XU2I(value);
  FFontChangedFlag = true;
  FontChanged();
}

// The member pointer picks the one style to change. The present styles are read first, so the
// other three keep their values.
void TBaseReport::SetCanvasFontStyle(bool TFontStyles::*flag, bool value) {
  TFontStyles style = Canvas().Font.Style();
  style.*flag = value;
  Canvas().Font.SetStyle(style);
}

void TBaseReport::SetBold(bool value) { SetCanvasFontStyle(&TFontStyles::Bold, value); }

void TBaseReport::SetUnderline(bool value) { SetCanvasFontStyle(&TFontStyles::Underline, value); }

void TBaseReport::SetItalic(bool value) { SetCanvasFontStyle(&TFontStyles::Italic, value); }

void TBaseReport::SetStrikeout(bool value) { SetCanvasFontStyle(&TFontStyles::StrikeOut, value); }

void TBaseReport::SetSuperscript(bool value) {
  FBaseFont.Superscript = value;
  // Superscript and subscript exclude each other. Turning one off does not turn the other on.
  if (value) FBaseFont.Subscript = false;
  FFontChangedFlag = true;
  FontChanged();
}

void TBaseReport::SetSubscript(bool value) {
  FBaseFont.Subscript = value;
  if (value) FBaseFont.Superscript = false;
  FFontChangedFlag = true;
  FontChanged();
}

void TBaseReport::SetFontRotation(int value) {
  // Whole turns are dropped and the sign is kept: 450 becomes 90, and -90 stays -90.
  FBaseFont.Rotation = std::int16_t(value % 360);
  FFontChangedFlag = true;
  FontChanged();
}

// Alignment only affects where CanvasTextOut places the text, not the platform font, so the handle
// remains valid and the flag is not raised.
void TBaseReport::SetFontAlign(TFontAlign value) {
  FBaseFont.Align = value;
  FontChanged();
}

HFont TBaseReport::FontHandle() {
  // Selecting the report font is what creates or finds the handle, so it is selected briefly and
  // the canvas font put back.
  if (FFontChangedFlag || !FBaseFont.Handle) {
    SelectRPFont();
    SelectCanvasFont();
  }
  return FBaseFont.Handle;
}

int TBaseReport::ChooseCharset(const TSaveFont& font) const {
  int charset = CharsetForLocale(font.CharSet);
  if (charset != DEFAULT_CHARSET) return charset;
  const QList<int> installed = EnumFontCharsets(font.Name);
  // The installed character sets decide only when they all agree: a list of 2 and 2 gives 2, while
  // 0 and 2 leaves the default.
  if (!installed.isEmpty() && installed.count(installed.first()) == installed.size())
    charset = installed.first();
  return CharsetForLocale(charset);
}

// Makes the report font current on the canvas. A raised flag drops the old handle, then the cache
// is searched, and only if that fails is a platform font created and measured. Callers follow up
// with SelectCanvasFont once they have drawn or measured.
void TBaseReport::SelectRPFont() {
  TCanvas& canvas = Canvas();
  if (FFontChangedFlag) {
    FBaseFont.Handle.reset();
    FFontChangedFlag = false;
  }
  if (!FBaseFont.Handle) {
    for (auto it = FFontCache.begin(); it != FFontCache.end(); ++it) {
      const TSaveFont& f = *it;
      // Colour is left out of the comparison because it is set on the canvas at the end and is not
      // part of the platform font.
      if (f.Name == FBaseFont.Name && f.Pitch == FBaseFont.Pitch && f.Height == FBaseFont.Height &&
          f.Bold == FBaseFont.Bold && f.Underline == FBaseFont.Underline &&
          f.Italic == FBaseFont.Italic && f.Strikeout == FBaseFont.Strikeout &&
          f.Rotation == FBaseFont.Rotation && f.Superscript == FBaseFont.Superscript &&
          f.Subscript == FBaseFont.Subscript && f.CharSet == FBaseFont.CharSet) {
        FBaseFont.Handle = f.Handle;
        FBaseFont.Ascent = f.Ascent;
        FBaseFont.Descent = f.Descent;
        FBaseFont.InternalLeading = f.InternalLeading;
        FBaseFont.Index = f.Index;
        // This must follow the copying, since after the rotation f refers to a different entry.
        // The loop has to end here for the same reason.
        std::rotate(FFontCache.begin(), it, it + 1); // the font found goes to the front
        break;
      }
    }
  }
  if (!FBaseFont.Handle) {
    const bool small = FBaseFont.Subscript || FBaseFont.Superscript;
    // Raised and lowered text uses a smaller font: a height of 12 points becomes about 7.2.
    const double height = small ? FBaseFont.Height / 1.667 : FBaseFont.Height;
    TLogFont log;
    log.Height = -FontPixels(height);
    log.Width = RoundHalfEven(FBaseFont.Width * FXDPI * FZoom / 100.0);  // a width, not a height
    // The platform counts in tenths of a degree, so 90 becomes 900.
    log.Escapement = FBaseFont.Rotation * 10;
    log.Orientation = 0;
    log.Weight = FBaseFont.Bold ? FW_BOLD : FW_NORMAL;
    log.Italic = FBaseFont.Italic;
    log.Underline = FBaseFont.Underline;
    log.StrikeOut = FBaseFont.Strikeout;
    log.CharSet = ChooseCharset(FBaseFont);
    log.PitchAndFamily = FBaseFont.Pitch == TFontPitch::fpVariable ? VARIABLE_PITCH
                         : FBaseFont.Pitch == TFontPitch::fpFixed  ? FIXED_PITCH
                                                                   : DEFAULT_PITCH;
    log.FaceName = FBaseFont.Name;
    FBaseFont.Handle = CreateFontIndirect(log);
    // The metrics describe the selected font, so it must be selected before they are read. They
    // are kept in the cache entry, so a later hit needs no new measuring.
    canvas.SelectFont(FBaseFont.Handle);
    FTextMetrics = canvas.GetTextMetrics();
    const double part = small ? 0.5 : 1.0;
    FBaseFont.Ascent = MetricToInches(FTextMetrics.Ascent) * part;
    FBaseFont.Descent = MetricToInches(FTextMetrics.Descent) * part;
    FBaseFont.InternalLeading = MetricToInches(FTextMetrics.InternalLeading) * part;
    // The number of fonts cached before this one, so the first gets 0. Moving entries to the front
    // does not renumber them.
    FBaseFont.Index = std::uint16_t(FFontCache.size());
    FFontCache.push_back(FBaseFont);
  } else {
    canvas.SelectFont(FBaseFont.Handle);
  }
  // Monochrome devices print every text but white in black.
  const bool blackText = !NoNTColorFix && canvas.Monochrome && GetDestination() == 0 &&
                         FBaseFont.Color != clWhite;
  canvas.TextColor = blackText ? clBlack : FBaseFont.Color;
}

// The counterpart of SelectRPFont: it lets go of the report font's handle and brings back the
// canvas font's colour.
void TBaseReport::SelectCanvasFont() {
  TCanvas& canvas = Canvas();
  canvas.SelectFont(nullptr);
  canvas.TextColor = canvas.Font.Color();
}

bool TBaseReport::PushFont() {
  if (FBlockText) return true;
  FFontStack.push_back(FBaseFont);
  return true;
}

bool TBaseReport::PopFont() {
  if (FBlockText) return true;
  if (FFontStack.empty()) return false;
  FBaseFont = std::move(FFontStack.back());
  FFontStack.pop_back();
  FFontChangedFlag = true;
  // As in SetBaseFont, the canvas is brought up to date before FontChanged can copy it back.
  if (FHookedCanvas) ApplyReportFontToCanvas();
  FontChanged();
  return true;
}

bool TBaseReport::SaveFont(int index) {
  if (index < 1 || index > 10) return false;
  FSavedFonts[std::size_t(index - 1)] = FBaseFont;
  return true;
}

bool TBaseReport::RestoreFont(int index) {
  // An empty font name marks a slot that was never filled.
  if (index < 1 || index > 10 || FSavedFonts[std::size_t(index - 1)].Name.isEmpty()) return false;
  FBaseFont = FSavedFonts[std::size_t(index - 1)];
  FFontChangedFlag = true;
  if (FHookedCanvas) ApplyReportFontToCanvas();
  FontChanged();
  return true;
}

// Each field is compared first, so the flag is raised, and the handle looked up anew, only after a
// real difference.
void TBaseReport::CopyCanvasFontToReportFont() {
  if (!FHookedCanvas) return;
  const TCanvasFont& font = FHookedCanvas->Font;
  bool changed = false;
  if (font.Name() != FBaseFont.Name) {
    FBaseFont.Name = font.Name();
    changed = true;
  }
  if (font.Color() != FBaseFont.Color) {
    FBaseFont.Color = font.Color();
    changed = true;
  }
  if (font.Charset() != FBaseFont.CharSet) {
    FBaseFont.CharSet = font.Charset();
    changed = true;
  }
  if (font.Pitch() != FBaseFont.Pitch) {
    FBaseFont.Pitch = font.Pitch();
    changed = true;
  }
  const int pixels = std::abs(font.Height());
  // Compared in whole pixels, so a report height that rounds to the same count keeps its exact
  // value in inches instead of a rounded one.
  if (pixels != FontPixels(FBaseFont.Height)) {
    FBaseFont.Height = FontPixelsToInches(pixels);
    FBaseFont.Size = InchesToPoints(FBaseFont.Height);
    changed = true;
  }
  const TFontStyles& style = font.Style();
  if (style.Bold != FBaseFont.Bold) {
    FBaseFont.Bold = style.Bold;
    changed = true;
  }
  if (style.Italic != FBaseFont.Italic) {
    FBaseFont.Italic = style.Italic;
    changed = true;
  }
  if (style.Underline != FBaseFont.Underline) {
    FBaseFont.Underline = style.Underline;
    changed = true;
  }
  if (style.StrikeOut != FBaseFont.Strikeout) {
    FBaseFont.Strikeout = style.StrikeOut;
    changed = true;
  }
  if (changed) FFontChangedFlag = true;
}

void TBaseReport::FontChanged() {
  // A handler that was there before hooking still hears of each change, even while copying is
  // disabled.
  if (FSavedFontChange) FSavedFontChange();
  if (FFontChangeDisabled) return;
  CopyCanvasFontToReportFont();
}

// Needs a matching UnhookCanvasFont before the report goes away, because the handler holds a
// pointer to it. Hooking the same canvas twice would save the report's own handler as the earlier
// one, and FontChanged would then call itself without end.
void TBaseReport::HookCanvasFont() {
  TCanvas& canvas = Canvas();
  FHookedCanvas = &canvas;
  FSavedFontChange = canvas.Font.OnChange;
  canvas.Font.OnChange = [this] { FontChanged(); };
  FFontChangeDisabled = false;
  canvas.Font.PixelsPerInch = FYDPI;
  // The canvas font mirrors the report font from the start, so that what the device
  // measures in it is the font the report prints in.
  ApplyReportFontToCanvas();
  FFontChangedFlag = true;
}

void TBaseReport::UnhookCanvasFont() {
  if (!FHookedCanvas) return;
  FHookedCanvas->Font.OnChange = FSavedFontChange;
  // The canvas must not be left with the report's platform font selected once the report lets go
  // of it.
  FHookedCanvas->SelectFont(nullptr);
  FHookedCanvas = nullptr;
  FSavedFontChange = nullptr;
}

} // namespace qx
