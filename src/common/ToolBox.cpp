#include "common/ToolBox.h"

#include "platform/sys/ClientFolder.h"
#include "platform/sys/DecimalDigits.h"
#include "platform/sys/FileOps.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace qx {
namespace {

// The fixed character sets only hold codes below 64, so they fit the constexpr
// constructor of std::bitset and are ready before any other module's globals.
constexpr unsigned long long LowCodeMask(std::string_view members) {
  unsigned long long mask = 0;
  for (const char c : members) mask |= 1ULL << static_cast<unsigned char>(c);
  return mask;
}

bool IsBlankChar(QChar c) { return c.unicode() <= 32; }

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// ---- Rounding to decimal places ----

using Wide = unsigned __int128;

// RoundToPlaces keeps the first 18 significant digits of a value before it rounds.
constexpr int SignificantDigitCount = 18;
// Up to this many places the integer method below covers every double.
constexpr int MaxIntegerPlaces = 22;
// Beyond this many places every double's 18 significant digits are kept whole.
constexpr int MaxPlaces = 350;

// 10^0 .. 10^38, every power of ten below 2^128; those up to 10^19 also fit 64 bits.
constexpr auto WidePowersOfTen = [] {
  std::array<Wide, 39> powers{};
  Wide p = 1;
  for (Wide& power : powers) {
    power = p;
    p *= 10; // wraps once past the last, which is never stored
  }
  return powers;
}();

constexpr Wide WidePowerOfTen(int n) { return WidePowersOfTen[std::size_t(n)]; }
constexpr std::uint64_t NarrowPowerOfTen(int n) { return std::uint64_t(WidePowersOfTen[std::size_t(n)]); }

// 10^0 .. 10^22, each exact as a double.
constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimal digits of n >= 1: its bit width gives the count or one less.
int DigitCount(std::uint64_t n) {
  const int estimate = (std::bit_width(n) * 1233) >> 12; // 1233 / 4096 is just above log10(2)
  return estimate + (n >= NarrowPowerOfTen(estimate) ? 1 : 0);
}

// The double nearest to whole / 10^places (places at most 22).
double DecimalValue(std::uint64_t whole, int places) {
  if (whole < (std::uint64_t(1) << 53)) return double(whole) / PowersOfTen[places]; // both exact: one rounding
  const std::string text = std::to_string(whole) + "e-" + std::to_string(places);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The decimal-text rule computed exactly on the binary value, for 0..22 places.
//
// |x| = m / 2^k exactly, and y = |x| x 10^places = q + r / 2^k. The text keeps the first 18
// significant digits of |x|, rounded to nearest, and then rounds half up at the last place.
// When y has 18 or more whole digits nothing is cut and x comes back. Otherwise the 18 digits
// reach s = 18 - (whole digits of y) places below y's units (s = 18 when q is 0), and the text
// rounds up exactly when y is at least one half less half a unit of the 10^-s place:
// 2^(k-1) - r <= 2^(k-1) / 10^s. A power of two is never a multiple of 10^s, so the 18-digit
// rounding never meets an exact tie there.
double RoundToPlacesExactly(double x, int places) {
  if (x == 0) return 0;
  // |x| = m / 2^k from the stored bits: a subnormal has no implicit leading bit.
  constexpr std::uint64_t ImplicitBit = std::uint64_t(1) << 52;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(std::fabs(x));
  const int biasedExponent = int(bits >> 52);
  std::uint64_t m = biasedExponent == 0 ? bits : (bits & (ImplicitBit - 1)) | ImplicitBit;
  int k = biasedExponent == 0 ? 1074 : 1075 - biasedExponent;
  const int zeros = std::min(std::countr_zero(m), std::max(k, 0));
  m >>= zeros;
  k -= zeros;
  if (k <= 0) return x; // a whole number
  if (k >= 128) return 0; // y is below 2^126 / 2^128 < 0.3, under every rounding threshold
  const Wide scaled = Wide(m) * WidePowerOfTen(places); // below 2^53 x 10^22 < 2^127
  const Wide q = scaled >> k;
  if (q >= WidePowerOfTen(SignificantDigitCount - 1)) return x;
  const Wide r = scaled & ((Wide(1) << k) - 1);
  const Wide half = Wide(1) << (k - 1);
  const auto whole = static_cast<std::uint64_t>(q);
  const int s = SignificantDigitCount - (whole == 0 ? 0 : DigitCount(whole));
  // below <= floor(half / 10^s) exactly when below x 10^s <= half; the product stays within
  // 128 bits while below does within 64 (10^s < 2^60), as it does for every amount of money.
  const Wide below = r >= half ? 0 : half - r;
  const bool up = below == 0 || (below >> 64 == 0 ? below * WidePowerOfTen(s) <= half
                                                  : below <= half / WidePowerOfTen(s));
  const std::uint64_t rounded = whole + (up ? 1 : 0);
  if (rounded == 0) return 0; // never a negative zero
  const double value = DecimalValue(rounded, places);
  return std::signbit(x) ? -value : value;
}

// ---- Exact products ----

// Factors are taken as whole numbers of millionths.
constexpr int FactorPlaces = 6;
// How far from a whole number of millionths a factor may lie and still be taken as one: the
// few units in the last place that binary sums and conversions of such amounts leave.
constexpr double FactorTolerance = 0.01;
static_assert(2 * FactorPlaces + 2 <= 19, "every step of an exact product fits 64 bits");

// The factor in millionths when it is a decimal of up to six places; nothing for a value
// such as 86.666... hours.
std::optional<std::int64_t> Millionths(double factor) {
  const double scaled = factor * PowersOfTen[FactorPlaces];
  if (!(std::fabs(scaled) < 0x1p53)) return std::nullopt;
  const double nearest = std::nearbyint(scaled); // recognises the decimal; rounds no money
  if (std::fabs(scaled - nearest) > FactorTolerance) return std::nullopt;
  return static_cast<std::int64_t>(nearest);
}

// ---- Number text ----

template <typename T> QString NotANumberText(const QString& original) {
  if constexpr (std::is_integral_v<T>) return "'" + original + "' is not a valid integer value";
  else return "'" + original + "' is not a valid floating point value";
}

// Reads the whole of an already filtered text; anything left unread, or a value out of
// range, is a conversion error naming the caller's original text.
template <typename T> T ReadNumber(const QString& kept, const QString& original) {
  const QByteArray text = kept.toLatin1();
  T value{};
  const auto [end, error] = std::from_chars(text.cbegin(), text.cend(), value);
  if (error != std::errc() || end != text.cend()) throw EConvertError(NotANumberText<T>(original));
  return value;
}

// ---- Date text ----

// A month/day/year text with "/" separators, one or two digits for month and day and four
// for the year; the invalid date for anything else, whatever the user's locale.
QDate ParseDateText(const QString& s) {
  static const QRegularExpression Pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})")));
  const QRegularExpressionMatch match = Pattern.match(s);
  if (!match.hasMatch()) return {};
  return QDate(match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
}

QDate DateOrRaise(const QString& s) {
  const QDate date = ParseDateText(s);
  if (!date.isValid()) throw EConvertError("'" + s + "' is not a valid date");
  return date;
}

// The date of a full "mm/dd/yyyy" text; the invalid date for shorter forms and non-dates.
QDate ValidDate(const QString& s) {
  return FilterChars(s, DateChars).size() >= 10 ? ParseDateText(s) : QDate();
}

QString DateText(const QDate& date) { return JoinDateText(date.month(), date.day(), date.year()); }

// ---- Identifiers ----

// True when s has the pattern's length and each character matches: 'N' any digit
// "0" to "9", every other pattern character itself.
bool MatchesPattern(const QString& s, std::string_view pattern) {
  if (s.size() != static_cast<qsizetype>(pattern.size())) return false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char p = pattern[static_cast<std::size_t>(i)];
    if (p == 'N' ? !IsAsciiDigit(s[i]) : s[i] != QLatin1Char(p)) return false;
  }
  return true;
}

constexpr const char* UnassignedEinPrefixes[] = {"00", "07", "08", "09", "17", "18", "19", "28",
                                                 "29", "49", "69", "70", "78", "79", "89"};

// ---- Words ----

constexpr const char* Ones[] = {"", "One ", "Two ", "Three ", "Four ", "Five ", "Six ", "Seven ", "Eight ", "Nine "};
constexpr const char* Teens[] = {"Ten ",     "Eleven ",  "Twelve ",    "Thirteen ", "Fourteen ",
                                 "Fifteen ", "Sixteen ", "Seventeen ", "Eighteen ", "Nineteen "};
constexpr const char* Tens[] = {"", "", "Twenty ", "Thirty ", "Forty ", "Fifty ", "Sixty ", "Seventy ", "Eighty ", "Ninety "};
constexpr const char* Scales[] = {"Trillion ", "Billion ", "Million ", "Thousand ", ""};

constexpr std::size_t AmountTextWidth = 18; // 15 dollar digits, the point, 2 cent digits
constexpr std::size_t DollarDigits = 15;

int GroupValue(std::string_view threeDigits) {
  return (threeDigits[0] - '0') * 100 + (threeDigits[1] - '0') * 10 + (threeDigits[2] - '0');
}

QString DollarWords(std::string_view dollars) {
  QString words;
  for (std::size_t group = 0; group < std::size(Scales); ++group)
    words += HundredsInWords(GroupValue(dollars.substr(group * 3, 3)), Scales[group]);
  return words;
}

} // namespace

// ---- Text routines -------------------------------------------------------------------

TCharSet MakeCharSet(const QString& members) {
  TCharSet set;
  for (const QChar c : members)
    if (c.unicode() < set.size()) set.set(c.unicode());
  return set;
}

constinit const TCharSet DateChars{LowCodeMask("/0123456789")};
constinit const TCharSet AmountChars{LowCodeMask("-.0123456789")};
constinit const TCharSet IntegerChars{LowCodeMask("-0123456789")};
constinit const TCharSet DigitChars{LowCodeMask("0123456789")};

const QString EmptyDateText = QStringLiteral("  /  /    ");

QString TrimText(const QString& s) {
  qsizetype first = 0;
  qsizetype last = s.size();
  while (first < last && IsBlankChar(s[first])) ++first;
  while (last > first && IsBlankChar(s[last - 1])) --last;
  return s.mid(first, last - first);
}

bool IsBlankText(const QString& s) { return std::all_of(s.begin(), s.end(), IsBlankChar); }

QString LeftChars(const QString& s, int n) { return n > 0 ? s.left(n) : QString(); }

QString RightChars(const QString& s, int n) { return n > 0 ? s.right(n) : QString(); }

QString MidChars(const QString& s, int index, int count) {
  if (count <= 0) return {};
  return s.mid(std::max(index, 1) - 1, count);
}

QString TextBeforeChar(const QString& s, QChar c) {
  const qsizetype at = s.indexOf(c);
  return at < 0 ? QString() : s.left(at);
}

QChar FirstCharOrBlank(const QString& s) { return IsBlankText(s) ? QChar(u' ') : s.front(); }

QString FilterChars(const QString& s, const TCharSet& set) {
  QString kept;
  kept.reserve(s.size());
  for (const QChar c : s)
    if (c.unicode() < set.size() && set.test(c.unicode())) kept += c;
  return kept;
}

QString DoubleAmpersands(const QString& s) {
  QString doubled = s;
  return doubled.replace(u'&', QStringLiteral("&&"));
}

int IndexOfText(const QString& s, const QStringList& list) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (QString::compare(s, list[i], Qt::CaseInsensitive) == 0) return static_cast<int>(i + 1);
  return 0;
}

QString AddTrailingPathDelimiter(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

// Wildcards match without regard to letter case, as the folder-mask matching of the
// program's original platform did; "." and ".." are not entries.
int CountMatchingFiles(const QString& pathMask) {
  const QFileInfo mask(pathMask);
  const QDir folder(mask.path());
  const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
  return static_cast<int>(folder.entryList({mask.fileName()}, filters, QDir::Unsorted).size());
}

// ---- Numbers -------------------------------------------------------------------------

double RoundToPlaces(double x, int places) {
  if (!std::isfinite(x)) return 0;
  places = std::clamp(places, 0, MaxPlaces);
  return places <= MaxIntegerPlaces ? RoundToPlacesExactly(x, places) : detail::RoundToPlacesByText(x, places);
}

double detail::RoundToPlacesByText(double x, int places) {
  if (!std::isfinite(x)) return 0;
  const std::string text = FixedDecimalText(std::fabs(x), std::clamp(places, 0, MaxPlaces));
  double value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return 0;
  // A value that rounds to zero comes back unsigned, so it never shows as "-0.00".
  return std::signbit(x) && value != 0 ? -value : value;
}

double RoundProductToPlaces(double amount, double rate, int places, RateUnit unit) {
  places = std::clamp(places, 0, MaxIntegerPlaces);
  const int rateShift = unit == RateUnit::Percent ? 2 : 0;
  const int cut = 2 * FactorPlaces + rateShift - places; // decimals of the exact product to drop
  const std::optional<std::int64_t> a = Millionths(amount);
  const std::optional<std::int64_t> b = Millionths(rate);
  if (a && b && cut >= 0) {
    const bool negative = (*a < 0) != (*b < 0);
    const Wide product = Wide(std::uint64_t(std::abs(*a))) * std::uint64_t(std::abs(*b));
    // Half away from zero on the magnitude: (product + step / 2) / step, in 64 bits when the
    // product fits them, as amounts of money do.
    Wide rounded = 0;
    if (product >> 64 == 0) {
      const auto narrow = std::uint64_t(product);
      const std::uint64_t step = NarrowPowerOfTen(cut);
      rounded = narrow / step + (narrow % step >= step - step / 2 ? 1 : 0);
    } else {
      const Wide step = WidePowerOfTen(cut);
      rounded = (product + step / 2) / step;
    }
    if (rounded < (Wide(1) << 53)) {
      const double value = double(static_cast<std::uint64_t>(rounded)) / PowersOfTen[places];
      return negative && value != 0 ? -value : value;
    }
  }
  return RoundToPlaces(rateShift ? amount * rate / 100 : amount * rate, places);
}

std::int32_t RoundToWholeNumber(double x) { return TextToInteger(QString::number(RoundToPlaces(x, 0), 'f', 0)); }

double TextToAmount(const QString& s) {
  const QString kept = FilterChars(s, AmountChars);
  if (kept.isEmpty() || kept == u"-" || kept == u".") return 0;
  return ReadNumber<double>(kept, s);
}

std::int32_t TextToInteger(const QString& s) {
  const QString kept = FilterChars(s, IntegerChars);
  if (kept.isEmpty() || kept == u"-") return 0;
  return ReadNumber<std::int32_t>(kept, s);
}

double DigitsToNumber(const QString& s) { return ReadNumber<double>(FilterChars(s, DigitChars), s); }

// Up to ten characters per inch print at 12 points; denser text shrinks to keep that width.
double FitFontSize(const QString& text, double fieldWidthInches) {
  const double ratio = RoundToPlaces(static_cast<double>(text.size()) / fieldWidthInches, 2);
  return ratio <= 10 ? 12 : 120 / ratio;
}

// ---- Dates ---------------------------------------------------------------------------

bool IsValidDateText(const QString& s) { return ValidDate(s).isValid(); }

void SplitDateText(const QString& s, int& month, int& day, int& year) {
  const QDate date = ValidDate(s); // an invalid date answers 0 for each part
  month = date.month();
  day = date.day();
  year = date.year();
}

QString JoinDateText(int month, int day, int year) {
  const auto twoDigits = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
  return twoDigits(month) + u'/' + twoDigits(day) + u'/' + QString::number(year);
}

int DaysBetweenDates(const QString& a, const QString& b) {
  return static_cast<int>(DateOrRaise(a).daysTo(DateOrRaise(b)));
}

QString AddDaysToDateText(const QString& s, int n) { return DateText(DateOrRaise(s).addDays(n)); }

bool DateInRange(const QString& s, const QString& first, const QString& last) {
  const QDate date = DateOrRaise(s);
  return DateOrRaise(first) <= date && date <= DateOrRaise(last);
}

QString AddMonthsToDateText(const QString& s, int n) {
  const QDate date = ValidDate(s);
  return date.isValid() ? DateText(date.addMonths(n)) : QString();
}

bool IsLeapYearNum(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// ---- Identifier validators and the state-code table ----------------------------------

bool IsValidPhone(const QString& s) { return MatchesPattern(TrimText(s), "NNN-NNN-NNNN"); }

bool IsValidSSN(const QString& s) {
  const QString t = TrimText(s);
  if (!MatchesPattern(t, "NNN-NN-NNNN") || t[0] == u'9') return false;
  const QString area = t.left(3);
  return area != u"666" && area != u"000" && t.mid(4, 2) != u"00" && t.right(4) != u"0000" && t != u"123-45-6789";
}

bool IsValidEIN(const QString& s) {
  const QString t = TrimText(s);
  if (!MatchesPattern(t, "NN-NNNNNNN")) return false;
  const QString prefix = t.left(2);
  return std::none_of(std::begin(UnassignedEinPrefixes), std::end(UnassignedEinPrefixes),
                      [&](const char* unassigned) { return prefix == QLatin1String(unassigned); });
}

bool IsValidZip(const QString& s) {
  const QString t = TrimText(s);
  return MatchesPattern(t, "NNNNN") || MatchesPattern(t, "NNNNN-NNNN");
}

bool IsValidZipPlus4(const QString& s) { return MatchesPattern(TrimText(s), "NNNNN-NNNN"); }

// The ABA checksum: weights 3, 7, 1 over the first eight digits; no routing number begins with 5.
bool IsValidRoutingNumber(const QString& s) {
  const QString t = TrimText(s);
  if (!MatchesPattern(t, "NNNNNNNNN") || t[0] == u'5') return false;
  static constexpr int Weights[] = {3, 7, 1, 3, 7, 1, 3, 7};
  int sum = 0;
  for (int i = 0; i < 8; ++i) sum += Weights[i] * t[i].digitValue();
  return t[8].digitValue() == (10 - sum % 10) % 10;
}

bool IsValidPTIN(const QString& s) { return MatchesPattern(TrimText(s), "PNNNNNNNN"); }

QString MaskSSN(const QString& s) {
  return IsValidSSN(s) ? QStringLiteral("***-**-") + TrimText(s).right(4) : QString();
}

// An SSN kept as a number lost its leading zeros; they come back for 7- and 8-digit values.
QString NumberToSSN(double n) {
  QString digits = QString::number(n, 'f', QLocale::FloatingPointShortest);
  if (digits.size() == 7 || digits.size() == 8) digits = digits.rightJustified(9, u'0');
  const QString ssn = digits.left(3) + u'-' + digits.mid(3, 2) + u'-' + digits.mid(5);
  return IsValidSSN(ssn) ? ssn : QString();
}

const char* const StateCodes[StateCount] = {
    "AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "GU", "HI", "IA", "ID", "IL", "IN", "KS",
    "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE", "NH", "NJ", "NM", "NV", "NY",
    "OH", "OK", "OR", "PA", "PR", "RI", "SC", "SD", "TN", "TX", "UT", "VA", "VI", "VT", "WA", "WI", "WV", "WY"};

int StateCodeIndex(const QString& code) {
  for (int i = 0; i < StateCount; ++i)
    if (QString::compare(code, QLatin1String(StateCodes[i]), Qt::CaseInsensitive) == 0) return i;
  return StateCount;
}

// ---- Message box, amount in words, file copy, folder picker --------------------------

int ShowAppMessage(const QString& text, const QString& caption, unsigned flags) {
  return MessageBox(text, caption, flags);
}

QString HundredsInWords(int n, const QString& scale) {
  Q_ASSERT(n >= 0 && n <= 999);
  if (n == 0) return {};
  QString words;
  if (n >= 100) {
    words += QLatin1String(Ones[n / 100]);
    words += QLatin1String("Hundred ");
  }
  const int tens = n / 10 % 10;
  const int units = n % 10;
  if (tens == 1) {
    words += QLatin1String(Teens[units]);
  } else {
    words += QLatin1String(Tens[tens]);
    words += QLatin1String(Ones[units]);
  }
  return words + scale;
}

// Negative amounts read "Zero" dollars (checks are never written for them); cents that
// round up into the dollars (0.999) are read as the dollars they make.
QString AmountInWords(double amount) {
  const QString overflow = QStringLiteral("(Overflow)");
  if (!std::isfinite(amount)) return overflow;
  std::string text = FixedDecimalText(std::fabs(amount), 2);
  if (text.size() > AmountTextWidth) return overflow;
  text.insert(0, AmountTextWidth - text.size(), '0');
  const std::string_view dollars(text.data(), DollarDigits);
  const bool noDollars = amount < 0 || dollars.find_first_not_of('0') == std::string_view::npos;
  const QString dollarWords = noDollars ? QStringLiteral("Zero ") : DollarWords(dollars);
  return dollarWords + QLatin1String("and ") + QString::fromLatin1(text.data() + DollarDigits + 1, 2) +
         QLatin1String("/100");
}

bool CopyFailed = false;

namespace {

// What the user can do about files that another running copy of the program keeps to itself.
constexpr char InUseWayOut[] = "These files are in use by another copy of the program. Close the client there, or "
                               "wait until its command has finished, then try again.";

} // namespace

// On failure sets CopyFailed too. A file that another running copy of the program keeps to
// itself gets the way out as a further line.
void CopyOrRaise(const std::function<bool(QString&)>& copy) {
  CopyFailed = false;
  QString reason;
  if (copy(reason)) return;
  CopyFailed = true;
  if (reason == QLatin1String(SharingViolationText)) reason += TildeToLineBreak(QString("~") + InUseWayOut);
  throw ECopyFileException(TildeToLineBreak(QStringLiteral("The following error occured during the copy file process:~")) +
                           reason);
}

void CopyFileOrRaise(const QString& source, const QString& target, bool failIfExists) {
  CopyOrRaise([&](QString& reason) { return CopyFileTo(source, target, failIfExists, reason); });
}

namespace {

// Takes a hold (take) for a command that copies or replaces the files held; raises as a
// failed copy does when it is not had.
FileHold HoldOrRaiseWith(const std::function<HoldStatus(FileHold&)>& take) {
  FileHold hold;
  CopyOrRaise([&](QString& reason) {
    const HoldStatus held = take(hold);
    reason = held.Reason;
    return bool(held);
  });
  return hold;
}

} // namespace

FileHold HoldOrRaise(const QString& file) {
  return HoldOrRaiseWith([&](FileHold& hold) { return hold.Take(file); });
}

FileHold HoldOrRaise(const OpenFolder& folder, const QString& name) {
  return HoldOrRaiseWith([&](FileHold& hold) { return hold.Take(folder, name); });
}

OpenFolder UseClientFolderOrRaise(const QString& folder, const QString& client) {
  OpenFolder opened;
  CopyOrRaise([&](QString& reason) { return UseClientFolder(folder, client, opened, reason); });
  return opened;
}

OpenFolder ReachFolderOrRaise(const QString& folder) {
  OpenFolder opened;
  CopyOrRaise([&](QString& reason) {
    if (opened.Open(folder)) return true;
    const int error = errno;
    if (!opened.WayRefused()) return true;
    reason = opened.RefusalText(folder, FileNeed::Read, error);
    return false;
  });
  return opened;
}

void RefuseUntrustedLeftoversOrRaise(const std::vector<FileCopy>& copies) {
  QStringList sources, targets;
  for (const FileCopy& c : copies) {
    sources << c.Source;
    targets << c.Target;
  }
  // As FinishInterruptedCopies judges them: what lies beside a missing file of one set is
  // trusted as made for the files of either.
  const QStringList all = sources + targets;
  CopyOrRaise([&](QString& reason) {
    reason = UntrustedLeftoversText(sources, all, JournalMakers::ThisUser);
    if (reason.isEmpty()) reason = UntrustedLeftoversText(targets, all);
    if (const QStringList foreign = ForeignLeftovers(copies); reason.isEmpty() && !foreign.isEmpty())
      reason = ForeignWorkingFilesText(foreign);
    return reason.isEmpty();
  });
}

namespace {

// FinishInterruptedCopies of files that may be spelled through the folder held, where given (a
// command's targets in the folder it holds): what it tells the user names them as the user
// gave them.
bool FinishInterruptedCopiesShown(const std::vector<std::pair<QStringList, JournalMakers>>& fileSets,
                                  QString& reason, const OpenFolder* held);

} // namespace

void CopyFilesOrRaise(const std::vector<FileCopy>& copies, CopyKind kind, std::vector<FileIdentity>* made,
                      const OpenFolder* into) {
  QStringList sources, targets;
  std::vector<FileHold> holds;
  for (const FileCopy& c : copies) {
    sources << c.Source;
    // In the targets' folder as the command holds it, whatever stands at its name by now.
    targets << (into ? into->Reached(c.Target) : c.Target);
    holds.push_back(HoldOrRaise(c.Source));
    holds.push_back(into ? HoldOrRaise(*into, QFileInfo(c.Target).fileName()) : HoldOrRaise(c.Target));
  }
  // As CopyFilesAllOrNone finishes them: beside a client's own files, only this user's.
  const JournalMakers atTargets = kind == CopyKind::NewClient ? JournalMakers::ThisUser : JournalMakers::Trusted;
  CopyOrRaise([&](QString& reason) {
    const bool finished =
        FinishInterruptedCopiesShown({{sources, JournalMakers::ThisUser}, {targets, atTargets}}, reason, into);
    if (!finished && into) reason = into->Shown(reason);
    return finished && CopyFilesAllOrNone(copies, reason, kind, made, into);
  });
}

QString InterruptedCopyText(const QStringList& files, InterruptedCopy found) {
  QStringList names;
  for (const QString& file : files) names << QFileInfo(file).fileName();
  const QString last = names.takeLast();
  const QString named = names.isEmpty() ? last : names.join(", ") + " and " + last;
  return "Copying " + named + " into " + QFileInfo(files.front()).absolutePath() +
         TildeToLineBreak(" did not finish.~") +
         (found == InterruptedCopy::Completed ? "It has now been completed: the files are the new copies."
                                              : "The files have been put back as they were before the copy began.");
}

QString UnusableMarkerText(const QString& marker, const QString& wayOut) {
  return "The file " + marker +
         TildeToLineBreak(" was left by a command that did not finish, but it is damaged or it is not this client's, "
                          "so it cannot be used.~The client's files have been left as that command left them.~~") +
         (wayOut.isEmpty() ? "Restore the client from a backup, or move " + marker +
                                 " to another folder to use the client's files as they are."
                           : wayOut);
}

namespace {

bool FinishInterruptedCopiesShown(const std::vector<std::pair<QStringList, JournalMakers>>& fileSets,
                                  QString& reason, const OpenFolder* held) {
  QStringList texts, all;
  for (const auto& [files, makers] : fileSets) all << files;
  for (const auto& [files, makers] : fileSets) {
    InterruptedCopy found;
    if (!FinishInterruptedCopy(files, found, reason, all, makers)) {
      if (found == InterruptedCopy::InUse || found == InterruptedCopy::Denied)
        reason = UnfinishedCopyReason(found, reason);
      if (found == InterruptedCopy::Refused) reason = UnusableMarkerText(reason);
      return false;
    }
    if (found != InterruptedCopy::None) texts << InterruptedCopyText(files, found);
  }
  const QString told = texts.join(TildeToLineBreak("~~"));
  if (!texts.isEmpty())
    ShowAppMessage(held ? held->Shown(told) : told, Application ? Application->Title : QString(), MB_ICONWARNING);
  return true;
}

} // namespace

bool FinishInterruptedCopies(const std::vector<std::pair<QStringList, JournalMakers>>& fileSets, QString& reason) {
  return FinishInterruptedCopiesShown(fileSets, reason, nullptr);
}

bool PickFolder(const QString& caption, QString& folder) { return BrowseForFolder(caption, folder); }

} // namespace qx
