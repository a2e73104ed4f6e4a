/*
 * Turns text into strings of one-digit element codes and draws them as alternating bars and spaces
 * on the composer. SetText filters the text, Print encodes it through GetCodeText and
 * GetCharPattern, and DrawPattern asks GetBarMetrics for the size of each element. CurrX and CurrY
 * are the shared cursor: they must be set before the first pattern, and each pattern leaves CurrX
 * where the next one starts. Drawing runs inside PrintFramed, which settles override mode first,
 * because DrawBar and the text methods rely on that flag. GetWidth computes the extent separately,
 * so a changed pattern needs a matching change there.
 */
#include "report/components/RpBars.h"

#include "report/engine/composer/RpBase.h"

#include "platform/gfx/Canvas.h"

#include <array>

namespace qx {

namespace {

// Interleaved 2 of 5 digit patterns, "1" narrow and "2" wide, digits 0 to 9.
constexpr std::array<int, 10> TwoOfFiveTable = {11221, 21112, 12112, 22111, 11212,
                                                21211, 12211, 11122, 21121, 12121};

// Code 39: the 43 characters in check-value order and their nine-element patterns.
const QString Code39Chars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
constexpr std::array<int, 43> Code39Table = {
    111221211, 211211112, 112211112, 212211111, 111221112, 211221111, 112221111, 111211212,
    211211211, 112211211, 211112112, 112112112, 212112111, 111122112, 211122111, 112122111,
    111112212, 211112211, 112112211, 111122211, 211111122, 112111122, 212111121, 111121122,
    211121121, 112121121, 111111222, 211111221, 112111221, 111121221, 221111112, 122111112,
    222111111, 121121112, 221121111, 122121111, 121111212, 221111211, 122111211, 121212111,
    121211121, 121112121, 111212121};
// The pattern of "*", which is absent from Code39Chars, so encoded data can never produce a start
// or stop by itself.
const QString Code39StartStop = QStringLiteral("121121211");

// The full-ASCII Code 39 sequence of each character code 0 to 127.
constexpr std::array<const char*, 128> Code39FullAscii = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"};

// POSTNET digit patterns: five bars ("2" full, "1" half) each followed by a space ("0").
constexpr std::array<std::int64_t, 10> PostNetTable = {
    2020101010, 1010102020, 1010201020, 1010202010, 1020101020,
    1020102010, 1020201010, 2010101020, 2010102010, 2010201010};

// Facing identification marks: "3" a 1/32-inch bar or space, "4" 3/32, "5" 5/32.
const QString FimA = QStringLiteral("333535333");
const QString FimB = QStringLiteral("34333433343");
const QString FimC = QStringLiteral("33343434333");

const QString Digits = QStringLiteral("1234567890");

// Accepts ASCII digits only. QChar::isDigit would also accept digits of other scripts, for which
// DigitOf gives an index outside the ten-entry tables.
bool IsDigitChar(QChar ch) { return ch >= u'0' && ch <= u'9'; }

// The caller must have made sure that ch is "0" to "9"; the checksum methods rely on SetText for
// that.
int DigitOf(QChar ch) { return ch.unicode() - u'0'; }

} // namespace

// ---- TRPBarsBase ----

TRPBarsBase::TRPBarsBase(TBaseReport* baseRpt) : FBaseReport(baseRpt) {
  // The symbol starts at the composer's current cursor as a left-anchored one; without a composer
  // it stays at 0, 0.
  if (baseRpt) {
    FTop = baseRpt->YPos();
    SetLeft(baseRpt->XPos());
  }
}

TRPBarsBase::~TRPBarsBase() = default;

// Characters that are not accepted vanish without an error: "12-34" becomes "1234" in a
// digits-only symbology.
void TRPBarsBase::SetText(const QString& value) {
  FText.clear();
  for (QChar ch : value)
    if (IsValidChar(ch)) FText += ch;
}

void TRPBarsBase::PrintXY(double x, double y) {
  switch (FBarCodeJustify) {
  case pjCenter: SetCenter(x); break;
  case pjRight: SetRight(x); break;
  default: SetLeft(x); break;
  }
  FTop = y;
  Print();
}

void TRPBarsBase::SetBarCodeJustify(TPrintJustify value) {
  if (value == FBarCodeJustify) return;
  // The edges are read while FBarCodeJustify still holds the old value, since Left, Right and
  // Center interpret FPosition through it. With Left at 1 and a width of 2, changing to pjRight
  // stores 3, and Left still gives 3 - 2 = 1.
  switch (value) {
  case pjCenter: FPosition = Center(); break;
  case pjRight: FPosition = Right(); break;
  default: FPosition = Left(); break;
  }
  FBarCodeJustify = value;
}

double TRPBarsBase::AlongSign() const {
  return FBarCodeRotation == Rot0 || FBarCodeRotation == Rot270 ? 1.0 : -1.0;
}

double TRPBarsBase::CrossSign() const {
  return FBarCodeRotation == Rot0 || FBarCodeRotation == Rot90 ? 1.0 : -1.0;
}

// The signed width makes this the edge where drawing starts, not the smaller coordinate. Under
// Rot180 with pjRight, position 5 and width 2, w is -2 and Left is 7; the symbol then runs down to
// Right at 5.
double TRPBarsBase::Left() const {
  const double w = Width() * AlongSign();
  switch (FBarCodeJustify) {
  case pjRight: return FPosition - w;
  case pjCenter: return FPosition - w / 2;
  default: return FPosition;
  }
}

double TRPBarsBase::Right() const { return Left() + Width() * AlongSign(); }

double TRPBarsBase::Center() const { return Left() + Width() * AlongSign() / 2; }

// Moving an edge also makes it the anchor, so when text or bar width changes later, this edge
// stays put and the others move. SetRight and SetCenter work the same way.
void TRPBarsBase::SetLeft(double value) {
  FPosition = value;
  FBarCodeJustify = pjLeft;
}

void TRPBarsBase::SetRight(double value) {
  FPosition = value;
  FBarCodeJustify = pjRight;
}

void TRPBarsBase::SetCenter(double value) {
  FPosition = value;
  FBarCodeJustify = pjCenter;
}

// Although const, this resets the composer's line height before reading it, so asking for Bottom
// or Height touches the composer too.
double TRPBarsBase::ReadableHeight() const {
  if (!FBaseReport || !FPrintReadable) return 0;
  FBaseReport->ResetLineHeight();
  return FBaseReport->LineHeight();
}

double TRPBarsBase::Bottom() const { return FTop + CrossSign() * (FBarHeight + ReadableHeight()); }

void TRPBarsBase::SetBottom(double value) { FTop = value - FBarHeight - ReadableHeight(); }

// With FPrintTop the readable line takes the strip next to FTop and the bars begin one line height
// further along the cross axis.
double TRPBarsBase::BarTop() const {
  return FPrintTop ? FTop + CrossSign() * ReadableHeight() : FTop;
}

void TRPBarsBase::SetBarTop(double value) { FTop = FPrintTop ? value - ReadableHeight() : value; }

double TRPBarsBase::BarBottom() const { return BarTop() + CrossSign() * FBarHeight; }

void TRPBarsBase::SetBarBottom(double value) {
  FTop = FPrintTop ? value - FBarHeight - ReadableHeight() : value - FBarHeight;
}

double TRPBarsBase::InchesToUnits(double inches) const {
  return FBaseReport ? FBaseReport->XI2U(inches) : inches;
}

double TRPBarsBase::NarrowWideWidth(QChar code) const {
  return code == u'2' ? FBarWidth * FWideFactor : FBarWidth;
}

// Override mode is worked out anew for each print, so callbacks set or cleared between prints take
// effect. A missing composer is an error only outside override mode, where nothing else could draw
// the bars.
void TRPBarsBase::CheckBaseReport() {
  CheckOverride();
  if (!FIsOverride && !FBaseReport)
    RaiseReportError(Trans(QStringLiteral("TBaseReport object not defined.  Printing Aborted.")));
}

void TRPBarsBase::SaveDrawing() {
  TCanvas& canvas = FBaseReport->Canvas();
  // Copies are taken before SetBrush and SetPen change the canvas, so RestoreDrawing can assign
  // the former state back.
  SaveBrush = std::make_unique<TBrush>();
  SaveBrush->Assign(canvas.Brush);
  SavePen = std::make_unique<TPen>();
  SavePen->Assign(canvas.Pen);
  FBaseReport->SetBrush(clBlack, TBrushStyle::bsSolid, nullptr);
  canvas.Brush.SetBitmap(nullptr);
  FBaseReport->SetPen(clBlack, TPenStyle::psInsideFrame, 1, TPenMode::pmCopy);
}

void TRPBarsBase::RestoreDrawing() {
  // Moving the copies into locals empties both members, so a second call without a new SaveDrawing
  // returns here instead of restoring an old state.
  if (!SaveBrush || !SavePen) return;
  const std::unique_ptr<TBrush> brush = std::move(SaveBrush);
  const std::unique_ptr<TPen> pen = std::move(SavePen);
  TCanvas& canvas = FBaseReport->Canvas();
  canvas.Pen.Assign(*pen);
  canvas.Brush.Assign(*brush);
}

void TRPBarsBase::PrintFramed(const std::function<void()>& draw) {
  CheckBaseReport();
  // In override mode the composer may be null, so the canvas is neither saved nor changed.
  if (FIsOverride) {
    draw();
    return;
  }
  SaveDrawing();
  RunRestoring(draw, [this] { RestoreDrawing(); });
}

void TRPBarsBase::HomeCursor() {
  CurrX = Left();
  CurrY = BarTop();
}

// Draws the elements from CurrX onward; bars and spaces alternate by index, and firstIsBar tells
// which kind index 0 is. Spaces go through GetBarMetrics as well, since they advance the cursor by
// their own width. The three sizes live outside the loop because GetBarMetrics may set only some
// of them, as 2 of 5 sets just the width. An empty pattern draws nothing, though addGap still
// moves the cursor.
void TRPBarsBase::DrawPattern(const QString& pattern, bool firstIsBar, bool addGap) {
  double width = FBarWidth;
  double height = FBarHeight;
  double top = CurrY;
  const double along = AlongSign();
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    GetBarMetrics(pattern[i], width, height, top);
    if ((i % 2 == 0) == firstIsBar) {
      // CurrX is always the along-axis coordinate, so for Rot90 and Rot270 it is passed as a page
      // Y, and top as a page X.
      switch (FBarCodeRotation) {
      case Rot0: DrawBar(CurrX, top, CurrX + width, top + height); break;
      case Rot90: DrawBar(top, CurrX, top + height, CurrX - width); break;
      case Rot180: DrawBar(CurrX, top, CurrX - width, top - height); break;
      case Rot270: DrawBar(top, CurrX, top - height, CurrX + width); break;
      }
    }
    CurrX += along * width;
  }
  // The gap is one narrow space between characters whose patterns both start and end with a bar,
  // as in Code 39; without it those bars would touch.
  if (addGap) CurrX += along * FBarWidth;
}

void TRPBarsBase::DrawBar(double x1, double y1, double x2, double y2) {
  // Tested before FBaseReport is used, as it may be null here. When only FOverrideText is set, no
  // bar is drawn at all, yet the cursor still advances.
  if (FIsOverride) {
    if (FOverrideBar) FOverrideBar(x1, y1, x2, y2);
    return;
  }
  // One device pixel short, so that neighbouring bars never merge on the device: x2 moves
  // toward x1, whichever way the rotation runs.
  const double pixel = 1.0 / FBaseReport->XDPI();
  FBaseReport->Rectangle(x1, y1, x2 >= x1 ? x2 - pixel : x2 + pixel, y2);
}

void TRPBarsBase::PrintText() {
  if (FIsOverride) return;
  DrawReadable(FPrintChecksum ? FText + GetChecksum() : FText);
}

void TRPBarsBase::DrawReadable(QString line) {
  if (FIsOverride) return;
  TBaseReport& report = *FBaseReport;
  const int savedRotation = report.FontRotation();
  RunRestoring(
      [&] {
        if (!FPrintReadable) return;
        if (FPrintTop) report.SetLineBottom(BarTop());
        else report.SetLineTop(BarBottom());
        // Also drops the Code 128 function characters, 0xF1 to 0xF8 (241 to 248), which have no
        // readable form.
        line.removeIf([](QChar ch) { return ch.unicode() > 200; });
        const double lh = report.LineHeight();
        const double dh = report.DescentHeight();
        const double tw = report.TextWidth(line);
        // The along-axis start of a rotated line, which Print then runs from.
        const auto start = [&](double sign) {
          switch (FTextJustify) {
          case pjCenter: return Center() + sign * tw / 2;
          case pjRight: return Right() + sign * tw;
          default: return Left();
          }
        };
        // Rot0 leaves justification to the composer's own print calls. The other rotations set
        // both positions themselves and share the Print after the switch.
        switch (FBarCodeRotation) {
        case Rot0:
          report.SetFontRotation(0);
          if (FTextJustify == pjCenter) report.PrintCenter(line, Center());
          else if (FTextJustify == pjRight) report.PrintRight(line, Right());
          else report.PrintLeft(line, Left());
          return;
        case Rot90:
          report.SetFontRotation(90);
          // The position is the text baseline. Rotated by 90 degrees, the glyph tops point toward
          // -X, so the baseline lies a full line height beyond the near edge of the strip, less
          // the descent. Rot270 mirrors this with the signs swapped.
          report.SetXPos(FPrintTop ? FTop + lh - dh : FTop + FBarHeight + lh - dh);
          report.SetYPos(start(1));
          break;
        case Rot180:
          report.SetFontRotation(180);
          report.SetYPos(FPrintTop ? BarTop() + dh : Bottom() + dh);
          report.SetXPos(start(1));
          break;
        case Rot270:
          report.SetFontRotation(270);
          report.SetXPos(FPrintTop ? FTop - lh + dh : FTop - FBarHeight - lh + dh);
          report.SetYPos(start(-1));
          break;
        }
        report.Print(line);
      },
      [&] { report.SetFontRotation(savedRotation); });
}

// ---- Interleaved 2 of 5 ----

TRPBars2of5::TRPBars2of5(TBaseReport* baseRpt) : TRPBarsBase(baseRpt) {
  FWideFactor = 3.0;
  FModulas = 10;
}

bool TRPBars2of5::IsValidChar(QChar ch) const { return Digits.contains(ch); }

// Weights are counted from the right end, so prepending a "0" would not alter the result. For
// "12345" the sum is 15 + 4 + 9 + 2 + 3 = 33, the remainder 3 and the check digit 7.
QString TRPBars2of5::GetChecksum() const {
  int sum = 0;
  for (qsizetype i = 0; i < FText.size(); ++i) {
    // The last, third-last ... digits weigh 3.
    const bool heavy = (FText.size() - 1 - i) % 2 == 0;
    sum += DigitOf(FText[i]) * (heavy ? 3 : 1);
  }
  const int r = sum % FModulas;
  return QString::number(r == 0 ? 0 : 10 - r);
}

QString TRPBars2of5::GetCodeText() const {
  QString code = FUseChecksum ? FText + GetChecksum() : FText;
  // Digits are encoded in pairs, so an odd count gets a leading zero. This follows the check
  // digit, which counts toward the parity.
  if (code.size() % 2 == 1) code.prepend(u'0');
  return code;
}

QString TRPBars2of5::GetCharPattern(QChar ch) const {
  if (!IsDigitChar(ch)) return {};
  return QString::number(TwoOfFiveTable[std::size_t(DigitOf(ch))]);
}

void TRPBars2of5::GetBarMetrics(QChar code, double& width, double&, double&) const {
  width = NarrowWideWidth(code);
}

// Each digit has two wide and three narrow elements; start (4 narrow) and stop (1 wide, 2 narrow)
// add FWideFactor + 6. The extra 1 before halving stands for the leading zero. "12345" with its
// check digit makes 3 pairs: at a factor of 3 that is 54 + 9 = 63 bar widths.
double TRPBars2of5::GetWidth() const {
  const qsizetype pairs = (FText.size() + (FUseChecksum ? 1 : 0) + 1) / 2;
  return (double(pairs) * 2 * (2 * FWideFactor + 3) + FWideFactor + 6) * FBarWidth;
}

void TRPBars2of5::Print() {
  PrintFramed([this] {
    const QString code = GetCodeText();
    HomeCursor();
    DrawPattern(QStringLiteral("1111"), true, false);
    for (qsizetype i = 0; i + 1 < code.size(); i += 2) {
      const QString bars = GetCharPattern(code[i]);
      const QString spaces = GetCharPattern(code[i + 1]);
      QString pair;
      // The first digit of a pair supplies the bars and the second the spaces between them. For
      // "12", 21112 and 12112 interleave to 2112111122, which ends in a space, so no gap is
      // needed.
      for (qsizetype k = 0; k < bars.size() && k < spaces.size(); ++k) {
        pair += bars[k];
        pair += spaces[k];
      }
      DrawPattern(pair, true, false);
    }
    DrawPattern(QStringLiteral("211"), true, false);
    PrintText();
  });
}

void TRPBars2of5::PrintText() {
  if (IsOverride()) return;
  QString line = FPrintChecksum ? FText + GetChecksum() : FText;
  if (line.size() % 2 == 1) line.prepend(u'0');
  DrawReadable(line);
}

// ---- Code 39 ----

TRPBarsCode39::TRPBarsCode39(TBaseReport* baseRpt) : TRPBarsBase(baseRpt) {
  FWideFactor = 3.0;
  FModulas = 43;
}

// The mode at the time of SetText decides what survives: "a" is dropped unless Extended was turned
// on before the text was set.
bool TRPBarsCode39::IsValidChar(QChar ch) const {
  return FExtended ? ch.unicode() < 128 : Code39Chars.contains(ch);
}

QString TRPBarsCode39::ExtendedText() const {
  QString result;
  for (QChar ch : FText)
    if (ch.unicode() < 128) result += QLatin1String(Code39FullAscii[ch.unicode()]);
  return result;
}

QString TRPBarsCode39::GetChecksum() const {
  // With the extension the check covers the expanded text, which lies wholly in the
  // 43-character set.
  const QString source = FExtended ? ExtendedText() : FText;
  // Sums the positions in Code39Chars. "CODE" gives 12 + 24 + 13 + 14 = 63, and 63 % 43 = 20
  // selects "K". Extended "a" counts as "+A": 41 + 10 = 51, which selects "8".
  int sum = 0;
  for (QChar ch : source) {
    const qsizetype pos = Code39Chars.indexOf(ch);
    if (pos >= 0) sum += int(pos);
  }
  return Code39Chars.mid(sum % FModulas, 1);
}

QString TRPBarsCode39::GetCodeText() const {
  const QString code = FExtended ? ExtendedText() : FText;
  return FUseChecksum ? code + GetChecksum() : code;
}

QString TRPBarsCode39::GetCharPattern(QChar ch) const {
  const qsizetype pos = Code39Chars.indexOf(ch);
  if (pos < 0) return {};
  return QString::number(Code39Table[std::size_t(pos)]);
}

void TRPBarsCode39::GetBarMetrics(QChar code, double& width, double&, double&) const {
  width = NarrowWideWidth(code);
}

// Each character has three wide and six narrow elements, and start and stop add two characters.
// The gap drawn after the stop is invisible and not counted. "CODE" without a check character at a
// factor of 3 takes 6 * 15 + 5 = 95 bar widths.
double TRPBarsCode39::GetWidth() const {
  const double n = double(GetCodeText().size());
  return (n + 2) * (3 * FWideFactor + 6) * FBarWidth + (n + 1) * FBarWidth;
}

void TRPBarsCode39::Print() {
  PrintFramed([this] {
    const QString code = GetCodeText();
    HomeCursor();
    DrawPattern(Code39StartStop, true, true);
    for (QChar ch : code) DrawPattern(GetCharPattern(ch), true, true);
    DrawPattern(Code39StartStop, true, true);
    PrintText();
  });
}

// ---- POSTNET ----

TRPBarsPostNet::TRPBarsPostNet(TBaseReport* baseRpt) : TRPBarsBase(baseRpt) {
  FBarWidth = 0.02;
  FBarHeight = 0.125;
  FModulas = 10;
  FUseChecksum = true;
}

bool TRPBarsPostNet::IsValidChar(QChar ch) const { return Digits.contains(ch); }

void TRPBarsPostNet::SetText(const QString& value) {
  TRPBarsBase::SetText(value);
  // Runs on the filtered text, so separators do not use up any of the 11 digits. An empty text
  // becomes "00000".
  if (FText.size() > 11) FText.truncate(11);
  else if (FText.size() < 5) FText = QString(5 - FText.size(), u'0') + FText;
}

// The check digit brings the digit sum up to a multiple of 10. The outer % 10 covers a sum that
// already is one: "12340" adds up to 10 and gives 0, not 10.
QString TRPBarsPostNet::GetChecksum() const {
  int sum = 0;
  for (QChar ch : FText) sum += DigitOf(ch);
  return QString::number((10 - sum % FModulas) % 10);
}

QString TRPBarsPostNet::GetCodeText() const {
  return FUseChecksum ? FText + GetChecksum() : FText;
}

QString TRPBarsPostNet::GetCharPattern(QChar ch) const {
  if (!IsDigitChar(ch)) return {};
  return QString::number(PostNetTable[std::size_t(DigitOf(ch))]);
}

// Fixed in inches and converted, so SetBarWidth changes the bars but not the spaces between them.
double TRPBarsPostNet::SpaceWidth() const { return InchesToUnits(0.0254); }

void TRPBarsPostNet::GetBarMetrics(QChar code, double& width, double& height, double& top) const {
  switch (code.unicode()) {
  // Height and top keep the values of the bar before, which does no harm because "0" stands only
  // at space positions.
  case u'0': width = SpaceWidth(); break;
  case u'1':
    // Half bars stand on the far edge of the full ones.
    width = FBarWidth;
    height = 0.4 * FBarHeight;
    top = CurrY + CrossSign() * (FBarHeight - height);
    break;
  case u'2':
    width = FBarWidth;
    height = FBarHeight;
    top = CurrY;
    break;
  case u'3':
  case u'4':
  case u'5': {
    constexpr double FimWidths[] = {0.03125, 0.09375, 0.15625};
    // Here the codes give widths for bars and spaces alike. The top is left alone, so it stays at
    // the CurrY that PrintFim set.
    width = InchesToUnits(FimWidths[code.unicode() - u'3']);
    height = InchesToUnits(0.625);
    break;
  }
  default: break;
  }
}

// Five digits make 27 bars and 26 spaces including the two frame bars; the check digit brings this
// to 32 bars and 31 spaces.
double TRPBarsPostNet::GetWidth() const {
  const double n = double(FText.size());
  const double s = SpaceWidth();
  double w = (5 * n + 2) * FBarWidth + (5 * n + 1) * s;
  if (FUseChecksum) w += 5 * FBarWidth + 5 * s;
  return w;
}

void TRPBarsPostNet::Print() {
  PrintFramed([this] {
    const QString code = GetCodeText();
    HomeCursor();
    // The frame bar and its space come first. Every digit pattern has ten elements, so bars stay
    // on even positions up to the closing full bar.
    QString pattern = QStringLiteral("20");
    for (QChar ch : code) pattern += GetCharPattern(ch);
    pattern += u'2';
    DrawPattern(pattern, true, false);
    PrintText();
  });
}

// Sets the cursor directly instead of through HomeCursor, so the mark ignores the symbol's own
// position and justification but follows its rotation.
void TRPBarsPostNet::PrintFim(const QString& pattern, double x, double y) {
  PrintFramed([&] {
    CurrX = x;
    CurrY = y;
    DrawPattern(pattern, true, false);
  });
}

void TRPBarsPostNet::PrintFimA(double x, double y) { PrintFim(FimA, x, y); }
void TRPBarsPostNet::PrintFimB(double x, double y) { PrintFim(FimB, x, y); }
void TRPBarsPostNet::PrintFimC(double x, double y) { PrintFim(FimC, x, y); }

} // namespace qx
