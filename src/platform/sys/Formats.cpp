/*
 * Turns numbers, currency amounts and dates into text and back, with one fixed set of separators
 * and names instead of the system's locale. To format a number, the picture is split into
 * sections, the one the value's sign picks is scanned, and the magnitude is rounded to the digits
 * it shows before they are written into its placeholders. Number text is scanned into decimal
 * digits and an exponent, from which a double or a count of ten-thousandths is made. A date value
 * counts days from 30 December 1899 with the time as its fraction; for output it is first rounded
 * to whole milliseconds and decoded once. The Try functions report bad text by returning false,
 * and the StrTo functions wrap them and throw EConvertError.
 */
#include "platform/sys/Formats.h"

#include "platform/sys/DecimalDigits.h"
#include "platform/sys/Rounding.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qx {
namespace {

// ---- Shared text helpers ----

bool IsQuote(QChar c) { return c == u'\'' || c == u'"'; }

// The position just after the quote that closes the one at `open` (the end when unclosed).
qsizetype AfterQuoted(QStringView text, qsizetype open) {
  // Only the same kind of quote closes, so an apostrophe inside double quotes is plain text. There
  // is no escape: a doubled quote is an empty quoted text.
  const qsizetype close = text.indexOf(text[open], open + 1);
  return close < 0 ? text.size() : close + 1;
}

// The text between the quote at `open` and its closing quote.
QStringView QuotedText(QStringView text, qsizetype open) {
  const qsizetype end = AfterQuoted(text, open);
  // A lone quote at the very end gives end == open + 1, and text[end - 1] is then the opening
  // quote itself; the first test keeps it from being taken for the closing one, which would make
  // the length -1.
  const bool closed = end > open + 1 && text[end - 1] == text[open];
  return text.mid(open + 1, end - open - 1 - (closed ? 1 : 0));
}

// Pads but does not cut: 7 in two digits is "07", and 123 in two digits stays "123".
QString Padded(long long value, int minDigits) {
  return QString::number(value).rightJustified(minDigits, u'0');
}

QString InvalidText(const QString& s, const char* what) {
  return QStringLiteral("'%1' is not a valid %2").arg(s, QLatin1String(what));
}

// ---- Number pictures ----

constexpr int MaxSignificantDigits = 18;
constexpr int MaxExponentDigits = 4;

// What one section of a number picture asks for. Digit placeholders are counted from the
// left; the decimal index is the count before the point, FirstDigit the first "0" and
// LastDigit one past the last "0", so "0" forces the digits between them and the point.
struct TPictureSection {
  // A view into the caller's format string, which must outlive the section.
  QStringView Text;
  int DigitCount = 0;
  int DecimalIndex = -1;
  // INT_MAX stands for "no 0 seen yet", so that std::min in ScanSection keeps the first one found.
  int FirstDigit = INT_MAX;
  int LastDigit = 0;
  bool Thousands = false;
  bool Scientific = false;
};

// An "E" counts as an exponent only with a sign right after it; otherwise it is literal text and
// is copied to the output.
bool IsExponentAt(QStringView text, qsizetype i) {
  return (text[i] == u'E' || text[i] == u'e') && i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-');
}

// The position after the "0"s that follow an exponent's sign at i + 1, and their count.
qsizetype AfterExponentZeros(QStringView text, qsizetype i, int& zeros) {
  qsizetype j = i + 2;
  zeros = 0;
  while (j < text.size() && text[j] == u'0') ++j, ++zeros;
  return j;
}

// Up to three sections split at ";" outside quotes; missing ones are empty.
std::array<QStringView, 3> SplitSections(QStringView format) {
  std::array<QStringView, 3> sections;
  std::size_t index = 0;
  qsizetype start = 0;
  // The loop ends at the third ";", so whatever follows it is ignored. With fewer separators the
  // rest of the format becomes the last section after the loop.
  for (qsizetype i = 0; i < format.size() && index < sections.size();) {
    if (IsQuote(format[i])) {
      i = AfterQuoted(format, i);
    } else if (format[i] == u';') {
      sections[index++] = format.mid(start, i - start);
      start = ++i;
    } else {
      ++i;
    }
  }
  if (index < sections.size()) sections[index] = format.mid(start);
  return sections;
}

// Counts the placeholders in one pass that steps over quotes and exponents just as
// TPictureWriter::Write does; the two must agree, or digits land in the wrong placeholders.
// "#,##0.00" gives DigitCount 6, DecimalIndex 4, FirstDigit 3, LastDigit 6 and Thousands.
TPictureSection ScanSection(QStringView text) {
  TPictureSection s;
  s.Text = text;
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text[i];
    if (c == u'0' || c == u'#') {
      if (c == u'0') {
        s.FirstDigit = std::min(s.FirstDigit, s.DigitCount);
        s.LastDigit = s.DigitCount + 1;
      }
      ++s.DigitCount;
    } else if (c == u'.') {
      // Only the first point counts; the writer likewise puts out one point at most.
      if (s.DecimalIndex < 0) s.DecimalIndex = s.DigitCount;
    } else if (c == u',') {
      s.Thousands = true;
    } else if (IsExponentAt(text, i)) {
      s.Scientific = true;
      int zeros = 0;
      i = AfterExponentZeros(text, i, zeros);
      continue;
    } else if (IsQuote(c)) {
      i = AfterQuoted(text, i);
      continue;
    }
    ++i;
  }
  if (s.DecimalIndex < 0) s.DecimalIndex = s.DigitCount;
  // Without a "0" before the point, FirstDigit becomes the decimal index and no integer digit is
  // forced; the next line does the same for the fraction, so "#.##" forces nothing on either side.
  s.FirstDigit = std::min(s.FirstDigit, s.DecimalIndex);
  s.LastDigit = std::max(s.LastDigit, s.DecimalIndex);
  if (s.Scientific) s.Thousands = false;
  return s;
}

// A magnitude's digits rounded to what a picture shows, without trailing zeros: the value
// is 0.Digits x 10^IntegerDigits; no digits means zero.
struct TShownDigits {
  std::string Digits;
  int IntegerDigits = 0;
};

// A positive keptSignificant fixes the number of significant digits, and decimals is then ignored.
// Otherwise the count follows from the size of the value: 1234.567 with 2 decimals has Exponent 3,
// so 3 + 1 + 2 = 6 digits are kept, giving "123457" with 4 integer digits.
TShownDigits RoundForPicture(double magnitude, int keptSignificant, int decimals) {
  const TDecimalDigits all = EighteenDigits(magnitude);
  const int kept = keptSignificant > 0 ? keptSignificant : all.Exponent + 1 + decimals;
  TDecimalDigits rounded = RoundedDigits(all, kept);
  // Finds nothing both for no digits at all and for zeros only, so either way the result is the
  // empty form that means zero.
  const auto last = rounded.Digits.find_last_not_of('0');
  if (last == std::string::npos) return {};
  rounded.Digits.erase(last + 1);
  return {rounded.Digits, rounded.Exponent + 1};
}

// Writes a value's digits into a section's placeholders. Integer digits beyond the
// placeholders go in front of the first one.
class TPictureWriter {
public:
  // Decimals is what the "0"s force, or more where the value has more digits and the placeholders
  // have room: 1.5 in "0.##" shows one, 2 shows none. Top works likewise for the integer part: 0.5
  // has no integer digits, so "0.00" forces one and gives "0.50", while "#.00" has Top -1 and
  // gives ".50".
  TPictureWriter(const TPictureSection& section, const TShownDigits& shown, int exponent)
      : S(section), Shown(shown), Exponent(exponent),
        Decimals(std::max(section.LastDigit - section.DecimalIndex,
                          std::min(section.DigitCount - section.DecimalIndex,
                                   int(shown.Digits.size()) - shown.IntegerDigits))),
        Top(std::max(shown.IntegerDigits, section.DecimalIndex - section.FirstDigit) - 1) {}

  void Write(QString& out) {
    const QStringView text = S.Text;
    for (qsizetype i = 0; i < text.size();) {
      const QChar c = text[i];
      if (c == u'0' || c == u'#') {
        PutPlaceholder(out);
      } else if (c == u'.') {
        // A picture may have no placeholder before the point; the integer digits must then come
        // out here, so that 12.5 in ".00" gives "12.50".
        PutLeadingDigits(out);
        // The point is left out when no fraction digit follows it: 2 in "0.##" is "2".
        if (!PointWritten && Decimals > 0) out += USFormatSettings().DecimalSeparator;
        PointWritten = true;
      } else if (IsExponentAt(text, i)) {
        i = PutExponent(out, text, i);
        continue;
      } else if (IsQuote(c)) {
        out += QuotedText(text, i);
        i = AfterQuoted(text, i);
        // Commas fall through without output: ScanSection has already turned them into the
        // Thousands flag, and PutInteger places the separators by weight, not where the commas
        // stand.
        continue;
      } else if (c != u',') {
        out += c;
      }
      ++i;
    }
  }

private:
  // Weight 0 is the units digit and -1 the first decimal. For 123.45 (Digits "12345",
  // IntegerDigits 3), weight 2 is index 0, "1", and weight -1 is index 3, "4". Places outside the
  // stored digits read as "0", which restores the stripped trailing zeros.
  char DigitAt(int weight) const {
    const int index = Shown.IntegerDigits - 1 - weight;
    return index >= 0 && index < int(Shown.Digits.size()) ? Shown.Digits[std::size_t(index)] : '0';
  }

  void PutInteger(QString& out, int weight) const {
    out += QLatin1Char(DigitAt(weight));
    // A separator follows the digits of weight 3, 6 and so on, but not the units: 1234567 becomes
    // "1,234,567".
    if (S.Thousands && weight > 0 && weight % 3 == 0) out += USFormatSettings().ThousandSeparator;
  }

  void PutLeadingDigits(QString& out) {
    // Runs once, at the first placeholder or the point, whichever comes first; a second run would
    // repeat the digits.
    if (LeadWritten) return;
    LeadWritten = true;
    // Writes what does not fit the placeholders: for 12345 in "0", weights 4 to 1 come out here as
    // "1234" and the placeholder itself adds the "5".
    for (int weight = Top; weight >= S.DecimalIndex; --weight) PutInteger(out, weight);
  }

  void PutPlaceholder(QString& out) {
    PutLeadingDigits(out);
    if (Placeholder < S.DecimalIndex) {
      const int weight = S.DecimalIndex - 1 - Placeholder;
      // A placeholder above the highest digit shown writes nothing, so 5 in "#,##0" is just "5",
      // without blanks or separators.
      if (weight <= Top) PutInteger(out, weight);
    } else {
      const int place = Placeholder - S.DecimalIndex + 1;
      if (place <= Decimals) out += QLatin1Char(DigitAt(-place));
    }
    // Must advance even when nothing was written, since the position in the picture decides the
    // weight.
    ++Placeholder;
  }

  qsizetype PutExponent(QString& out, QStringView text, qsizetype i) const {
    out += text[i];
    // A minus sign in the picture shows only negative signs, a plus sign shows both: exponent 3 is
    // "E+03" in "E+00" but "E3" in "E-0".
    if (Exponent < 0) out += u'-';
    else if (text[i + 1] == u'+') out += u'+';
    int zeros = 0;
    const qsizetype next = AfterExponentZeros(text, i, zeros);
    out += Padded(std::abs(Exponent), std::clamp(zeros, 1, MaxExponentDigits));
    return next;
  }

  const TPictureSection& S;
  const TShownDigits& Shown;
  const int Exponent;
  const int Decimals; // fraction digits shown
  const int Top;      // weight of the highest integer digit shown; -1 for none
  int Placeholder = 0;
  bool LeadWritten = false;
  bool PointWritten = false;
};

// Sections stand for positive, negative and zero values in that order; an empty one falls back to
// the first, and an empty first one to the plain text of FloatToStr.
QString FormatBySections(const std::array<QStringView, 3>& sections, double value) {
  std::size_t index = value > 0 ? 0 : value < 0 ? 1 : 2;
  if (sections[index].isEmpty()) index = 0;
  const TPictureSection section = ScanSection(sections[index]);
  if (section.Text.isEmpty()) return FloatToStr(value);
  const int decimals = section.DigitCount - section.DecimalIndex;
  // At least 1 here, because 0 tells RoundForPicture to count decimals instead of significant
  // digits.
  const int significant = section.Scientific ? std::clamp(section.DigitCount, 1, MaxSignificantDigits) : 0;
  TShownDigits shown = RoundForPicture(std::fabs(value), significant, decimals);
  // A value that rounds to zero is formatted as zero, so -0.001 in "0.00" gives "0.00" without a
  // minus sign, or uses the third section if there is one. The second call passes 0.0 and so
  // cannot come back here.
  if (shown.Digits.empty() && value != 0) return FormatBySections(sections, 0.0);
  // Beyond the 18 digits available, the fixed form would only be filled up with zeros.
  if (!section.Scientific && shown.IntegerDigits > MaxSignificantDigits) return FloatToStr(value);
  int exponent = 0;
  if (section.Scientific && !shown.Digits.empty()) {
    // Moves the point so that the integer placeholders are all used: 12345 in "0.00E+00" keeps
    // "123" with 5 integer digits, so the exponent is 5 - 1 = 4, one integer digit remains, and
    // the text is "1.23E+04".
    exponent = shown.IntegerDigits - section.DecimalIndex;
    shown.IntegerDigits = section.DecimalIndex;
  }
  QString out;
  // A negative section of its own gets no sign added; its picture has to carry one, such as
  // parentheses.
  if (value < 0 && index == 0) out += u'-';
  TPictureWriter(section, shown, exponent).Write(out);
  return out;
}

// ---- Number text ----

constexpr int GeneralDigits = 15;
constexpr int SmallestFixedExponent = -4; // 0.00001 = 0.1 x 10^-4 is still fixed

// Digits stays empty for zero, whatever the exponent, and both converters below start from a value
// in this form.
struct TScannedNumber {
  bool Negative = false;
  std::string Digits;     // without leading zeros
  long long Exponent = 0; // value = Digits x 10^Exponent
};

void SkipSpaces(const QString& s, qsizetype& i) {
  while (i < s.size() && s[i] == u' ') ++i;
}

// Accepts ASCII digits only, so that subtracting u'0' from an accepted character gives 0 to 9.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Decimal text: blanks, sign, digits with an optional point, an optional exponent, blanks.
bool ScanFloatText(const QString& s, TScannedNumber& number) {
  constexpr long long ExponentCap = 100000000; // far beyond any double; keeps the sum in range
  qsizetype i = 0;
  SkipSpaces(s, i);
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) number.Negative = s[i++] == u'-';
  int mantissaDigits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      ++mantissaDigits;
      // Leading zeros are dropped but still move the exponent when they stand after the point:
      // "0.05" becomes Digits "5" with Exponent -2.
      if (!number.Digits.empty() || s[i] != u'0') number.Digits += char(s[i].unicode());
      if (point) --number.Exponent;
    } else if (s[i] == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Counts dropped zeros too, so "0", ".5" and "5." are numbers while "." and "-" are not.
  if (mantissaDigits == 0) return false;
  if (i < s.size() && (s[i] == u'E' || s[i] == u'e')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    long long exponent = 0;
    const qsizetype first = i;
    // Goes on reading digits after the cap is reached, so a long exponent is still consumed whole
    // and cannot overflow.
    for (; i < s.size() && IsDigit(s[i]); ++i) exponent = std::min(exponent * 10 + (s[i].unicode() - u'0'), ExponentCap);
    // An "E" must be followed by at least one digit: "1E" and "1E+" are refused.
    if (i == first) return false;
    number.Exponent += negative ? -exponent : exponent;
  }
  SkipSpaces(s, i);
  return i == s.size();
}

bool ScannedToDouble(const TScannedNumber& number, double& value) {
  // Zero is settled here without its sign, so "-0" gives plain 0.
  if (number.Digits.empty()) {
    value = 0;
    return true;
  }
  // std::from_chars does not depend on the locale, so the point can be left out entirely: "12.5"
  // is passed as "125e-1".
  const std::string text = number.Digits + 'e' + std::to_string(number.Exponent);
  double magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // The same error covers both ends of the range. The digit count plus the exponent is the number
  // of integer digits, which tells them apart: for "1E400" it is 401, for "1E-400" it is -399.
  if (error == std::errc::result_out_of_range) {
    // Too small a value reads as zero; too large a one is no value.
    if (static_cast<long long>(number.Digits.size()) + number.Exponent > 0) return false;
    magnitude = 0;
  } else if (error != std::errc() || end != text.data() + text.size()) {
    return false;
  }
  value = number.Negative ? -magnitude : magnitude;
  return true;
}

// The number in ten-thousandths, rounded half to even; false beyond the 64-bit range.
bool ScannedToCurrency(const TScannedNumber& number, std::int64_t& value) {
  using Wide = unsigned __int128;
  // The same limit holds for both signs, so neither the cast nor the negation at the end can
  // overflow.
  constexpr Wide Limit = Wide(INT64_MAX);
  // The 4 added decimal places turn units into ten-thousandths: "12.34" is 1234 x 10^-2, so the
  // shift is 2 and the result 123400.
  const long long shift = number.Exponent + 4;
  const long long size = static_cast<long long>(number.Digits.size());
  // This test also bounds the work below: whole stays under 10^20, well within 128 bits, even for
  // the huge exponents that ScanFloatText lets through.
  if (size + shift > 20) return false; // at least 10^20 ten-thousandths
  const long long keptCount = std::clamp(size + shift, 0LL, size);
  Wide whole = 0;
  for (long long k = 0; k < keptCount; ++k) whole = whole * 10 + Wide(number.Digits[std::size_t(k)] - '0');
  for (long long k = 0; k < shift; ++k) whole *= 10;
  if (keptCount < size) {
    const char first = number.Digits[std::size_t(keptCount)];
    const bool beyondHalf = number.Digits.find_first_not_of('0', std::size_t(keptCount) + 1) != std::string::npos;
    if (first > '5' || (first == '5' && (beyondHalf || whole % 2 == 1))) ++whole;
  }
  if (whole > Limit) return false;
  value = number.Negative ? -std::int64_t(whole) : std::int64_t(whole);
  return true;
}

// ---- Dates and times ----

constexpr std::int64_t MSecsPerDay = 86400000;
constexpr std::int64_t JulianDayOfDayZero = 2415019; // 30 December 1899
constexpr std::int64_t FirstDay = -693593;           // 1 January 0001
constexpr std::int64_t LastDay = 2958465;            // 31 December 9999
constexpr std::int64_t WeekDayOffset = 693594;       // days from 1 January 0001 to day zero, plus one

// A value as a whole day and the milliseconds of its time, rounded to the millisecond.
struct TTimeStamp {
  std::int64_t Day = 0;
  int MSec = 0;
  bool DateValid = false;
};

TTimeStamp ToTimeStamp(TDateTime dateTime) {
  // Written as a negated comparison so that NaN fails it as well. The bound also keeps the product
  // with MSecsPerDay within 64 bits, which the cast needs.
  if (!(std::fabs(dateTime) <= double(LastDay + 1))) return {};
  const auto total = static_cast<std::int64_t>(RoundHalfEvenToDouble(dateTime * double(MSecsPerDay)));
  TTimeStamp stamp;
  stamp.Day = total / MSecsPerDay;
  // Before day zero the fraction still counts forward in the day: -1.25 is -108000000 ms, so Day
  // is -1 and the remainder's magnitude, 21600000 ms, is 6:00. CombineDateAndTime builds values by
  // the same rule.
  stamp.MSec = static_cast<int>(std::llabs(total) % MSecsPerDay);
  // Tested after rounding, since the last milliseconds of a day can round up into the next one.
  // The time stays filled in even when the date is out of range.
  stamp.DateValid = stamp.Day >= FirstDay && stamp.Day <= LastDay;
  return stamp;
}

// A day and a time of day joined by the platform's rule for days before day zero.
TDateTime CombineDateAndTime(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  // QDate accepts years outside 1 to 9999, so the range needs its own test. The caller's date is
  // untouched on failure.
  if (year < 1 || year > 9999 || !QDate::isValid(year, month, day)) return false;
  date = TDateTime(QDate(year, month, day).toJulianDay() - JulianDayOfDayZero);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return false;
  // The largest sum, 86399999, fits an int; 18:00 is 64800000 ms and gives 0.75.
  time = TDateTime((hour * 3600 + minute * 60 + second) * 1000 + millisecond) / double(MSecsPerDay);
  return true;
}

struct TDateParts {
  int Year = 0, Month = 0, Day = 0, WeekDay = 0;
  int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

// Year, Month, Day and WeekDay stay 0 when the date is out of range, and NameAt then yields empty
// names.
TDateParts DecodeAll(TDateTime dateTime) {
  const TTimeStamp stamp = ToTimeStamp(dateTime);
  TDateParts parts;
  if (stamp.DateValid) {
    const QDate date = QDate::fromJulianDay(JulianDayOfDayZero + stamp.Day);
    parts.Year = date.year();
    parts.Month = date.month();
    parts.Day = date.day();
    // The offset makes the sum 1 or more for a valid day, so the remainder is not negative. Day
    // zero gives 693594 % 7 + 1 = 7, a Saturday, with Sunday as 1.
    parts.WeekDay = int((WeekDayOffset + stamp.Day) % 7) + 1;
  }
  parts.Hour = stamp.MSec / 3600000;
  parts.Minute = stamp.MSec / 60000 % 60;
  parts.Second = stamp.MSec / 1000 % 60;
  parts.MSec = stamp.MSec % 1000;
  return parts;
}

template <std::size_t N> QString NameAt(const std::array<QString, N>& names, int oneBased) {
  return oneBased >= 1 && oneBased <= int(N) ? names[std::size_t(oneBased - 1)] : QString();
}

bool StartsWithText(QStringView text, qsizetype at, QLatin1StringView word) {
  return text.mid(at).startsWith(word, Qt::CaseInsensitive);
}

// True when an am/pm marker comes before the next hour letter, so the hour is on a 12-hour clock.
bool AmPmFollows(QStringView format, qsizetype from) {
  // The hour is written before its marker is reached, hence this look ahead: in "h:nn am/pm" the
  // "h" must already know of the "am/pm".
  bool quoted = false;
  for (qsizetype i = from; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'h' || c == u'H') return false;
    if (IsQuote(c)) quoted = !quoted;
    else if (!quoted && (c == u'a' || c == u'A'))
      return StartsWithText(format, i, QLatin1StringView("am/pm")) || StartsWithText(format, i, QLatin1StringView("a/p")) ||
             StartsWithText(format, i, QLatin1StringView("ampm"));
  }
  return false;
}

// Writes one date value through format strings. Append calls itself for the letters that stand for
// a whole format of the settings, and the output collects in Out. Those formats must not contain
// such letters themselves, or the calls would not end.
class TDateTimeWriter {
public:
  explicit TDateTimeWriter(TDateTime dateTime) : P(DecodeAll(dateTime)) {}

  void Append(QStringView format) {
    const TFormatSettings& fs = USFormatSettings();
    QChar lastToken = u' ';
    bool twelveHour = false;
    for (qsizetype i = 0; i < format.size();) {
      const QChar starter = format[i++];
      char16_t token = starter.unicode();
      if (token >= u'a' && token <= u'z') token = char16_t(token - 32);
      if (token >= u'A' && token <= u'Z') {
        // "M" means minutes when the last letter was an hour: in "h:mm" the colon does not change
        // lastToken, so the "mm" is read as "nn". As lastToken is then "N", a later "m" is the
        // month again.
        if (token == u'M' && lastToken == u'H') token = u'N';
        lastToken = QChar(token);
      }
      // The length of the run of the starting character.
      const auto runLength = [&] {
        // The first character is already consumed, so counting starts at 1. Characters are
        // compared as written: "Mm" is two runs. Each call moves i on, so it may be called only
        // once per token.
        int count = 1;
        for (; i < format.size() && format[i] == starter; ++i) ++count;
        return count;
      };
      switch (token) {
      case u'Y': {
        const int count = runLength();
        Out += count <= 2 ? Padded(P.Year % 100, 2) : Padded(P.Year, 4);
        break;
      }
      case u'M': {
        const int count = runLength();
        if (count <= 2) Out += Padded(P.Month, count);
        else Out += NameAt(count == 3 ? fs.ShortMonthNames : fs.LongMonthNames, P.Month);
        break;
      }
      case u'D': {
        // Run length picks the form: one or two give the number, three and four the day's name,
        // five the short date and six or more the long date.
        const int count = runLength();
        if (count <= 2) Out += Padded(P.Day, count);
        else if (count <= 4) Out += NameAt(count == 3 ? fs.ShortDayNames : fs.LongDayNames, P.WeekDay);
        else Append(count == 5 ? fs.ShortDateFormat : fs.LongDateFormat);
        break;
      }
      case u'H': {
        const int count = runLength();
        // Stays set once a marker was found, so hours after the marker use the 12-hour clock too.
        twelveHour = twelveHour || AmPmFollows(format, i);
        int hour = P.Hour;
        // Midnight and noon both show as 12: hour 0 gives 12, 12 stays, and 13 gives 1.
        if (twelveHour) hour = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
        Out += Padded(hour, std::min(count, 2));
        break;
      }
      case u'N': Out += Padded(P.Minute, std::min(runLength(), 2)); break;
      case u'S': Out += Padded(P.Second, std::min(runLength(), 2)); break;
      case u'Z': Out += Padded(P.MSec, std::min(runLength(), 3)); break;
      case u'T': Append(runLength() == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat); break;
      case u'A': {
        const qsizetype at = i - 1;
        const bool pm = P.Hour >= 12;
        if (StartsWithText(format, at, QLatin1StringView("am/pm"))) {
          // Copies the half of the marker that applies out of the format, which keeps its case:
          // "AM/PM" writes "PM" and "am/pm" writes "pm".
          Out += format.mid(pm ? at + 3 : at, 2);
          i = at + 5;
        } else if (StartsWithText(format, at, QLatin1StringView("a/p"))) {
          Out += format.mid(pm ? at + 2 : at, 1);
          i = at + 3;
        } else if (StartsWithText(format, at, QLatin1StringView("ampm"))) {
          Out += pm ? fs.TimePMString : fs.TimeAMString;
          i = at + 4;
        } else {
          // An "a" that starts no marker is ordinary text, and this break leaves the switch
          // without turning on the 12-hour clock.
          Out += starter;
          break;
        }
        twelveHour = true;
        break;
      }
      case u'C':
        runLength();
        Append(fs.ShortDateFormat);
        // Exactly at midnight the time is left out, so a date without a time shows as the date
        // alone.
        if (P.Hour != 0 || P.Minute != 0 || P.Second != 0 || P.MSec != 0) {
          Out += u' ';
          Append(fs.LongTimeFormat);
        }
        break;
      case u'/': Out += fs.DateSeparator; break;
      case u':': Out += fs.TimeSeparator; break;
      case u'\'':
      case u'"':
        Out += QuotedText(format, i - 1);
        i = AfterQuoted(format, i - 1);
        break;
      default: Out += starter; break;
      }
    }
  }

  QString Out;

private:
  const TDateParts P;
};

// Reads date and time text item by item; every item may be preceded by blanks.
class TDateTextScanner {
public:
  // Keeps a reference to the text, which must outlive the scanner.
  explicit TDateTextScanner(const QString& text) : S(text) {}

  void SkipBlanks() { SkipSpaces(S, Pos); }
  bool AtEnd() const { return Pos >= S.size(); }

  // Up to four digits (reading stops once the number reaches 1000).
  bool Number(int& value, int& length) {
    SkipBlanks();
    qsizetype i = Pos;
    int n = 0;
    // "12345" is read as 1234 and leaves the "5", which then fails the caller's check for the end.
    // Leading zeros do not count towards the limit but do count in length, which ScanDate and
    // ScanTime rely on.
    for (; i < S.size() && IsDigit(S[i]) && n < 1000; ++i) n = n * 10 + (S[i].unicode() - u'0');
    if (i == Pos) return false;
    length = int(i - Pos);
    value = n;
    Pos = i;
    return true;
  }

  bool Char(QChar c) {
    SkipBlanks();
    if (Pos >= S.size() || S[Pos] != c) return false;
    ++Pos;
    return true;
  }

  bool Text(const QString& word) {
    SkipBlanks();
    // An empty word would match at any position, so it is refused.
    if (word.isEmpty() || QStringView(S).mid(Pos, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
    Pos += word.size();
    return true;
  }

  // Month, day and optional year in the short date's order; a two-digit year falls within
  // the century window around the current year.
  bool ScanDate(TDateTime& date) {
    const TFormatSettings& fs = USFormatSettings();
    int month = 0, day = 0, year = 0, length = 0;
    if (!(Number(month, length) && Char(fs.DateSeparator) && Number(day, length))) return false;
    if (Char(fs.DateSeparator)) {
      // A second separator makes the year compulsory: "1/2" is a date in the current year, but
      // "1/2/" is refused.
      if (!Number(year, length)) return false;
      // The digits typed decide, not the value: "5" and "05" fall within the window, while "005"
      // is the year 5.
      if (length <= 2) {
        const int centuryBase = QDate::currentDate().year() - fs.TwoDigitYearCenturyWindow;
        // With the window of 50 and a current year of 2024, centuryBase is 1974: "80" becomes
        // 1980, while "30" first becomes 1930, lies before 1974 and so moves to 2030.
        year += centuryBase / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && year < centuryBase) year += 100;
      }
    } else {
      year = QDate::currentDate().year();
    }
    Char(fs.DateSeparator);
    // Trailing blanks must be consumed here, because AtEnd does not skip them.
    SkipBlanks();
    return TryEncodeDate(year, month, day, date);
  }

  // Hour, optional minutes, seconds and fraction, with an AM/PM marker before or after.
  bool ScanTime(TDateTime& time) {
    const TFormatSettings& fs = USFormatSettings();
    // A marker in front is tried first, as in "PM 3:00"; the one at the end is looked for only
    // when there was none.
    int baseHour = Marker();
    if (baseHour >= 0) SkipBlanks();
    int hour = 0, minute = 0, second = 0, fraction = 0, length = 0;
    if (!Number(hour, length)) return false;
    if (Char(fs.TimeSeparator)) {
      if (!Number(minute, length)) return false;
      if (Char(fs.TimeSeparator)) {
        if (!Number(second, length)) return false;
        if (Char(fs.DecimalSeparator)) {
          if (!Number(fraction, length)) return false;
          // The digits are a fraction of a second: ".5" is 500 milliseconds.
          for (; length < 3; ++length) fraction *= 10;
          // Further digits are cut off, not rounded: ".1239" gives 123 milliseconds.
          for (; length > 3; --length) fraction /= 10;
        }
      }
    }
    if (baseHour < 0) baseHour = Marker();
    if (baseHour >= 0) {
      // With a marker the hour must be 1 to 12. The remainder below makes 12 AM hour 0, 12 PM hour
      // 12 and 3 PM hour 15.
      if (hour == 0 || hour > 12) return false;
      hour = hour % 12 + baseHour;
    }
    SkipBlanks();
    return TryEncodeTime(hour, minute, second, fraction, time);
  }

private:
  // 0 after "AM", 12 after "PM", -1 without a marker.
  int Marker() {
    const TFormatSettings& fs = USFormatSettings();
    if (Text(fs.TimeAMString)) return 0;
    if (Text(fs.TimePMString)) return 12;
    return -1;
  }

  const QString& S;
  qsizetype Pos = 0;
};

bool TryStrToDate(const QString& s, TDateTime& value) {
  TDateTextScanner scanner(s);
  // Text left over makes the answer false although value may already hold the scanned date, so
  // callers must not use value then.
  return scanner.ScanDate(value) && scanner.AtEnd();
}

bool TryStrToTime(const QString& s, TDateTime& value) {
  TDateTextScanner scanner(s);
  return scanner.ScanTime(value) && scanner.AtEnd();
}

// A date alone, a date and a time, or a time alone; nothing may follow.
bool TryStrToDateTime(const QString& s, TDateTime& value) {
  TDateTextScanner scanner(s);
  TDateTime date = 0;
  TDateTime time = 0;
  // When no date can be read, or what follows it is no time, the whole text is tried again from
  // its start as a time: "3:15 PM" fails at the missing date separator and ends up there.
  if (scanner.ScanDate(date) && (scanner.AtEnd() || scanner.ScanTime(time))) {
    if (!scanner.AtEnd()) return false;
    value = CombineDateAndTime(date, time);
    return true;
  }
  return TryStrToTime(s, value);
}

// Ties the message to the Try function: T is deduced from its output parameter, and a value that a
// failed attempt may have left is dropped with the exception.
template <typename T> T ConvertOrRaise(bool (*tryConvert)(const QString&, T&), const QString& s, const char* what) {
  T value{};
  if (!tryConvert(s, value)) throw EConvertError(InvalidText(s, what));
  return value;
}

// Does not pass through a double, so "0.1" is exactly 1000 ten-thousandths.
bool TryStrToCurr(const QString& s, std::int64_t& value) {
  TScannedNumber number;
  return ScanFloatText(s, number) && ScannedToCurrency(number, value);
}

} // namespace

const TFormatSettings& USFormatSettings() {
  // Built on first use and constant afterwards, so references to it stay valid for the rest of the
  // program. The values are given by position and must follow the order of the members in
  // TFormatSettings.
  static const TFormatSettings settings{
      u'.',
      u',',
      u'/',
      u':',
      QStringLiteral("M/d/yyyy"),
      QStringLiteral("dddd, MMMM d, yyyy"),
      QStringLiteral("h:nn AMPM"),
      QStringLiteral("h:nn:ss AMPM"),
      QStringLiteral("AM"),
      QStringLiteral("PM"),
      QStringLiteral("$"),
      {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
      {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
       "November", "December"},
      {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
      {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
      50,
  };
  return settings;
}

// ---- Numbers ----

QString FormatFloat(const QString& format, double value) {
  if (format.isEmpty() || !std::isfinite(value)) return FloatToStr(value);
  return FormatBySections(SplitSections(format), value);
}

QString FloatToStr(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 shows as "0.3".
  const TShownDigits shown = RoundForPicture(std::fabs(value), GeneralDigits, 0);
  if (shown.Digits.empty()) return QStringLiteral("0");
  const QString digits = QString::fromLatin1(shown.Digits);
  const int size = int(digits.size());
  const int integers = shown.IntegerDigits;
  QString text = value < 0 ? QStringLiteral("-") : QString();
  // 123456789012345 has 15 integer digits and stays fixed, while 10^15 has 16 and becomes "1E15";
  // at the small end 0.00001 stays fixed and 0.000001 becomes "1E-6".
  if (integers > GeneralDigits || integers < SmallestFixedExponent) {
    text += digits.front();
    if (size > 1) text += USFormatSettings().DecimalSeparator + digits.mid(1);
    const int exponent = integers - 1;
    text += u'E';
    if (exponent < 0) text += u'-';
    text += QString::number(std::abs(exponent));
  } else if (integers <= 0) {
    // The negative count is the number of zeros after the point: 0.05 has digits "5" and
    // IntegerDigits -1, giving "0.05".
    text += QStringLiteral("0") + USFormatSettings().DecimalSeparator + QString(-integers, u'0') + digits;
  } else if (size <= integers) {
    // Puts back the zeros that rounding stripped: 1200 is held as "12" with 4 integer digits.
    text += digits + QString(integers - size, u'0');
  } else {
    text += digits.left(integers) + USFormatSettings().DecimalSeparator + digits.mid(integers);
  }
  return text;
}

QString CurrToStr(std::int64_t currencyTimes10000) {
  const bool negative = currencyTimes10000 < 0;
  // Negated as an unsigned number, because the smallest 64-bit value has no positive counterpart.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(currencyTimes10000) : static_cast<std::uint64_t>(currencyTimes10000);
  QString text = negative ? QStringLiteral("-") : QString();
  text += QString::number(magnitude / 10000);
  if (const std::uint64_t fraction = magnitude % 10000) {
    // The zeros in front must be restored before those at the end are cut: 10500 leaves the
    // fraction 500, padded to "0500" and cut to "05", so the text is "1.05".
    QString decimals = QString::number(fraction).rightJustified(4, u'0');
    while (decimals.endsWith(u'0')) decimals.chop(1);
    text += USFormatSettings().DecimalSeparator + decimals;
  }
  return text;
}

bool TryStrToFloat(const QString& s, double& value) {
  TScannedNumber number;
  return ScanFloatText(s, number) && ScannedToDouble(number, value);
}

double StrToFloat(const QString& s) { return ConvertOrRaise(&TryStrToFloat, s, "floating point value"); }

std::int64_t StrToCurr(const QString& s) { return ConvertOrRaise(&TryStrToCurr, s, "floating point value"); }

bool TryStrToInt(const QString& s, int& value) {
  qsizetype i = 0;
  SkipSpaces(s, i);
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  bool hex = false;
  // Hexadecimal text may start with "$", "x" or "0x", after the sign if there is one.
  if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // The negative limit is one higher, so that -2147483648 can be read; hexadecimal text may use
  // all 32 bits.
  const std::uint64_t limit = hex ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
  std::uint64_t magnitude = 0;
  const qsizetype first = i;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    // Blanks are allowed only in front: in "12 " the trailing one is no digit and makes the text
    // invalid.
    if (digit < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + std::uint64_t(digit);
    // Checked after each digit, so that magnitude cannot overflow however long the text is.
    if (magnitude > limit) return false;
  }
  if (i == first) return false;
  // Hexadecimal text is a 32-bit pattern, so "$FFFFFFFF" is -1.
  const auto pattern = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
  // The unsigned pattern carries the sign by wrapping: for "-5" it is 2^32 - 5, which reads as -5.
  value = static_cast<std::int32_t>(pattern);
  return true;
}

int StrToInt(const QString& s) { return ConvertOrRaise(&TryStrToInt, s, "integer value"); }

// ---- Dates and times ----

QString FormatDateTime(const QString& format, TDateTime dateTime) {
  TDateTimeWriter writer(dateTime);
  writer.Append(format.isEmpty() ? QStringView(u"c") : QStringView(format));
  return writer.Out;
}

QString DateToStr(TDateTime date) { return FormatDateTime(QStringLiteral("ddddd"), date); }

QString TimeToStr(TDateTime time) { return FormatDateTime(QStringLiteral("tt"), time); }

QString DateTimeToStr(TDateTime dateTime) { return FormatDateTime(QStringLiteral("c"), dateTime); }

TDateTime StrToDate(const QString& s) { return ConvertOrRaise(&TryStrToDate, s, "date"); }

TDateTime StrToTime(const QString& s) { return ConvertOrRaise(&TryStrToTime, s, "time"); }

TDateTime StrToDateTime(const QString& s) { return ConvertOrRaise(&TryStrToDateTime, s, "date and time"); }

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return date;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  TDateTime time = 0;
  if (!TryEncodeTime(hour, minute, second, millisecond, time))
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return time;
}

// Gives 0 for all three when the date lies outside the years 1 to 9999; it does not throw.
void DecodeDate(TDateTime dateTime, int& year, int& month, int& day) {
  const TDateParts parts = DecodeAll(dateTime);
  year = parts.Year;
  month = parts.Month;
  day = parts.Day;
}

void DecodeTime(TDateTime dateTime, int& hour, int& minute, int& second, int& millisecond) {
  const TDateParts parts = DecodeAll(dateTime);
  hour = parts.Hour;
  minute = parts.Minute;
  second = parts.Second;
  millisecond = parts.MSec;
}

// From 1 for Sunday to 7 for Saturday, or 0 when the date is out of range.
int DayOfWeek(TDateTime dateTime) { return DecodeAll(dateTime).WeekDay; }

TDateTime DateTimeFromQt(const QDateTime& dateTime) {
  // An invalid date becomes 0, which callers cannot tell from midnight on 30 December 1899.
  if (!dateTime.isValid()) return 0;
  const auto day = TDateTime(dateTime.date().toJulianDay() - JulianDayOfDayZero);
  // 6:00 on 29 December 1899 is day -1 with 0.25 subtracted, -1.25, which ToTimeStamp turns back
  // into the same day and time.
  return CombineDateAndTime(day, dateTime.time().msecsSinceStartOfDay() / double(MSecsPerDay));
}

QDateTime QtFromDateTime(TDateTime dateTime) {
  const TTimeStamp stamp = ToTimeStamp(dateTime);
  // A value outside the years 1 to 9999, or NaN, gives an invalid QDateTime.
  if (!stamp.DateValid) return {};
  return QDateTime(QDate::fromJulianDay(JulianDayOfDayZero + stamp.Day), QTime::fromMSecsSinceStartOfDay(stamp.MSec));
}

TDateTime Now() { return DateTimeFromQt(QDateTime::currentDateTime()); }

TDateTime Date() { return std::trunc(Now()); }

} // namespace qx
