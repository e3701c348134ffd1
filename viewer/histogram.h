// Frequency histogram of one timing series: its distinct values in
// ascending order (labels in milliseconds) with the number of samples each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tabview {

struct Histogram {
  int16_t category_count = 0;
  std::vector<std::string> category_labels;  // slots 0..count, slot 0 empty
  std::vector<float> category_counts;        // slots 0..count, slot 0 is 0
};

// Histogram of slots 1..n of `series`.
Histogram BuildHistogram(const std::vector<float>& series, int16_t n);

}  // namespace tabview
