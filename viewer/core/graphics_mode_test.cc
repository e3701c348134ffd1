/*
 * Runs the mode choice over a table of offered sets, each built into a ModeSet by Modes. Pairs of
 * mode 0 with one other mode show each mapping alone; larger sets show that a usable lower mode is
 * not taken once a higher one has ended the search.
 */
#include "core/graphics_mode.h"

#include <set>

#include <gtest/gtest.h>

namespace tabview {
namespace {

ModeSet Modes(const std::set<int16_t>& modes) {
  ModeSet set;
  for (int16_t m : modes) set.set(static_cast<size_t>(m));
  return set;
}

TEST(FindGraphicsModeTest, FirstModeOfferedFrom13Down) {
  const struct {
    std::set<int16_t> offered;
    int16_t used;  // 0: none
  } cases[] = {
      {{0, 13}, 12}, {{0, 12}, 12}, {{0, 11}, 9}, {{0, 10}, 9}, {{0, 9}, 9},
      {{0, 8}, 8},   {{0, 7}, 2},   {{0, 6}, 0},  {{0, 5}, 0},  {{0, 4}, 4},
      {{0, 3}, 3},   {{0, 2}, 2},   {{0, 1}, 1},  {{0}, 0},     {{}, 0},
      // the search stops at the first mode offered
      {{0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13}, 12},
      {{0, 1, 6}, 0},
      {{0, 1, 4, 11}, 9},
  };
  for (const auto& c : cases) {
    // The ordered set ends with its highest mode; an empty set has no last element to read, so the
    // message shows -1.
    EXPECT_EQ(FindGraphicsMode(Modes(c.offered)), c.used)
        << "highest offered " << (c.offered.empty() ? -1 : *c.offered.rbegin());
  }
}

}  // namespace
}  // namespace tabview
