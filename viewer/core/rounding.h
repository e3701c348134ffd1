// Whole numbers of doubles as the library functions give them, without
// their calls or long sequences in the loops over pixels.
#pragma once

#include <cmath>

namespace tabview {

// std::lround(x), the same result for every x.  Below 2^52 in magnitude the
// truncated value and the remainder x - truncated are exact, so comparing
// the remainder with one half decides as lround does; other values (whole
// already, too large, or NaN) go to lround itself.
inline long RoundHalfAway(double x) {
  if (!(std::fabs(x) < 0x1p52)) return std::lround(x);
  const long whole = static_cast<long>(x);  // toward zero
  const double rest = x - static_cast<double>(whole);
  // Without branches: the remainders of pixel rows follow no pattern.
  return whole + static_cast<long>(rest >= 0.5) - static_cast<long>(rest <= -0.5);
}

// static_cast<int>(std::floor(x)), the same result wherever that is
// defined: truncation is the floor for 0 <= x < 2^31.
inline int FloorToInt(double x) {
  return x >= 0.0 && x < 0x1p31 ? static_cast<int>(x) : static_cast<int>(std::floor(x));
}

}  // namespace tabview
