#include "core/series_statistics.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/series_slot.h"

namespace tabview {

// The figures were always computed with every step in long double (the x87
// 80-bit format) and every stored value rounded to float.  The loop below
// gets the same bits from float and double steps: a float sum or quotient
// taken in extended precision and rounded to float is the float sum or
// quotient itself (64 >= 2 * 24 + 2 bits), and a sum of squares differs only
// where the double sum falls exactly halfway between two floats, where the
// loop takes the extended step instead.  The closing figures stay extended.
static_assert(LDBL_MANT_DIG == 64,
              "the figures need the 80-bit extended format for long double");

namespace {

using Wide = long double;

// `squares` + r * r, rounded to 64 bits and then to float, as the extended
// step gives it.  The square of a float is exact in double; when the double
// sum is not halfway between two floats (and in the normal float range) the
// rounding through 53 bits and through 64 bits agree.
inline float AddSquare(float squares, float r) {
  const double t = static_cast<double>(squares) + static_cast<double>(r) * r;
  uint64_t bits;
  std::memcpy(&bits, &t, sizeof bits);
  const uint64_t below_float = bits & ((uint64_t{1} << 29) - 1);
  const uint64_t exponent = (bits >> 52) & 0x7ff;
  if (below_float == (uint64_t{1} << 28) || exponent < 1023 - 125 || exponent > 1023 + 127)
      [[unlikely]]
    return static_cast<float>(Wide{squares} + Wide{r} * r);
  return static_cast<float>(t);
}

struct Sums {
  float peak = -99999.0f;
  float sum = 0.0f;
  float squares = 0.0f;
  int used = 0;  // samples that entered the sums; none before the first rate

  void Add(float r) {
    ++used;
    sum = sum + r;
    squares = AddSquare(squares, r);
    if (r > peak) peak = r;
  }
};

// One sample: a rate, or for a zero sample (too fast to time) the best
// rate so far; before any rate is known a zero sample is left out.
inline void Step(Sums& s, float x) {
  if (x != 0.0f) {
    s.Add(1024.0f / x);
  } else if (s.used != 0) {
    s.Add(s.peak);
  }
}

SeriesFigures Figures(const Sums& s) {
  SeriesFigures f;
  f.peak_rate = s.peak;
  const int used = s.used;
  if (used == 0) return f;  // mean 0, spread 0
  const float mean = static_cast<float>(Wide{s.sum} / used);
  f.mean_rate = mean;
  if (used < 2 || mean == 0.0f) return f;  // spread 0
  const Wide under_root = (Wide{s.squares} - Wide{mean} * s.sum) / (used - 1);
  if (!(under_root > 0.0L)) return f;  // rounding below zero: spread 0
  const float deviation = static_cast<float>(std::sqrt(under_root));
  const float spread = static_cast<float>(Wide{deviation} / mean * 100.0L);
  if (std::isfinite(spread)) f.relative_spread = spread;
  return f;
}

}  // namespace

SeriesFigures SeriesStatistics(const std::vector<float>& series, int16_t n) {
  Sums s;
  for (int i = 1; i <= n; ++i) Step(s, SlotOrZero(series, i));
  return Figures(s);
}

std::array<SeriesFigures, 2> SeriesStatisticsOfBoth(const std::vector<float>& a,
                                                    const std::vector<float>& b, int16_t n) {
  // Side by side, so that the two chains of sums overlap in time.
  Sums sa, sb;
  for (int i = 1; i <= n; ++i) {
    Step(sa, SlotOrZero(a, i));
    Step(sb, SlotOrZero(b, i));
  }
  return {Figures(sa), Figures(sb)};
}

}  // namespace tabview
