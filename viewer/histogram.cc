#include "histogram.h"

#include <algorithm>

#include "number_template.h"

namespace tabview {

Histogram BuildHistogram(const std::vector<float>& series, int16_t n) {
  // Sorting a copy and counting runs gives the distinct values in ascending
  // order with their counts, as a table filled in order of first occurrence
  // and then sorted would, without a search per sample.
  std::vector<float> values;
  for (int i = 1; i <= n; ++i)
    values.push_back(static_cast<size_t>(i) < series.size() ? series[i] : 0.0f);
  std::sort(values.begin(), values.end());

  Histogram h;
  h.category_labels.emplace_back();
  h.category_counts.push_back(0.0f);
  for (size_t i = 0; i < values.size();) {
    size_t j = i;
    float count = 0.0f;
    while (j < values.size() && values[j] == values[i]) {
      count = count + 1.0f;
      ++j;
    }
    const float ms = static_cast<float>(static_cast<long double>(values[i]) * 1000.0L);
    h.category_labels.push_back(PlainNumberText(ms));
    h.category_counts.push_back(count);
    i = j;
  }
  h.category_count = static_cast<int16_t>(h.category_counts.size() - 1);
  return h;
}

}  // namespace tabview
