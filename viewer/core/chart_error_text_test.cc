/*
 * Checks a selection of known codes and the numbered form for unknown ones, zero and a negative
 * code included.
 */
#include "core/chart_error_text.h"

#include <gtest/gtest.h>

namespace tabview {
namespace {

TEST(ChartErrorTextTest, KnownCodesAndTheNumberedForm) {
  // The codes are written as numbers, not as the named constants, so a constant whose value
  // changes fails here.
  const std::pair<int16_t, const char*> cases[] = {
      {15, "LogBase <= 0"},
      {25, "Invalid screen mode"},
      {105, "DataWindow calculated too small"},
      {160, "No data in series (N=0)"},
      {170, "Palette not init'd (GetPaletteDef)"},
      {200, "Added to ERR for unexpected error"},
      {205, " 205 unknown chart error."},
      {209, " 209 unknown chart error."},
      {0, " 0 unknown chart error."},
      {-3, "-3 unknown chart error."},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(ChartErrorText(code), text) << code;
}

}  // namespace
}  // namespace tabview
