// Decimal digit strings for printing numbers: a value as its significant
// digits and the power of ten of the first one, rounded on the digits.
#pragma once

#include <cstdint>
#include <string>

namespace tabview {

struct DecimalDigits {
  bool negative = false;
  std::string digits;  // significant digits, no leading or trailing zeros; empty = 0
  int exponent = 0;    // power of ten of digits[0]

  bool is_zero() const { return digits.empty(); }
};

// A double written with 16 significant digits, rounded to nearest.
DecimalDigits DigitsOf(double value);
// An integer, exactly.
DecimalDigits DigitsOf(int64_t value);

// Rounds half away from zero so that no digit below 10^-places remains.
void RoundToPlaces(DecimalDigits& d, int places);
// Rounds half away from zero to at most `count` significant digits.
void RoundToSignificant(DecimalDigits& d, int count);

// The digit at weight 10^power ('0' where there is none).
char DigitAt(const DecimalDigits& d, int power);

}  // namespace tabview
