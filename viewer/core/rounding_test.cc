#include "core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace tabview {
namespace {

// Against std::lround and std::floor: halves, the doubles next to them, the ends of the
// exact range, large and odd values, and many random ones of every size.
TEST(RoundingTest, GivesWhatLroundAndFloorGive) {
  const double halves[] = {0.5, 1.5, 2.5, 1e6 + 0.5, 0x1p51 + 0.5, 0x1p52 - 0.5};
  std::vector<double> xs = {0.0, -0.0, 1.0, 0x1p52, 0x1p52 + 1, 0x1p53, 1e18, 1e300,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity()};
  for (double h : halves)
    for (double x : {h, std::nextafter(h, 0.0), std::nextafter(h, 1e308)}) xs.push_back(x);
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (std::fabs(x) < 1e18) xs.push_back(x);  // lround is defined there
    xs.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 60)));
  }
  for (double x : xs) {
    EXPECT_EQ(RoundHalfAway(x), std::lround(x)) << x;
    EXPECT_EQ(RoundHalfAway(-x), std::lround(-x)) << -x;
    for (double y : {x, -x})
      if (std::fabs(y) < 0x1p31) {
        EXPECT_EQ(FloorToInt(y), static_cast<int>(std::floor(y))) << y;
      }
  }
}

}  // namespace
}  // namespace tabview
