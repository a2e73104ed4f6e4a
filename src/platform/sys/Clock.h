#pragma once
// Today's date for the program's date rules. While a test driver fixes a date, that date.

#include <QDate>

namespace qx {

QDate Today();

} // namespace qx
