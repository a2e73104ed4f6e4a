#pragma once
// Formats: the platform's number and date text with fixed US settings. Picture formats for
// numbers and dates, general number text, and conversions from text that raise
// EConvertError. The process locale never takes part: the same value gives the same text
// on every machine.

#include "platform/sys/Exception.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

namespace qx {

// Days since 30 December 1899, the time of day as the fraction. Before that day the value is
// negative: the integer part is the day and the fraction's magnitude the time, so -1.25 is
// 29 December 1899, 6:00.
using TDateTime = double;

struct TFormatSettings {
  QChar DecimalSeparator;
  QChar ThousandSeparator;
  QChar DateSeparator;
  QChar TimeSeparator;
  QString ShortDateFormat;
  QString LongDateFormat;
  QString ShortTimeFormat;
  QString LongTimeFormat;
  QString TimeAMString;
  QString TimePMString;
  QString CurrencyString;
  std::array<QString, 12> ShortMonthNames;
  std::array<QString, 12> LongMonthNames;
  std::array<QString, 7> ShortDayNames; // from Sunday
  std::array<QString, 7> LongDayNames;
  // A two-digit year read from text falls within this many years before the current year
  // and the years after it.
  int TwoDigitYearCenturyWindow = 0;
};

const TFormatSettings& USFormatSettings();

// ---- Numbers ----

// A number by a picture: "0" a digit always shown, "#" a digit shown when significant, "."
// the decimal point, "," anywhere groups the integer digits by thousands, "E+"/"E-" (or "e")
// scientific with as many exponent digits as "0"s follow (at most 4; "+" always signs the
// exponent), text in '...' or "..." copied. Up to three sections split by ";": positive,
// negative (shown without a sign of its own), zero; an empty or missing negative or zero
// section uses the positive one with a minus sign for negatives. A value that rounds to
// zero is shown as zero. Rounding is half away from zero on the value's first 18
// significant digits. An empty picture gives FloatToStr.
QString FormatFloat(const QString& format, double value);

// General text with up to 15 significant digits: fixed for at most 15 integer digits and a
// magnitude of at least 0.00001, otherwise scientific ("1.5E-6", "1E20"); "NAN", "INF",
// "-INF".
QString FloatToStr(double value);

// A currency amount held in ten-thousandths, with up to four decimals ("12.5", "-0.0001").
QString CurrToStr(std::int64_t currencyTimes10000);

// Decimal text with optional sign, point and exponent; blanks before and after are allowed.
double StrToFloat(const QString& s);
bool TryStrToFloat(const QString& s, double& value);
// Like StrToFloat, in ten-thousandths, rounded half to even beyond the fourth decimal.
std::int64_t StrToCurr(const QString& s);

// Leading blanks, an optional sign, then decimal digits, or hexadecimal digits after "$",
// "x", "X", "0x" or "0X" (taken as a 32-bit pattern); anything after the digits, or a
// decimal value outside 32 bits, fails.
int StrToInt(const QString& s);
bool TryStrToInt(const QString& s, int& value);

// ---- Dates and times ----

// A date and time by a picture (letters in any case): c (short date, and the long time when
// not exactly midnight), d, dd, ddd, dddd, ddddd (short date), dddddd (long date), m, mm, mmm, mmmm
// (minutes right after h or hh), yy, yyyy, h, hh, n, nn, s, ss, z, zzz, t (short time), tt
// (long time), am/pm and a/p (the letters as written), ampm (the AM and PM strings); any of
// the three makes h a 12-hour clock. "/" and ":" are the separators, quoted text is copied.
// An empty picture is "c".
QString FormatDateTime(const QString& format, TDateTime dateTime);
QString DateToStr(TDateTime date);
QString TimeToStr(TDateTime time);
QString DateTimeToStr(TDateTime dateTime);

// "m/d/yyyy" (a two-digit year by the century window; without a year the current one),
// "h[:nn[:ss[.zzz]]] [AM|PM]", or a date followed by a time.
TDateTime StrToDate(const QString& s);
TDateTime StrToTime(const QString& s);
TDateTime StrToDateTime(const QString& s);

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
// A value outside 1/1/0001 .. 12/31/9999 decodes to zeros.
void DecodeDate(TDateTime dateTime, int& year, int& month, int& day);
void DecodeTime(TDateTime dateTime, int& hour, int& minute, int& second, int& millisecond);
// 1 Sunday .. 7 Saturday; 0 outside the date range.
int DayOfWeek(TDateTime dateTime);

// Conversions to and from Qt's local date and time; an invalid QDateTime gives 0, a value
// outside the date range an invalid QDateTime.
TDateTime DateTimeFromQt(const QDateTime& dateTime);
QDateTime QtFromDateTime(TDateTime dateTime);
TDateTime Now();
TDateTime Date();

} // namespace qx
