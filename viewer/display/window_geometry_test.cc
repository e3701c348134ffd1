#include "display/window_geometry.h"

#include <gtest/gtest.h>

namespace tabview {
namespace {

TEST(WindowGeometry, WholeFactorOfTheFourToThreePicture) {
  struct Case { int16_t mode; int uw, uh; WindowRect want; };
  const Case cases[] = {
      {12, 1920, 1080, {0, 0, 1280, 960}},
      {12, 2560, 1440, {0, 0, 1280, 960}},
      {2, 2560, 1440, {0, 0, 1280, 960}},   // 640x200 as tall as 640x480
      {9, 1920, 1200, {0, 0, 1280, 960}},   // 640x350 likewise
      {3, 1920, 1200, {0, 0, 1440, 1080}},  // 720x348 -> 720x540
      {13, 1920, 1080, {0, 0, 1280, 960}},  // 320x200 -> 320x240, four times
      {12, 800, 600, {0, 0, 640, 480}},     // never below one
      {12, 0, 0, {0, 0, 640, 480}},         // desktop size unknown
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickWindowSize(*FindScreenMode(c.mode), c.uw, c.uh), c.want) << c.mode;
}

TEST(WindowGeometry, ResizedWindowKeepsTheShape) {
  const ScreenMode& m = *FindScreenMode(2);
  EXPECT_EQ(FitPicture(m, 1280, 960), (WindowRect{0, 0, 1280, 960}));
  EXPECT_EQ(FitPicture(m, 1000, 500), (WindowRect{166, 0, 667, 500}));  // bars left and right
  EXPECT_EQ(FitPicture(m, 400, 900), (WindowRect{0, 300, 400, 300}));   // bars above and below
}

}  // namespace
}  // namespace tabview
