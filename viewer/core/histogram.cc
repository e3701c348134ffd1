#include "core/histogram.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/number_template.h"

namespace tabview {
namespace {

struct Row {
  float value;
  float count;
};

// Rows in order of first occurrence, as long as there are few distinct
// values (the usual case: times on the 54 ms grid).  A small table keyed by
// the sample's bits remembers the row of recent values; a miss searches the
// rows one by one, so a clash in it costs time, never a wrong count.
// Returns false, leaving `rows` partly filled, when more than `limit`
// distinct values turn up.
bool CountBySearch(const std::vector<float>& samples, size_t limit, std::vector<Row>* rows) {
  struct Recent {
    uint32_t bits = 0;
    uint32_t row = 0;  // row + 1; 0 = empty
  };
  std::array<Recent, 256> recent{};
  for (float x : samples) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    Recent& memo = recent[(bits * 2654435761u) >> 24];
    if (memo.row != 0 && memo.bits == bits) {
      Row& r = (*rows)[memo.row - 1];
      r.count = r.count + 1.0f;
      continue;
    }
    auto it = std::find_if(rows->begin(), rows->end(), [x](const Row& r) { return r.value == x; });
    if (it != rows->end()) {
      it->count = it->count + 1.0f;
    } else if (rows->size() == limit) {
      return false;
    } else {
      rows->push_back({x, 1.0f});
      it = rows->end() - 1;
    }
    memo = {bits, static_cast<uint32_t>(it - rows->begin()) + 1};
  }
  return true;
}

// The same rows for any number of distinct values, from a sorted copy.
std::vector<Row> CountBySorting(std::vector<float> samples) {
  std::sort(samples.begin(), samples.end());
  std::vector<Row> rows;
  for (float x : samples) {
    if (!rows.empty() && rows.back().value == x)
      rows.back().count = rows.back().count + 1.0f;
    else
      rows.push_back({x, 1.0f});
  }
  return rows;
}

}  // namespace

Histogram BuildHistogram(const std::vector<float>& series, int16_t n) {
  std::vector<float> samples;
  samples.reserve(n > 0 ? n : 0);
  for (int i = 1; i <= n; ++i)
    samples.push_back(static_cast<size_t>(i) < series.size() ? series[i] : 0.0f);

  std::vector<Row> rows;
  if (!CountBySearch(samples, 64, &rows)) rows = CountBySorting(std::move(samples));
  // Distinct values: no ties, so any sort gives the one ascending order.
  std::sort(rows.begin(), rows.end(),
            [](const Row& a, const Row& b) { return a.value < b.value; });

  Histogram h;
  h.category_count = static_cast<int16_t>(rows.size());
  h.category_labels.reserve(rows.size() + 1);
  h.category_counts.reserve(rows.size() + 1);
  h.category_labels.emplace_back();
  h.category_counts.push_back(0.0f);
  for (const Row& r : rows) {
    const float ms = static_cast<float>(static_cast<long double>(r.value) * 1000.0L);
    h.category_labels.push_back(PlainNumberText(ms));
    h.category_counts.push_back(r.count);
  }
  return h;
}

}  // namespace tabview
