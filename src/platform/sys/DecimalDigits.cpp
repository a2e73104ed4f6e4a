/*
 * Converts the double to decimal text once and does all rounding on those characters, so no binary
 * arithmetic shifts a half. FixedDecimalText chains the other two functions: it takes the digits,
 * cuts them at the wanted place, then pads with zeros and sets the point.
 */
#include "platform/sys/DecimalDigits.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace qx {
namespace {

constexpr int SignificantDigitCount = 18;

// Adds one at the last digit; true when the carry ran out of the first digit.
bool IncrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

} // namespace

TDecimalDigits EighteenDigits(double magnitude) {
  char buffer[40];
  // The longest text, such as one ending in e-308, takes 24 characters of the buffer.
  char* end = std::to_chars(std::begin(buffer), std::end(buffer), magnitude, std::chars_format::scientific,
                            SignificantDigitCount - 1)
                  .ptr;
  char* e = std::find(buffer, end, 'e');
  TDecimalDigits result;
  result.Digits.push_back(buffer[0]);
  result.Digits.append(buffer + 2, e); // skip the point
  const char* exponent = e + 1;
  // from_chars accepts a minus sign but no plus.
  if (*exponent == '+') ++exponent;
  std::from_chars(exponent, end, result.Exponent);
  return result;
}

TDecimalDigits RoundedDigits(const TDecimalDigits& digits, int kept) {
  const int available = static_cast<int>(digits.Digits.size());
  TDecimalDigits result{digits.Digits.substr(0, static_cast<std::size_t>(std::clamp(kept, 0, available))),
                        digits.Exponent};
  // With kept 0 the first digit decides: 0.6 at no places leaves an empty string, which the carry
  // turns into "1".
  if (kept >= 0 && kept < available && digits.Digits[static_cast<std::size_t>(kept)] >= '5' &&
      IncrementDigits(result.Digits)) {
    ++result.Exponent;
    if (kept > 0) result.Digits.pop_back(); // the carry's trailing zero keeps the digit count
  }
  return result;
}

std::string FixedDecimalText(double magnitude, int places) {
  const TDecimalDigits all = EighteenDigits(magnitude);
  const TDecimalDigits rounded = RoundedDigits(all, all.Exponent + places + 1);
  // Counted again because a carry may have raised the exponent: 9.996 to 2 places keeps 3 digits,
  // becomes "100" and now needs 4, giving "10.00".
  const int needed = rounded.Exponent + places + 1; // digits from 10^Exponent down to 10^-places
  std::string digits = rounded.Digits;
  if (needed <= 0) digits.clear();
  else if (static_cast<int>(digits.size()) < needed) digits.append(static_cast<std::size_t>(needed) - digits.size(), '0');
  const auto whole = static_cast<std::size_t>(places) + 1; // at least "0" before the point
  if (digits.size() < whole) digits.insert(0, whole - digits.size(), '0');
  if (places > 0) digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
  return digits;
}

} // namespace qx
