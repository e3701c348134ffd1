#include "platform/png_display.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/framebuffer.h"
#include "core/screen_mode.h"
#include "display/png_image.h"
#include "testkit/scratch.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;

Framebuffer ScreenOf(uint8_t colour) {
  Framebuffer f(*FindScreenMode(12));
  f.Set(3, 4, colour);
  return f;
}

std::string PngOf(const Framebuffer& f) {
  std::string png;
  EXPECT_TRUE(EncodePng(f, &png).ok());
  return png;
}

// A picture written over an earlier one, and into a fresh name: the new
// bytes under the name, nothing else left beside it.
TEST(PngDisplayTest, ReplacesAnEarlierPictureWholeAndLeavesNothingBeside) {
  ScratchFolder dir;
  std::set<std::string> told;
  auto display = MakePngDisplay(dir.path(), [&](const std::string& p) { told.insert(p); });
  ASSERT_TRUE(display->Show(ScreenOf(1), "screen-1").ok());
  ASSERT_TRUE(display->Show(ScreenOf(2), "screen-1").ok());
  ASSERT_TRUE(display->Show(ScreenOf(3), "screen-2").ok());
  EXPECT_EQ(dir.Read("screen-1.png"), PngOf(ScreenOf(2)));
  EXPECT_EQ(dir.Read("screen-2.png"), PngOf(ScreenOf(3)));
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"screen-1.png", "screen-2.png"}));
  EXPECT_EQ(told, (std::set<std::string>{dir / "screen-1.png", dir / "screen-2.png"}));
}

// A name held by something other than a picture file fails and keeps it.
TEST(PngDisplayTest, ANameHeldByAFolderFailsAndStaysAsItWas) {
  ScratchFolder dir;
  ASSERT_EQ(mkdir((dir / "screen-1.png").c_str(), 0755), 0);
  dir.Write("screen-1.png/inside", "kept");
  auto display = MakePngDisplay(dir.path(), nullptr);
  const Status s = display->Show(ScreenOf(1), "screen-1");
  EXPECT_EQ(s.code(), StatusCode::kCannotWrite);
  EXPECT_NE(s.message().find("screen-1.png: cannot write the picture"), std::string::npos)
      << s.message();
  EXPECT_EQ(dir.Names(), std::set<std::string>{"screen-1.png"});
  EXPECT_EQ(dir.Read("screen-1.png/inside"), "kept");
}

}  // namespace
}  // namespace tabview
