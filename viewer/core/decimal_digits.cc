/*
 * Turns numbers into digit strings with a decimal exponent and rounds them on the characters.
 * DigitsOf builds a value, the two Round functions cut it through KeepDigits, and DigitAt reads it
 * by power of ten. Trim restores the form without outer zeros, which is_zero relies on.
 */
#include "core/decimal_digits.h"

#include <cstdio>
#include <cstdlib>

namespace tabview {
namespace {

void Trim(DecimalDigits& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  size_t lead = 0;
  while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
  d.digits.erase(0, lead);
  // Each leading zero dropped lowers the first digit's power: "05" at exponent 1 becomes "5" at 0.
  d.exponent -= static_cast<int>(lead);
  if (d.digits.empty()) d.exponent = 0;
}

// Keeps the first `keep` digits, rounding on the digit after them.
void KeepDigits(DecimalDigits& d, int keep) {
  const int n = static_cast<int>(d.digits.size());
  if (keep >= n) return;
  if (keep < 0) {  // the first dropped digit is an implied zero
    d.digits.clear();
    Trim(d);
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    // The carry runs left over the 9s. "996" at exponent 2 cut to two digits gives "00", then
    // "100" at exponent 3, trimmed to "1": 1000.
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  Trim(d);
}

}  // namespace

DecimalDigits DigitsOf(double value) {
  DecimalDigits d;
  d.negative = value < 0;
  if (value == 0) return d;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15e", value < 0 ? -value : value);
  // buf is "d.ddddddddddddddde[+-]XX"
  d.digits.push_back(buf[0]);
  const char* p = buf + 2;
  while (*p >= '0' && *p <= '9') d.digits.push_back(*p++);
  d.exponent = std::atoi(p + 1);
  Trim(d);
  return d;
}

DecimalDigits DigitsOf(int64_t value) {
  DecimalDigits d;
  d.negative = value < 0;
  // Unsigned negation also works for INT64_MIN, whose magnitude int64_t cannot hold.
  uint64_t magnitude = d.negative ? 0 - static_cast<uint64_t>(value) : value;
  d.digits = std::to_string(magnitude);
  d.exponent = static_cast<int>(d.digits.size()) - 1;
  Trim(d);
  return d;
}

void RoundToPlaces(DecimalDigits& d, int places) {
  if (d.is_zero()) return;
  // 123.4 has exponent 2, so one place keeps 4 digits.
  KeepDigits(d, d.exponent + places + 1);
}

void RoundToSignificant(DecimalDigits& d, int count) {
  if (d.is_zero()) return;
  KeepDigits(d, count);
}

char DigitAt(const DecimalDigits& d, int power) {
  const int i = d.exponent - power;
  if (i < 0 || i >= static_cast<int>(d.digits.size())) return '0';
  return d.digits[i];
}

}  // namespace tabview
