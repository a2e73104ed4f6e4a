// UPC-A and EAN-13 of the bar-code symbols: guard bars, the parity of the left half, data
// bars that stop half a text line early, and the readable line split around the bars.

#include "report/components/RpBars.h"

#include "report/engine/composer/RpBase.h"

#include <array>

namespace qx {

namespace {

// Left-hand odd-parity widths (space first) of the digits 0 to 9; the right half draws the
// same widths bar first, and even parity draws them reversed.
constexpr std::array<int, 10> UpcTable = {3211, 2221, 2122, 1411, 1132, 1231, 1114, 1312, 1213, 3112};

// Places 2 to 6 of the left half: bit d set when parity digit d reverses that place.
constexpr std::array<int, 5> ParityMasks = {1008, 622, 460, 794, 182};

const QString EndGuard = QStringLiteral("111");
const QString CenterGuard = QStringLiteral("11111");

// The result indexes UpcTable and ParityMasks, so it must come from a character that IsValidChar
// accepts.
int DigitOf(QChar ch) { return ch.unicode() - u'0'; }

bool ReversedPlace(int place, int parityDigit) {
  // Place 1 is never reversed. Parity digit 0 has its bit in none of the masks, so all six places
  // are drawn plain; parity digit 1 reverses places 3, 5 and 6.
  if (place < 2 || place > 6) return false;
  if (place == 6 && parityDigit >= 8) return false;
  return (ParityMasks[std::size_t(place - 2)] >> parityDigit) & 1;
}

QString ReversePattern(const QString& pattern) {
  QString reversed;
  for (qsizetype i = pattern.size() - 1; i >= 0; --i) reversed += pattern[i];
  return reversed;
}

// Along-axis offsets of the rotated readable pieces, in bar widths (see PrintRetailLine).
struct TRetailOffsets {
  double First;
  double Group1;
};

} // namespace

TRPBarsUPC::TRPBarsUPC(TBaseReport* baseRpt) : TRPBarsBase(baseRpt) {
  FModulas = 10;
  FUseChecksum = true;
  // Even before a text is assigned the symbol holds a full row of zeros.
  SetText(QString());
}

bool TRPBarsUPC::IsValidChar(QChar ch) const { return ch >= u'0' && ch <= u'9'; }

void TRPBarsUPC::SetText(const QString& value) {
  TRPBarsBase::SetText(value);
  // Excess characters are cut at the end and missing ones filled with zeros at the front: with
  // ValidLen 12, 123 becomes 000000000123, and a thirteenth digit is dropped because GetChecksum
  // supplies it.
  if (FText.size() > ValidLen) FText.truncate(ValidLen);
  else FText = QString(ValidLen - FText.size(), u'0') + FText;
}

// With ValidLen 12, 123456789012 sums to 1 + 6 + 3 + 12 + 5 + 18 + 7 + 24 + 9 + 0 + 1 + 6 = 92,
// which gives check digit 8.
QString TRPBarsUPC::GetChecksum() const {
  // EAN's extra leading digit counts once; then odd places weigh 3.
  const qsizetype lead = ValidLen - 11;
  int sum = 0;
  for (qsizetype i = 0; i < FText.size(); ++i) {
    const int digit = DigitOf(FText[i]);
    if (i < lead) sum += digit;
    else sum += digit * ((i - lead) % 2 == 0 ? 3 : 1);
  }
  // A sum that is a multiple of 10 yields 10 first; the outer remainder turns it into 0, so the
  // result stays one digit.
  return QString::number((10 - sum % FModulas) % 10);
}

QString TRPBarsUPC::GetCodeText() const { return FText + GetChecksum(); }

QString TRPBarsUPC::GetCharPattern(QChar ch) const {
  if (!IsValidChar(ch)) return {};
  // The four widths of each entry add up to 7, so a digit takes 7 bar widths whether drawn plain
  // or reversed.
  return QString::number(UpcTable[std::size_t(DigitOf(ch))]);
}

void TRPBarsUPC::GetBarMetrics(QChar code, double& width, double& height, double&) const {
  width = DigitOf(code) * FBarWidth;
  const double readable = FPrintingGuard ? 0 : ReadableHeight();
  height = readable == 0 ? FBarHeight : FBarHeight - readable / 2;
}

// End guard 3, six digits of 7, center guard 5, six digits of 7, end guard 3.
double TRPBarsUPC::GetWidth() const { return 95 * FBarWidth; }

// Ten zeros stand for the two groups of five digits below the bars; the first digit and the check
// digit are printed outside them.
double TRPBarsUPC::FitFontSize() { return FitSize(QString(10, u'0')); }

double TRPBarsEAN::FitFontSize() { return FitSize(QString(12, u'0')); }

double TRPBarsUPC::FitSize(const QString& sample) {
  TBaseReport& report = Report();
  const double start = report.FontSize();
  double size = start;
  RunRestoring(
      [&] {
        // The 11 bar widths left out match the three guards, 3 + 5 + 3. The size only shrinks: a
        // sample that fits at once leaves it as it was.
        while (report.TextWidth(sample) > Width() - 11 * FBarWidth) {
          size -= 0.1;
          // Stops before a size of zero or less reaches the report, and falls back to the starting
          // size.
          if (size <= 0) {
            size = start;
            break;
          }
          report.SetFontSize(size);
        }
      },
      [&] { report.SetFontSize(start); });
  // Takes a further tenth off as clearance: a fitted size of 9.5 answers 8.55.
  return 0.9 * size;
}

void TRPBarsUPC::Print() {
  PrintFramed([this] {
    QString code = GetCodeText();
    int parityDigit = 0;
    // The first of 13 digits gets no bars of its own; it is encoded in which left-half places are
    // reversed. A 12-digit code keeps parity digit 0.
    if (code.size() == 13) {
      parityDigit = DigitOf(code[0]);
      code.remove(0, 1);
    }
    const auto draw = [&] {
      HomeCursor();
      // GetBarMetrics reads this flag for the bar height, so it has to be set before the pattern
      // is drawn.
      FPrintingGuard = true;
      DrawPattern(EndGuard, true, false);
      for (int place = 1; place <= 6; ++place) {
        FPrintingGuard = false;
        const QString pattern = GetCharPattern(code[place - 1]);
        DrawPattern(ReversedPlace(place, parityDigit) ? ReversePattern(pattern) : pattern, false, false);
      }
      FPrintingGuard = true;
      DrawPattern(CenterGuard, false, false);
      for (int place = 7; place <= 12; ++place) {
        FPrintingGuard = false;
        // The right half starts with a bar, the left half with a space; the center guard between
        // them starts and ends with a space.
        DrawPattern(GetCharPattern(code[place - 1]), true, false);
      }
      FPrintingGuard = true;
      DrawPattern(EndGuard, true, false);
      if (FPrintReadable) PrintText();
    };
    if (IsOverride()) {
      draw();
      return;
    }
    const double savedSize = Report().FontSize();
    // PrintRetailLine changes the font size and puts back only the rotation, so the size is
    // restored here.
    RunRestoring(
        [&] {
          Report().SetFontSize(FitFontSize());
          draw();
        },
        [&] { Report().SetFontSize(savedSize); });
  });
}

void TRPBarsUPC::PrintText() {
  if (IsOverride()) return;
  const double size = Report().FontSize();
  const QString check = GetChecksum();
  // The first digit and the check digit print at two thirds of the group size, for example 6
  // beside 9.
  PrintRetailLine(FText.left(1), FText.mid(1, 5), FText.mid(6, 5), check, size - size / 3, size, 0.5);
}

void TRPBarsEAN::PrintText() {
  if (IsOverride()) return;
  const QString line = FText + GetChecksum();
  PrintRetailLine(line.left(1), line.mid(1, 6), line.mid(7, 6), QString(), 0, 0, 2.0 / 3);
}

void TRPBarsUPC::PrintRetailLine(const QString& first, const QString& group1, const QString& group2,
                                 const QString& check, double smallSize, double groupSize,
                                 double crossFactor) {
  TBaseReport& report = Report();
  const int savedRotation = report.FontRotation();
  const auto useSize = [&](double size) {
    // A size of 0 keeps the current font, which is how the EAN line prints in one size.
    if (size > 0) report.SetFontSize(size);
  };
  RunRestoring(
      [&] {
        const double lh = report.LineHeight();
        const double bw = FBarWidth;
        if (FBarCodeRotation == Rot0) {
          report.SetFontRotation(0);
          report.SetLineTop(BarBottom() - lh / 2);
          useSize(smallSize);
          report.PrintRight(first, Left() - 2 * bw);
          useSize(groupSize);
          // The middle of the left half: 3 + 42 / 2 = 24 bar widths. The right half's middle is 3
          // + 42 + 5 + 21 = 71.
          report.PrintCenter(group1, Left() + 24 * bw);
          report.PrintCenter(group2, Left() + 71 * bw);
          if (!check.isEmpty()) {
            useSize(smallSize);
            report.PrintLeft(check, Right() + 2 * bw);
          }
          return;
        }
        // Rotated: the cross axis is set once, each piece starts where the along axis says.
        const bool vertical = FBarCodeRotation != Rot180;
        const double along = AlongSign();
        const TRetailOffsets offsets = FBarCodeRotation == Rot90    ? TRetailOffsets{2, 6}
                                       : FBarCodeRotation == Rot180 ? TRetailOffsets{0, 3}
                                                                    : TRetailOffsets{2, 4};
        report.SetFontRotation(FBarCodeRotation == Rot90 ? 90 : FBarCodeRotation == Rot180 ? 180 : 270);
        const double cross = Bottom() + (FBarCodeRotation == Rot90 ? -1 : 1) * crossFactor * lh;
        if (vertical) report.SetXPos(cross);
        else report.SetYPos(cross);
        const auto printAt = [&](const QString& piece, double pos) {
          if (vertical) report.SetYPos(pos);
          else report.SetXPos(pos);
          report.Print(piece);
        };
        useSize(smallSize);
        printAt(first, Left() - along * (offsets.First * bw + report.TextWidth(QStringLiteral("0"))));
        useSize(groupSize);
        // Centers a group in the 42 bar widths of its half. Both groups have the same length, so
        // one inset serves both.
        const double inset = (42 * bw - report.TextWidth(QString(group1.size(), u'0'))) / 2;
        printAt(group1, Left() + along * (offsets.Group1 * bw + inset));
        // The right half begins after 3 + 42 + 5 = 50 bar widths.
        printAt(group2, Left() + along * (50 * bw + inset));
        if (!check.isEmpty()) {
          useSize(smallSize);
          printAt(check, Right() + along * 2 * bw);
        }
      },
      [&] { report.SetFontRotation(savedRotation); });
}

TRPBarsEAN::TRPBarsEAN(TBaseReport* baseRpt) : TRPBarsUPC(baseRpt) {
  ValidLen = 12;
  // The base constructor padded the text before ValidLen became 12, so it is padded again.
  SetText(QString());
}

} // namespace qx
