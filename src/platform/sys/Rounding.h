#pragma once
// Rounding to the nearest integer with halves going to the even neighbour, the rule of
// the Windows programs this layer stands in for (banker's rounding).

#include <climits>
#include <cmath>

namespace qx {

inline double RoundHalfEvenToDouble(double value) {
  double whole = std::floor(value);
  const double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return whole;
}

// The nearest int, halves to even; values outside the int range are clamped.
inline int RoundHalfEven(double value) {
  const double r = RoundHalfEvenToDouble(value);
  if (!(r > double(INT_MIN))) return r != r ? 0 : INT_MIN;
  if (r >= double(INT_MAX)) return INT_MAX;
  return int(r);
}

} // namespace qx
