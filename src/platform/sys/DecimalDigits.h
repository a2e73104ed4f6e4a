#pragma once
// The decimal digits of a double as written to 18 significant digits, and their rounding
// half away from zero on those digits: the one digit rule shared by money rounding and
// number formatting, so 0.125 rounds up while 2.675, stored just below the half, rounds down.

#include <string>

namespace qx {

struct TDecimalDigits {
  std::string Digits; // significant digits; the first weighs 10^Exponent
  int Exponent = 0;
};

// A finite magnitude's first 18 significant digits (zero gives eighteen "0" digits).
TDecimalDigits EighteenDigits(double magnitude);

// The first `kept` digits, rounded up when the next digit is 5 to 9. A carry out of the
// first digit raises the exponent ("999" kept whole stays, "9996" kept 3 gives "100"
// at the next power); with `kept` 0 or less only such a carry leaves a digit.
TDecimalDigits RoundedDigits(const TDecimalDigits& digits, int kept);

// A finite magnitude as fixed-point text with exactly `places` decimals ("0.50", "12"),
// from its first 18 significant digits rounded at the last place.
std::string FixedDecimalText(double magnitude, int places);

} // namespace qx
