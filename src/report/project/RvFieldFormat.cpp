/*
 * Converts numbers, currency units of 1/10000 and day counts to text and reads date-time text
 * back, counting days from the one epoch below.
 */
#include "report/project/RvFieldFormat.h"

#include <QDateTime>
#include <QLocale>

namespace qx {

namespace {
const QDateTime Epoch(QDate(1899, 12, 30), QTime(0, 0));
}

QString FormatFloatText(const QString&, double value) { return QString::number(value, 'f', 2); }

QString FormatCurrencyText(const QString& format, std::int64_t units) {
  return FormatFloatText(format, double(units) / 10000.0);
}

// Four fixed decimals guarantee a point that stops the stripping of zeros: 125000 gives 12.5000,
// then 12.5, while 1000000 gives 100.0000, then 100.
QString CurrencyText(std::int64_t units) {
  QString text = QString::number(double(units) / 10000.0, 'f', 4);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

QString ShortestFloatText(double value) { return QString::number(value, 'g', 15); }

QString FormatDateTimeText(const QString&, double value) {
  return Epoch.addMSecs(qint64(value * 86400000.0)).toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

double TextToDateTime(const QString& text) {
  const QDateTime parsed = QLocale(QLocale::English, QLocale::UnitedStates).toDateTime(text, QLocale::ShortFormat);
  return parsed.isValid() ? double(Epoch.msecsTo(parsed)) / 86400000.0 : 0;
}

} // namespace qx
