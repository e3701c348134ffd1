#include "core/series_statistics.h"

#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace tabview {
namespace {

// A figure as written with `digits` significant digits.
std::string Shown(float value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

// Slot 0 unused, samples from slot 1.
std::vector<float> Series(std::vector<float> samples) {
  samples.insert(samples.begin(), 0.0f);
  return samples;
}

// Figures as the worked examples give them, to the digits they give.
TEST(SeriesStatisticsTest, ExactFigures) {
  const struct {
    const char* what;
    std::vector<float> samples;
    int16_t n;
    const char *mean, *spread, *peak;
  } cases[] = {
      {"zero sample takes the peak", {0.5f, 0.25f, 0.0f, 0.5f}, 4, "3072", "38.49002", "4096"},
      {"on the grid", {0.702f, 0.756f, 0.0f, 0.702f}, 4, "1432.6415", "3.636267", "1458.6895"},
      {"zero sample after the fast record adds 4096", {0.25f, 0.0f, 0.5f}, 3,
       "3413.3333", "34.64102", "4096"},
      {"zero sample after the slow record adds 2048", {0.5f, 0.0f, 0.25f}, 3,
       "2730.6667", "43.30126", "4096"},
      {"slots beyond n are not read", {0.5f, 0.25f, 0.001f}, 2, "3072", "47.14045", "4096"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SeriesFigures f = SeriesStatistics(Series(c.samples), c.n);
    EXPECT_EQ(Shown(f.mean_rate, 8), c.mean);
    EXPECT_EQ(Shown(f.relative_spread, 7), c.spread);
    EXPECT_EQ(Shown(f.peak_rate, 8), c.peak);
  }
  // the worked example's deviation, 1182.4133, shows in the spread exactly
  const SeriesFigures f = SeriesStatistics(Series({0.5f, 0.25f, 0.0f, 0.5f}), 4);
  EXPECT_EQ(f.relative_spread,
            static_cast<float>(static_cast<long double>(1182.4133f) / 3072.0f * 100.0L));
}

// The cases the figures are not defined for all show plain numbers.
TEST(SeriesStatisticsTest, ShortOrDegenerateSeries) {
  const struct {
    const char* what;
    std::vector<float> samples;
    int16_t n;
    float mean, spread, peak;
  } cases[] = {
      {"no samples", {}, 0, 0.0f, 0.0f, -99999.0f},
      {"one sample", {0.5f}, 1, 2048.0f, 0.0f, 2048.0f},
      {"zero samples only", {0.0f, 0.0f, 0.0f}, 3, 0.0f, 0.0f, -99999.0f},
      {"leading zero samples are left out", {0.0f, 0.0f, 0.5f, 0.25f}, 4, 3072.0f,
       SeriesStatistics(Series({0.5f, 0.25f}), 2).relative_spread, 4096.0f},
      {"leading zero then one rate", {0.0f, 0.5f}, 2, 2048.0f, 0.0f, 2048.0f},
      {"mean of zero", {0.5f, -0.5f}, 2, 0.0f, 0.0f, 2048.0f},
      {"negative count", {0.5f}, -3, 0.0f, 0.0f, -99999.0f},
      {"count beyond the series", {0.5f}, 3, 2048.0f, 0.0f, 2048.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SeriesFigures f = SeriesStatistics(Series(c.samples), c.n);
    EXPECT_EQ(f.mean_rate, c.mean);
    EXPECT_EQ(f.relative_spread, c.spread);
    EXPECT_EQ(f.peak_rate, c.peak);
  }
}

// Equal samples make the one-pass difference come out near zero, at times
// below it, through rounding (the single-precision sums): never NaN.
TEST(SeriesStatisticsTest, EqualSamplesGiveSpreadZero) {
  for (float x : {0.054f, 0.108f, 0.702f, 1.026f, 3.51f}) {
    for (int16_t n : {2, 7, 100, 16383}) {
      const SeriesFigures f = SeriesStatistics(std::vector<float>(n + 1, x), n);
      EXPECT_TRUE(std::isfinite(f.relative_spread)) << x << " x" << n;
      EXPECT_GE(f.relative_spread, 0.0f);
      EXPECT_EQ(f.peak_rate, static_cast<float>(1024.0L / x));
    }
  }
}

// The figures step by step in long double, every stored value rounded to
// float: how they were always computed, to compare the fast loop with.
SeriesFigures ExtendedReference(const std::vector<float>& series, int16_t n) {
  using Wide = long double;
  float peak = -99999.0f, sum = 0.0f, squares = 0.0f;
  int used = 0;
  bool rate_seen = false;
  for (int i = 1; i <= n; ++i) {
    const float x = static_cast<size_t>(i) < series.size() ? series[i] : 0.0f;
    float r;
    if (x != 0.0f) {
      r = static_cast<float>(Wide{1024.0L} / x);
      rate_seen = true;
    } else if (rate_seen) {
      r = peak;
    } else {
      continue;
    }
    ++used;
    sum = static_cast<float>(Wide{sum} + r);
    squares = static_cast<float>(Wide{squares} + Wide{r} * r);
    if (r > peak) peak = r;
  }
  SeriesFigures f;
  f.peak_rate = peak;
  if (used == 0) return f;
  const float mean = static_cast<float>(Wide{sum} / used);
  f.mean_rate = mean;
  if (used < 2 || mean == 0.0f) return f;
  const Wide under_root = (Wide{squares} - Wide{mean} * sum) / (used - 1);
  if (!(under_root > 0.0L)) return f;
  const float deviation = static_cast<float>(std::sqrt(under_root));
  const float spread = static_cast<float>(Wide{deviation} / mean * 100.0L);
  if (std::isfinite(spread)) f.relative_spread = spread;
  return f;
}

void ExpectSameBits(const SeriesFigures& got, const SeriesFigures& want) {
  EXPECT_EQ(std::memcmp(&got.mean_rate, &want.mean_rate, sizeof(float)), 0)
      << got.mean_rate << " " << want.mean_rate;
  EXPECT_EQ(std::memcmp(&got.relative_spread, &want.relative_spread, sizeof(float)), 0)
      << got.relative_spread << " " << want.relative_spread;
  EXPECT_EQ(std::memcmp(&got.peak_rate, &want.peak_rate, sizeof(float)), 0)
      << got.peak_rate << " " << want.peak_rate;
}

// The fast loop gives the extended figures to the bit, alone and side by
// side, on grid times, on times of any bits, with zero samples and series
// shorter than the count.
TEST(SeriesStatisticsTest, SameBitsAsTheExtendedSteps) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const int16_t n = static_cast<int16_t>(random() % 3000);
    std::vector<float> a(random() % 3 == 0 ? n / 2 + 1 : n + 1), b(n + 1);
    const int kind = round % 4;
    for (std::vector<float>* v : {&a, &b}) {
      for (float& x : *v) {
        const uint32_t u = random();
        if (kind == 0) x = static_cast<float>((u % 60) * 54) / 1000.0f;  // the grid, zeros
        if (kind == 1) x = std::ldexp(static_cast<float>(u % 0xffffff + 1), -int(u % 60));
        if (kind == 2) x = (u % 7 == 0 ? 0.0f : 1.0f) * (u % 2 ? -1.0f : 1.0f) * (0.001f * (u % 5000));
        if (kind == 3) std::memcpy(&x, &u, sizeof x);  // any bits, NaN and infinities too
      }
    }
    SCOPED_TRACE(round);
    ExpectSameBits(SeriesStatistics(a, n), ExtendedReference(a, n));
    const std::array<SeriesFigures, 2> both = SeriesStatisticsOfBoth(a, b, n);
    ExpectSameBits(both[0], ExtendedReference(a, n));
    ExpectSameBits(both[1], ExtendedReference(b, n));
  }
}

// A sum of squares whose double sum falls exactly halfway between two floats
// while the extended sum lies just above it: 2^-36 + 4099^2 rounds up to
// float in extended precision, to even in double, and the spread shows it.
TEST(SeriesStatisticsTest, SquaresHalfwayBetweenFloats) {
  const std::vector<float> series = Series({std::ldexp(1.0f, 28), 1024.0f / 4099.0f});
  ASSERT_EQ(1024.0f / series[2], 4099.0f);
  ExpectSameBits(SeriesStatistics(series, 2), ExtendedReference(series, 2));
}

// Series as long as the largest table's, taken in blocks: the sum of
// squares crosses into a higher binade inside blocks, and single odd samples
// (a zero, a NaN, an infinity, a subnormal time whose rate overflows, a
// square exactly halfway between two floats) stand among ordinary ones.
TEST(SeriesStatisticsTest, LongSeriesSameBitsAsTheExtendedSteps) {
  std::mt19937 random(11);
  std::vector<float> grid(16384);
  for (float& x : grid) x = static_cast<float>((random() % 20 + 6) * 54) / 1000.0f;
  const struct {
    const char* what;
    int at;
    float x;
  } odd[] = {
      {"none", 0, 0.0f},
      {"a zero sample", 1000, 0.0f},
      {"a NaN", 5000, std::nanf("")},
      {"an infinity", 7000, INFINITY},
      {"a subnormal time", 9000, std::ldexp(1.0f, -140)},
      {"a negative time", 12000, -0.324f},
  };
  for (const auto& c : odd) {
    SCOPED_TRACE(c.what);
    std::vector<float> series = grid;
    if (c.at != 0) series[c.at] = c.x;
    ExpectSameBits(SeriesStatistics(series, 16383), ExtendedReference(series, 16383));
    const std::array<SeriesFigures, 2> both = SeriesStatisticsOfBoth(grid, series, 16383);
    ExpectSameBits(both[1], ExtendedReference(series, 16383));
  }
  // 70 rates of 1024 leave 70 * 2^20 squares, where floats lie 8 apart; a
  // rate of 2 adds 4, exactly halfway.
  std::vector<float> halfway(101, 1.0f);
  halfway[71] = 512.0f;
  ExpectSameBits(SeriesStatistics(halfway, 100), ExtendedReference(halfway, 100));
  // Negative times give negative rates, infinite ones rates of -0 and 0:
  // the peak is the zero that came first.
  std::vector<float> signed_zeros(101, -1.0f);
  signed_zeros[34] = -INFINITY;
  signed_zeros[37] = INFINITY;
  ExpectSameBits(SeriesStatistics(signed_zeros, 100), ExtendedReference(signed_zeros, 100));
}

}  // namespace
}  // namespace tabview
