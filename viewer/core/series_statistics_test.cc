#include "core/series_statistics.h"

#include <cmath>
#include <cstdio>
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

}  // namespace
}  // namespace tabview
