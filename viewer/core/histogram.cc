#include "core/histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/number_template.h"

namespace tabview {
namespace {

// One distinct value and its number of samples.
struct Row {
  float value;  // as it first occurred (0 and -0 are one value)
  uint32_t count;
};

// Counts of equal samples in one pass: an open-addressed table from the
// sample's bits to its count, grown to stay at most half full.  Equal values
// have equal bits but for 0 and -0, which share the key of 0; so the bits
// of -0 are never a key and mark an empty slot.  A NaN (no table gives one)
// has a slot for each of its bit patterns.
class Counter {
 public:
  Counter() : slots_(kFirstSize) {}

  // Counts the samples [begin, end).
  void AddAll(const float* begin, const float* end) {
    // The table's state in locals, kept in registers across the hits and
    // taken again after a miss (which may grow the table).
    Slot* slots = slots_.data();
    uint32_t shift = shift_;
#pragma GCC unroll 4
    for (const float* p = begin; p != end; ++p) {
      const uint32_t key = KeyOf(*p);
      Slot& s = slots[(key * kMultiplier) >> shift];
      if (s.key == key) [[likely]] {
        ++s.count;
      } else {
        AddFurther(*p, key, 1);
        slots = slots_.data();
        shift = shift_;
      }
    }
  }

  // Adds `times` samples of value x.
  void AddMany(float x, uint32_t times) {
    if (times != 0) AddFurther(x, KeyOf(x), times);
  }

  // The distinct values and their counts, in no order.
  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    rows.reserve(used_);
    for (const Slot& s : slots_) {
      if (s.key == kEmpty) continue;
      float value;
      std::memcpy(&value, &s.key, sizeof value);
      rows.push_back({s.key == 0 ? zero_ : value, s.count});
    }
    return rows;
  }

 private:
  static constexpr size_t kFirstSize = 128;
  static constexpr uint32_t kEmpty = 0x80000000u;  // the bits of -0
  struct Slot {
    uint32_t key = kEmpty;
    uint32_t count = 0;
  };

  // The key of a sample: its bits, with -0 as 0.
  static uint32_t KeyOf(float x) {
    uint32_t key;
    std::memcpy(&key, &x, sizeof key);
    return key == kEmpty ? 0 : key;
  }

  // Adds `times` samples of x, probing from its first slot; AddAll comes
  // here when that slot holds another value or none.
  [[gnu::noinline]] void AddFurther(float x, uint32_t key, uint32_t times) {
    for (uint32_t i = Hash(key);; i = Next(i)) {
      Slot& s = slots_[i];
      if (s.key == key) {
        s.count += times;
        return;
      }
      if (s.key == kEmpty) {
        s = {key, times};
        if (key == 0) zero_ = x;  // 0 or -0, as it came first
        if (++used_ * 2 > slots_.size()) Grow();
        return;
      }
    }
  }

  // The slot for a key (Fibonacci hashing: the top bits of the product).
  static constexpr uint32_t kMultiplier = 2654435761u;
  uint32_t Hash(uint32_t key) const { return (key * kMultiplier) >> shift_; }
  uint32_t Next(uint32_t i) const { return (i + 1) & (static_cast<uint32_t>(slots_.size()) - 1); }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    --shift_;
    for (const Slot& s : old) {
      if (s.key == kEmpty) continue;
      uint32_t i = Hash(s.key);
      while (slots_[i].key != kEmpty) i = Next(i);
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  uint32_t shift_ = 32 - 7;  // 2^7 slots
  size_t used_ = 0;
  float zero_ = 0.0f;
};

// Ascending values; NaN rows (no table gives them) last, by their bits, so
// that the order is total.
bool Before(const Row& a, const Row& b) {
  const bool a_nan = std::isnan(a.value), b_nan = std::isnan(b.value);
  if (a_nan || b_nan) {
    if (a_nan != b_nan) return b_nan;
    uint32_t ka, kb;
    std::memcpy(&ka, &a.value, sizeof ka);
    std::memcpy(&kb, &b.value, sizeof kb);
    return ka < kb;
  }
  return a.value < b.value;
}

}  // namespace

Histogram BuildHistogram(const std::vector<float>& series, int16_t n) {
  Counter counter;
  // Slots 1..n the series holds, then those beyond it, which read as 0.
  const int held = std::max(0, std::min<int>(n, static_cast<int>(series.size()) - 1));
  if (held > 0) counter.AddAll(series.data() + 1, series.data() + 1 + held);
  if (n > held) counter.AddMany(0.0f, static_cast<uint32_t>(n - held));

  std::vector<Row> rows = counter.Rows();
  std::sort(rows.begin(), rows.end(), Before);  // distinct values: one order

  Histogram h;
  h.category_count = static_cast<int16_t>(rows.size());
  h.category_labels.reserve(rows.size() + 1);
  h.category_counts.reserve(rows.size() + 1);
  h.category_labels.emplace_back();
  h.category_counts.push_back(0.0f);
  for (const Row& r : rows) {
    const float ms = static_cast<float>(static_cast<long double>(r.value) * 1000.0L);
    h.category_labels.push_back(PlainNumberText(ms));
    // Exact: a count is at most 32767, and adding 1.0f counted the same.
    h.category_counts.push_back(static_cast<float>(r.count));
  }
  return h;
}

}  // namespace tabview
