// Reading a series by slot, where a slot the series does not have counts as
// an empty sample.
#pragma once

#include <span>

namespace tabview {

// Slot `i` of `series`; a slot before the first or past the end reads as 0.
inline float SlotOrZero(std::span<const float> series, int i) {
  return i >= 0 && static_cast<size_t>(i) < series.size() ? series[static_cast<size_t>(i)] : 0.0f;
}

}  // namespace tabview
