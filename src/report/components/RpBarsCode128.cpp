// Code 128 of the bar-code symbols: values from code sets A, B and C, with the start set
// chosen for the shortest symbol.

#include "report/components/RpBars.h"

#include <array>

namespace qx {

namespace {

// Element widths of the values 0 to 102 and of the starts A, B and C (103 to 105).
constexpr std::array<int, 106> Code128Table = {
    212222, 222122, 222221, 121223, 121322, 131222, 122213, 122312, 132212, 221213, 221312,
    231212, 112232, 122132, 122231, 113222, 123122, 123221, 223211, 221132, 221231, 213212,
    223112, 312131, 311222, 321122, 321221, 312212, 322112, 322211, 212123, 212321, 232121,
    111323, 131123, 131321, 112313, 132113, 132311, 211313, 231113, 231311, 112133, 112331,
    132131, 113123, 113321, 133121, 313121, 211331, 231131, 213113, 213311, 213131, 311123,
    311321, 331121, 312113, 312311, 332111, 314111, 221411, 431111, 111224, 111422, 121124,
    121421, 141122, 141221, 112214, 112412, 122114, 122411, 142112, 142211, 241211, 221114,
    413111, 241112, 134111, 111242, 121142, 121241, 114212, 124112, 124211, 411212, 421112,
    421211, 212141, 214121, 412121, 111143, 111341, 131141, 114113, 114311, 411113, 411311,
    113141, 114131, 311141, 411131, 211412, 211214, 211232};
// Seven elements where the other patterns have six, so the symbol ends with a bar. The widths add
// up to 13 bar widths instead of 11.
const QString Code128Stop = QStringLiteral("2331112");

// The function characters of the text.
constexpr char16_t Fnc1 = 0xF1, Fnc2 = 0xF2, Fnc3 = 0xF3, Fnc4 = 0xF4;
// These four codes are consecutive, which lets EncodeText test for them as one range.
constexpr char16_t CodeA = 0xF5, CodeB = 0xF6, CodeC = 0xF7, Shift = 0xF8;

// A value has meaning only together with the set in force: 101 is FNC4 in set A but the switch to
// A in set B, and 100 is FNC4 in set B but the switch to B in set A.
constexpr int ValueShift = 98, ValueCodeC = 99, ValueCodeB = 100, ValueCodeA = 101, ValueFnc1 = 102;

// The value of a character in code set A or B, or -1 when the set has none.
int SetValue(TCodePage128 set, QChar ch) {
  const char16_t c = ch.unicode();
  if (set == cpCodeA) {
    if (c >= 0x20 && c <= 0x5F) return c - 0x20;
    // In set A the control characters follow the printable ones: a line feed, code 10, gets value
    // 74.
    if (c < 0x20) return c + 64;
  } else if (c >= 0x20 && c <= 0x7F) {
    return c - 0x20;
  }
  switch (c) {
  case Fnc3: return 96;
  case Fnc2: return 97;
  case Shift: return ValueShift;
  case CodeC: return ValueCodeC;
  case Fnc1: return ValueFnc1;
  default: break;
  }
  if (set == cpCodeA) {
    if (c == CodeB) return ValueCodeB;
    if (c == Fnc4) return 101;
  } else {
    if (c == Fnc4) return 100;
    if (c == CodeA) return ValueCodeA;
  }
  return -1;
}

bool IsDigitChar(QChar ch) { return ch >= u'0' && ch <= u'9'; }

// Gives 0 when from is at or past the end, so a caller may pass i + 1 without a check.
qsizetype DigitRun(const QString& text, qsizetype from) {
  qsizetype end = from;
  while (end < text.size() && IsDigitChar(text[end])) ++end;
  return end - from;
}

} // namespace

TRPBarsCode128::TRPBarsCode128(TBaseReport* baseRpt) : TRPBarsBase(baseRpt) {
  FModulas = 103;
  FUseChecksum = true;
}

bool TRPBarsCode128::IsValidChar(QChar ch) const {
  return SetValue(cpCodeA, ch) >= 0 || SetValue(cpCodeB, ch) >= 0;
}

// Walks the text once while set follows the code set a reader would be in. A single step can add
// several values, so the result may end slightly above maxLen.
std::vector<int> TRPBarsCode128::EncodeText(TCodePage128 start, std::size_t maxLen) const {
  std::vector<int> values;
  TCodePage128 set = start;
  // After a SHIFT value the next character comes from the other of the sets A and B.
  bool shifted = false;
  const QString& text = FText;
  qsizetype i = 0;
  while (i < text.size()) {
    if (maxLen > 0 && values.size() >= maxLen) break;
    const QChar ch = text[i];
    if (FOptimize) {
      // When optimizing, the sets are chosen from the content, so switch and shift characters in
      // the text are skipped. With FOptimize off they steer the encoding instead.
      if (ch.unicode() >= CodeA && ch.unicode() <= Shift) {
        ++i;
        continue;
      }
      // Six digits cost four values in set C, switch included, against six here. An odd run first
      // gives up one digit in the current set: "1234567" from set B becomes 17, 99, 23, 45, 67.
      const qsizetype run = set == cpCodeC ? 0 : DigitRun(text, i);
      if (run >= 6 && run % 2 == 0) {
        values.push_back(ValueCodeC);
        set = cpCodeC;
      }
    }
    if (set != cpCodeC) {
      const TCodePage128 other = set == cpCodeA ? cpCodeB : cpCodeA;
      if (ch.unicode() == (set == cpCodeA ? CodeA : CodeB)) {
        ++i;
        continue;
      }
      const int own = SetValue(set, ch);
      const int alien = SetValue(other, ch);
      // The flag is cleared before use, so a shift covers a single character.
      const bool wasShifted = shifted;
      shifted = false;
      if (wasShifted && alien >= 0) {
        values.push_back(alien);
      } else if (own >= 0) {
        values.push_back(own);
        if (own == ValueCodeC) set = cpCodeC;
        else if (own == (set == cpCodeA ? ValueCodeB : ValueCodeA)) set = other;
        else if (own == ValueShift) shifted = true;
      } else if (alien >= 0) {
        // Only the other set has this character, so the encoding switches and stays there: a line
        // feed in set B gives 101, 74.
        values.push_back(set == cpCodeA ? ValueCodeB : ValueCodeA);
        values.push_back(alien);
        set = other;
      }
      ++i;
      continue;
    }
    // Code set C.
    if (ch.unicode() == CodeC) {
      ++i;
      continue;
    }
    // A pair becomes its number, "47" giving 47. A digit without a partner falls through to the
    // last branch and goes out in set B.
    if (IsDigitChar(ch) && i + 1 < text.size() && IsDigitChar(text[i + 1])) {
      values.push_back((ch.unicode() - u'0') * 10 + (text[i + 1].unicode() - u'0'));
      i += 2;
      continue;
    }
    if (ch.unicode() == Fnc1) {
      values.push_back(ValueFnc1);
    } else if (ch.unicode() == CodeA) {
      values.push_back(ValueCodeA);
      set = cpCodeA;
    } else if (ch.unicode() == CodeB) {
      values.push_back(ValueCodeB);
      set = cpCodeB;
    } else {
      TCodePage128 next = cpCodeB;
      if (const int b = SetValue(cpCodeB, ch); b >= 0) {
        values.push_back(ValueCodeB);
        values.push_back(b);
      } else if (const int a = SetValue(cpCodeA, ch); a >= 0) {
        values.push_back(ValueCodeA);
        values.push_back(a);
        next = cpCodeA;
      } else {
        ++i;
        continue;
      }
      // Back to pairs at once when four digits follow.
      if (DigitRun(text, i + 1) >= 4) values.push_back(ValueCodeC);
      else set = next;
    }
    ++i;
  }
  FUseCodePage = start;
  return values;
}

std::vector<int> TRPBarsCode128::GetEncoded() const {
  if (!FOptimize) {
    FCodePageUsed = FCodePage;
    return EncodeText(FCodePage, 0);
  }
  std::vector<int> best = EncodeText(cpCodeA, 0);
  TCodePage128 used = cpCodeA;
  for (TCodePage128 start : {cpCodeB, cpCodeC}) {
    // A candidate cut off at the best length so far cannot be shorter, so stopping early loses
    // nothing, and on a tie the earlier start set stays. "123456" takes 99, 12, 34, 56 from A but
    // only 12, 34, 56 from C, so C wins.
    std::vector<int> candidate = EncodeText(start, best.size());
    if (candidate.size() < best.size()) {
      best = std::move(candidate);
      used = start;
    }
  }
  FCodePageUsed = used;
  return best;
}

int TRPBarsCode128::CheckValue(TCodePage128 start, const std::vector<int>& values) {
  // Relies on the enum order A, B, C matching the start values 103 to 105. "AB" from set B gives
  // 104 + 1 * 33 + 2 * 34 = 205, which leaves 102. The last % 103 matters for an empty list, where
  // start A must give 0.
  std::int64_t sum = 103 + int(start);
  for (std::size_t i = 0; i < values.size(); ++i) sum = (sum + std::int64_t(i + 1) * values[i]) % 103;
  return int(sum % 103);
}

QString TRPBarsCode128::GetChecksum() const {
  // GetEncoded must come first, because it sets the FCodePageUsed that CheckValue needs. The check
  // value is returned as a character code, the form GetCharPattern takes.
  const std::vector<int> values = GetEncoded();
  return QString(QChar(char16_t(CheckValue(FCodePageUsed, values))));
}

QString TRPBarsCode128::GetCharPattern(QChar ch) const {
  if (ch.unicode() >= Code128Table.size()) return {};
  return QString::number(Code128Table[ch.unicode()]);
}

void TRPBarsCode128::GetBarMetrics(QChar code, double& width, double&, double&) const {
  width = (code.unicode() - u'0') * FBarWidth;
}

double TRPBarsCode128::GetWidth() const {
  // Start and check take 11 bar widths each and the stop 13, hence 35. Three values make 68.
  return (11 * double(GetEncoded().size()) + 35) * FBarWidth;
}

void TRPBarsCode128::Print() {
  PrintFramed([this] {
    // Encoding comes first because the start pattern depends on the set it chooses. Six-element
    // patterns end with a space, so they join without a gap.
    const std::vector<int> values = GetEncoded();
    const auto draw = [this](int value) { DrawPattern(GetCharPattern(QChar(char16_t(value))), true, false); };
    HomeCursor();
    draw(103 + int(FCodePageUsed));
    for (int value : values) draw(value);
    draw(CheckValue(FCodePageUsed, values));
    DrawPattern(Code128Stop, true, false);
    PrintText();
  });
}

} // namespace qx
