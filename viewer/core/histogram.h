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

// Histogram of slots 1..n of `series` (slots beyond its size read as 0).
// There is no limit on the number of categories; zero samples (records too
// fast to time) form a category of their own, labelled " 0" (0 and -0 are
// one value).  NaN samples, which no table gives, come after all numbers,
// a category for each bit pattern.
Histogram BuildHistogram(const std::vector<float>& series, int16_t n);

}  // namespace tabview
