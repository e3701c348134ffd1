// Peak rate, mean rate and relative spread of one timing series.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tabview {

struct SeriesFigures {
  float mean_rate = 0.0f;        // bytes per second
  float relative_spread = 0.0f;  // percent
  float peak_rate = 0.0f;        // bytes per second
};

// Figures over slots 1..n of `series` (slot 0 unused).  Slots beyond the
// vector's size read as 0.
SeriesFigures SeriesStatistics(const std::vector<float>& series, int16_t n);

// The figures of two series over the same slots, the same as two calls of
// SeriesStatistics and faster.
std::array<SeriesFigures, 2> SeriesStatisticsOfBoth(const std::vector<float>& a,
                                                    const std::vector<float>& b, int16_t n);

}  // namespace tabview
