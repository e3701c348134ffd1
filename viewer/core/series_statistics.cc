#include "core/series_statistics.h"

#include <cfloat>
#include <cmath>

#include "core/series_slot.h"

namespace tabview {

// Every step is taken in long double (the x87 80-bit format) and every
// stored value rounded to float, as the figures were always computed.
static_assert(LDBL_MANT_DIG == 64,
              "the figures need the 80-bit extended format for long double");

namespace {

using Wide = long double;

}  // namespace

SeriesFigures SeriesStatistics(const std::vector<float>& series, int16_t n) {
  float peak = -99999.0f;
  float sum = 0.0f;
  float squares = 0.0f;
  int used = 0;  // samples that entered the sums
  bool rate_seen = false;
  for (int i = 1; i <= n; ++i) {
    const float x = SlotOrZero(series, i);
    float r;
    if (x != 0.0f) {
      r = static_cast<float>(Wide{1024.0L} / x);
      rate_seen = true;
    } else if (rate_seen) {
      r = peak;  // too fast to time: counts as the best rate so far
    } else {
      continue;  // no rate known yet: left out of the figures
    }
    ++used;
    sum = static_cast<float>(Wide{sum} + r);
    squares = static_cast<float>(Wide{squares} + Wide{r} * r);
    if (r > peak) peak = r;
  }

  SeriesFigures f;
  f.peak_rate = peak;
  if (used == 0) return f;  // mean 0, spread 0
  const float mean = static_cast<float>(Wide{sum} / used);
  f.mean_rate = mean;
  if (used < 2 || mean == 0.0f) return f;  // spread 0
  const Wide under_root = (Wide{squares} - Wide{mean} * sum) / (used - 1);
  if (!(under_root > 0.0L)) return f;  // rounding below zero: spread 0
  const float deviation = static_cast<float>(std::sqrt(under_root));
  const float spread = static_cast<float>(Wide{deviation} / mean * 100.0L);
  if (std::isfinite(spread)) f.relative_spread = spread;
  return f;
}

}  // namespace tabview
