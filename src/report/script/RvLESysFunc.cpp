/*
 * Implements the routines that report scripts call by name and lists them in one table, which is
 * registered under SYSFUNC. Functions with ordinary parameters are wrapped by NativeAdapter; those
 * that change a caller's variable take the TNativeCall and read and write arguments by position.
 * Text positions count from 1 for scripts and are turned into QString's 0-based ones here. The
 * random functions share one seed.
 */
#include "report/script/RvLESysFunc.h"

#include "report/script/RvLECPU.h"
#include "report/script/RvLEInter.h"
#include "report/script/RvLEString.h"

#include "platform/sys/Formats.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>

#include <cmath>
#include <numbers>

namespace qx {

namespace {

// ---- Text ----

void ShowMessageFunc(QString msg) { ShowMessage(msg); }
QString IntToStrFunc(std::int32_t value) { return QString::number(value); }
std::int32_t StrToIntFunc(QString s) { return StrToInt(s); }
std::int32_t StrToIntDefFunc(QString s, std::int32_t fallback) {
  int value = 0;
  return TryStrToInt(s, value) ? value : fallback;
}
double StrToFloatFunc(QString s) { return StrToFloat(s); }
QString FloatToStrFunc(double value) { return FloatToStr(value); }
QString CurrToStrFunc(std::int64_t value) { return CurrToStr(value); }
std::int64_t StrToCurrFunc(QString s) { return StrToCurr(s); }

QString CopyFunc(QString s, std::int32_t index, std::int32_t count) {
  // A low index moves to 1 without shortening the count: index -5 and count 2 on "abc" give "ab".
  // A count running past the end stops at the end.
  if (index < 1) index = 1;
  if (index > s.size() || count < 1) return {};
  return s.mid(index - 1, count);
}

// Works on a copy of the variable in argument 0 and writes it back only when something is removed.
// Unlike CopyFunc, an index below 1 is not moved to 1 but leaves the text as it is. Index 3 and
// count 2 turn "abcdef" into "abef".
TNativeResult DeleteFunc(TNativeCall& call) {
  QString s = call.VarText(0);
  const std::int32_t index = call.Int(1), count = call.Int(2);
  if (index < 1 || index > s.size() || count < 1) return {};
  s.remove(index - 1, count);
  call.SetVarText(0, s);
  return {};
}

TNativeResult InsertFunc(TNativeCall& call) {
  const QString source = call.Text(0);
  QString s = call.VarText(1);
  const std::int32_t index = call.Int(2);
  if (source.isEmpty()) return {};
  // Positions before the text insert at its front and positions past its end append, so "x" at
  // index 99 of "abc" gives "abcx".
  s.insert(std::clamp<qsizetype>(index - 1, 0, s.size()), source);
  call.SetVarText(1, s);
  return {};
}

std::int32_t LengthFunc(QString s) { return std::int32_t(s.size()); }
// A text that is not found gives -1 + 1 = 0. The empty text is answered first because indexOf
// would find it at the start and yield 1.
std::int32_t PosFunc(QString sub, QString s) { return sub.isEmpty() ? 0 : std::int32_t(s.indexOf(sub) + 1); }

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// The sign tells the order: the difference of the first unequal UTF-16 units or, when one text
// begins with the other, of the lengths. Folding touches only a to z, so "abc" against "ABD" gives
// -1 with it and 32 without.
std::int32_t CompareTexts(const QString& a, const QString& b, bool fold) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = fold ? AsciiUpper(a[i].unicode()) : a[i].unicode();
    const char16_t y = fold ? AsciiUpper(b[i].unicode()) : b[i].unicode();
    if (x != y) return std::int32_t(x) - std::int32_t(y);
  }
  return std::int32_t(a.size() - b.size());
}
std::int32_t CompareFunc(QString a, QString b) { return CompareTexts(a, b, true); }
std::int32_t CompareCaseFunc(QString a, QString b) { return CompareTexts(a, b, false); }

// Cuts units below 33, which are the space and the control characters; a no-break space stays. In
// a blank text the left end meets the right one and the result is empty.
QString Trimmed(const QString& s, bool left, bool right) {
  qsizetype from = 0, to = s.size();
  while (left && from < to && s[from].unicode() < 33) ++from;
  while (right && to > from && s[to - 1].unicode() < 33) --to;
  return s.mid(from, to - from);
}
QString TrimFunc(QString s) { return Trimmed(s, true, true); }
QString TrimLeftFunc(QString s) { return Trimmed(s, true, false); }
QString TrimRightFunc(QString s) { return Trimmed(s, false, true); }

QString MakeStrFunc(std::uint16_t ch, std::int32_t count) {
  if (count < 1) return {};
  // Checked before the text is built, so that a huge count raises instead of first taking the
  // memory.
  CheckScriptStringLength(count);
  return QString(count, QChar(char16_t(ch)));
}

// Replaces unit by unit, so the length never changes, and with the two ASCII maps accented letters
// stay as they are.
QString Mapped(QString s, char16_t (*map)(char16_t)) {
  for (QChar& c : s) c = QChar(map(c.unicode()));
  return s;
}
QString UpperCaseFunc(QString s) { return Mapped(s, AsciiUpper); }
QString LowerCaseFunc(QString s) { return Mapped(s, AsciiLower); }
// Keeps the low byte only: 321 gives 65.
std::uint16_t ChrFunc(std::int32_t value) { return std::uint16_t(value & 0xFF); }

// Doubles each quote inside the text before adding the outer pair, so it's with the quote '
// becomes 'it''s'.
QString QuotedStrFunc(QString s, std::uint16_t quote) {
  const QChar q(char16_t{quote});
  return q + QString(s).replace(q, QString(2, q)) + q;
}

QString FormatFloatFunc(QString format, double value) { return FormatFloat(format, value); }

// ---- Dates and times ----

double DateFunc() { return Date(); }
double NowFunc() { return Now(); }
QString DateToStrFunc(double value) { return DateToStr(value); }
QString TimeToStrFunc(double value) { return TimeToStr(value); }
QString DateTimeToStrFunc(double value) { return DateTimeToStr(value); }
double StrToDateFunc(QString s) { return StrToDate(s); }
double StrToTimeFunc(QString s) { return StrToTime(s); }
double StrToDateTimeFunc(QString s) { return StrToDateTime(s); }
std::int32_t DayOfWeekFunc(double value) { return DayOfWeek(value); }

TNativeResult BreakUpDateFunc(TNativeCall& call) {
  int year = 0, month = 0, day = 0;
  // Decoded into plain ints first, then stored as words in the caller's variables at positions 1
  // to 3.
  DecodeDate(call.Double(0), year, month, day);
  call.SetVarWord(1, std::uint16_t(year));
  call.SetVarWord(2, std::uint16_t(month));
  call.SetVarWord(3, std::uint16_t(day));
  return {};
}

TNativeResult BreakUpTimeFunc(TNativeCall& call) {
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(call.Double(0), hour, minute, second, msec);
  call.SetVarWord(1, std::uint16_t(hour));
  call.SetVarWord(2, std::uint16_t(minute));
  call.SetVarWord(3, std::uint16_t(second));
  call.SetVarWord(4, std::uint16_t(msec));
  return {};
}

// The arguments are used as words, as the routines they stand for declare them.
double CreateDateFunc(std::int32_t year, std::int32_t month, std::int32_t day) {
  // The casts wrap modulo 65536 before the date is encoded: a month of 65537 counts as 1, and -1
  // becomes 65535.
  return EncodeDate(std::uint16_t(year), std::uint16_t(month), std::uint16_t(day));
}
double CreateTimeFunc(std::int32_t hour, std::int32_t minute, std::int32_t second, std::int32_t msec) {
  return EncodeTime(std::uint16_t(hour), std::uint16_t(minute), std::uint16_t(second), std::uint16_t(msec));
}

// ---- Numbers ----

std::int32_t AbsFunc(std::int32_t value) {
  // Negated as unsigned because negating the lowest 32-bit integer is undefined in signed
  // arithmetic; here that value comes back unchanged.
  return value < 0 ? std::int32_t(0u - std::uint32_t(value)) : value;
}
double AbsExtFunc(double x) { return std::fabs(x); }
double ArcTanFunc(double x) { return std::atan(x); }
double CosFunc(double x) { return std::cos(x); }
double SinFunc(double x) { return std::sin(x); }
double ExpFunc(double x) { return std::exp(x); }
double LnFunc(double x) { return std::log(x); }
double SqrtFunc(double x) { return std::sqrt(x); }
// The fraction keeps the sign of its argument: -2.75 gives -0.75.
double FracFunc(double x) { return x - std::trunc(x); }
double SqrFunc(double x) { return x * x; }
std::int64_t RoundFunc(double x) { return RoundToInt64(x); }
// Cutting the fraction first leaves RoundToInt64 nothing to round, so -2.7 gives -2.
std::int64_t TruncFunc(double x) { return RoundToInt64(std::trunc(x)); }
bool OddFunc(std::int32_t value) { return (value & 1) != 0; }
double PiFunc() { return std::numbers::pi; }

// The generator of RANDOM: a 32-bit linear congruential sequence.
std::uint32_t& RandSeed() {
  // Starts at 0, so until RANDOMIZE is called each run of the program draws the same sequence.
  static std::uint32_t seed = 0;
  return seed;
}
// Steps the seed modulo 2^32, then scales it: seed * range / 2^32 falls in 0 to range - 1 for a
// positive range, and range 0 gives 0. From seed 0 the first step makes 1 and the second
// 134775814, so a second call with range 100 gives 3. The product needs 64 bits.
std::int32_t RandomFunc(std::int32_t range) {
  RandSeed() = RandSeed() * 0x08088405u + 1;
  return std::int32_t((std::int64_t(RandSeed()) * range) >> 32);
}
void RandomizeFunc() { RandSeed() = std::uint32_t(QDateTime::currentMSecsSinceEpoch()); }

void BeepFunc() { Beep(); }

// DELETE, INSERT, BREAKUPDATE and BREAKUPTIME stand without an adapter because they already take a
// TNativeCall and write back to their arguments.
const TSysFunc SysFuncs[] = {
    {"SHOWMESSAGE", NativeAdapter<&ShowMessageFunc>}, {"INTTOSTR", NativeAdapter<&IntToStrFunc>},
    {"STRTOINT", NativeAdapter<&StrToIntFunc>},       {"STRTOINTDEF", NativeAdapter<&StrToIntDefFunc>},
    {"STRTOFLOAT", NativeAdapter<&StrToFloatFunc>},   {"FLOATTOSTR", NativeAdapter<&FloatToStrFunc>},
    {"COPY", NativeAdapter<&CopyFunc>},               {"DELETE", DeleteFunc},
    {"INSERT", InsertFunc},                           {"LENGTH", NativeAdapter<&LengthFunc>},
    {"POS", NativeAdapter<&PosFunc>},                 {"COMPARE", NativeAdapter<&CompareFunc>},
    {"COMPARECASE", NativeAdapter<&CompareCaseFunc>}, {"TRIM", NativeAdapter<&TrimFunc>},
    {"TRIMLEFT", NativeAdapter<&TrimLeftFunc>},       {"TRIMRIGHT", NativeAdapter<&TrimRightFunc>},
    {"MAKESTR", NativeAdapter<&MakeStrFunc>},         {"UPPERCASE", NativeAdapter<&UpperCaseFunc>},
    {"LOWERCASE", NativeAdapter<&LowerCaseFunc>},     {"CHR", NativeAdapter<&ChrFunc>},
    {"CURRTOSTR", NativeAdapter<&CurrToStrFunc>},     {"STRTOCURR", NativeAdapter<&StrToCurrFunc>},
    {"DATETIMETOSTR", NativeAdapter<&DateTimeToStrFunc>}, {"STRTODATETIME", NativeAdapter<&StrToDateTimeFunc>},
    {"DATETOSTR", NativeAdapter<&DateToStrFunc>},     {"STRTODATE", NativeAdapter<&StrToDateFunc>},
    {"TIMETOSTR", NativeAdapter<&TimeToStrFunc>},     {"STRTOTIME", NativeAdapter<&StrToTimeFunc>},
    {"ABS", NativeAdapter<&AbsFunc>},                 {"ABSEXT", NativeAdapter<&AbsExtFunc>},
    {"ARCTAN", NativeAdapter<&ArcTanFunc>},           {"COS", NativeAdapter<&CosFunc>},
    {"SIN", NativeAdapter<&SinFunc>},                 {"EXP", NativeAdapter<&ExpFunc>},
    {"FRAC", NativeAdapter<&FracFunc>},               {"LN", NativeAdapter<&LnFunc>},
    {"ROUND", NativeAdapter<&RoundFunc>},             {"TRUNC", NativeAdapter<&TruncFunc>},
    {"ODD", NativeAdapter<&OddFunc>},                 {"PI", NativeAdapter<&PiFunc>},
    {"RANDOM", NativeAdapter<&RandomFunc>},           {"RANDOMIZE", NativeAdapter<&RandomizeFunc>},
    {"SQR", NativeAdapter<&SqrFunc>},                 {"SQRT", NativeAdapter<&SqrtFunc>},
    {"BEEP", NativeAdapter<&BeepFunc>},               {"DATE", NativeAdapter<&DateFunc>},
    {"DAYOFWEEK", NativeAdapter<&DayOfWeekFunc>},     {"BREAKUPDATE", BreakUpDateFunc},
    {"BREAKUPTIME", BreakUpTimeFunc},                 {"CREATEDATE", NativeAdapter<&CreateDateFunc>},
    {"CREATETIME", NativeAdapter<&CreateTimeFunc>},   {"NOW", NativeAdapter<&NowFunc>},
    {"QUOTEDSTR", NativeAdapter<&QuotedStrFunc>},     {"FORMATFLOAT", NativeAdapter<&FormatFloatFunc>},
};
// Stops the build when an entry is added or dropped without changing the count, which the header
// also states.
static_assert(std::size(SysFuncs) == 54);

} // namespace

std::span<const TSysFunc> SysFuncTable() { return SysFuncs; }

void RegisterSysFuncs() {
  for (const TSysFunc& f : SysFuncs) RegisterExternalFunction(f.Function, QString::fromLatin1(f.Name), QStringLiteral("SYSFUNC"));
}

} // namespace qx
