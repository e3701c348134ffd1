/*
 * Turns the start of a text into a 64-bit number in one pass, clamping instead of overflowing.
 */
#include "leading_integer.h"

#include <limits>

namespace keldro {

int64_t LeadingInteger(std::string_view text) {
  size_t i = 0;
  auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
           c == '\r';
  };
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate as a negative number: its range holds the largest magnitude.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  bool saturated = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tested before multiplying, since signed overflow is undefined. Division rounds toward zero,
    // which gives the exact limit: -922337203685477580 may still take the digit 8 (reaching kMin),
    // but with 9 the limit is -922337203685477579 and it saturates.
    if (saturated || value < (kMin + digit) / 10) {
      saturated = true;
      continue;
    }
    value = value * 10 - digit;
  }
  if (saturated) return negative ? kMin : std::numeric_limits<int64_t>::max();
  if (negative) return value;
  // kMin has no positive counterpart, so 9223372036854775808 becomes the maximum instead of
  // overflowing in the negation.
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

}  // namespace keldro
