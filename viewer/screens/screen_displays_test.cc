#include "screens/screen_displays.h"

#include <gtest/gtest.h>

#include "testing/run_process.h"

namespace tabview {
namespace {

TEST(PickAutoDisplay, WindowThenTerminalThenText) {
  EXPECT_EQ(PickAutoDisplay(true, true), AutoPick::kWindow);
  EXPECT_EQ(PickAutoDisplay(true, false), AutoPick::kWindow);
  EXPECT_EQ(PickAutoDisplay(false, true), AutoPick::kTerminal);
  EXPECT_EQ(PickAutoDisplay(false, false), AutoPick::kText);
}

// Neither a desktop nor a terminal: the default display offers no graphics
// mode, so the viewer says so instead of drawing anywhere.
TEST(PickAutoDisplay, ViewerWithoutDesktopOrTerminalHasNoGraphicsMode) {
  const std::string table = std::string(VIEWER_SOURCE_DIR) + "/../examples/example.tab";
  for (const char* setting : {"", "auto"}) {
    ProcessResult r = RunProcess({TABVIEW_BINARY, table}, "/",
                                 {std::string("TABVIEW_DISPLAY=") + setting, "DISPLAY=",
                                  "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "Graphics screenmode required to display charts.\n") << setting;
  }
}

}  // namespace
}  // namespace tabview
