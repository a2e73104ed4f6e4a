#pragma once
// The text forms of field values: picture formats for numbers and date-times, the
// shortest float text, the currency text, and date-time text read back; US settings.

#include <QString>

#include <cstdint>

namespace qx {

QString FormatFloatText(const QString& format, double value);
// Currency in units of 1/10000.
QString FormatCurrencyText(const QString& format, std::int64_t units);
QString CurrencyText(std::int64_t units);
QString ShortestFloatText(double value);
// Days since 1899-12-30 with the time as fraction; "c" is the general form.
QString FormatDateTimeText(const QString& format, double value);
// A date, time or date-time text as days; 0 when it is none.
double TextToDateTime(const QString& text);

} // namespace qx
