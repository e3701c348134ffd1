// How the built program behaves where no display can show the charts: a
// desktop that does not answer, a terminal that is dumb, unnamed or silent,
// and the PNG display on a terminal (pictures are files: no key waits).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testkit/child_process.h"
#include "testing/run_process.h"
#include "testkit/scratch.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;
using base::testkit::RunOnTerminal;
using base::testkit::TerminalStep;
using base::testkit::ChildOutcome;

const std::string kExample = std::string(VIEWER_SOURCE_DIR) + "/../examples/example.tab";
const char kNoGraphics[] = "Graphics screenmode required to display charts.";

// Runs tabview on the example in a child with exactly `env` as its
// environment (so a variable can be missing).
std::function<int()> TabviewWith(std::vector<std::string> env) {
  return [env] {
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execle(TABVIEW_BINARY, TABVIEW_BINARY, kExample.c_str(), static_cast<char*>(nullptr),
           envp.data());
    return 127;
  };
}

TEST(DisplayMannersTest, AWindowNeedsADesktopThatAnswers) {
  ScratchFolder dir;
  dir.Write("file", "");
  const struct {
    std::vector<std::string> env;
    std::string reason;
  } cases[] = {
      {{"DISPLAY=:4321", "WAYLAND_DISPLAY="}, "no X server answers at DISPLAY=:4321"},
      {{"DISPLAY=", "WAYLAND_DISPLAY="}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {{"DISPLAY=", "WAYLAND_DISPLAY=wayland-9", "XDG_RUNTIME_DIR="}, "XDG_RUNTIME_DIR is not set"},
      {{"DISPLAY=", "WAYLAND_DISPLAY=wayland-9", "XDG_RUNTIME_DIR=" + dir.path() + "/file"},
       "XDG_RUNTIME_DIR=" + dir.path() + "/file is not a usable directory"},
      {{"DISPLAY=", "WAYLAND_DISPLAY=wayland-9", "XDG_RUNTIME_DIR=" + dir.path()},
       "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-9"},
      {{"DISPLAY=:4321", "SDL_VIDEODRIVER=offscreen"},
       "SDL_VIDEODRIVER=offscreen is not a desktop's video driver (x11, wayland)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::string> env = c.env;
    // As for every window test: SDL's video start (libdbus) keeps a buffer
    // to the end, which the sanitizer build would report as a leak.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    env.push_back("TABVIEW_DISPLAY=window");
    const ProcessResult window = RunProcess({TABVIEW_BINARY, kExample}, "/", env);
    ASSERT_FALSE(window.timed_out) << "waited on a window nobody sees";
    EXPECT_EQ(window.exit_status, 5);
    EXPECT_EQ(window.out, "");
    EXPECT_EQ(window.err, "tabview: no desktop for a window: " + c.reason + "\n");
    // auto passes the desktop over; with no terminal either, the text screen.
    env.back() = "TABVIEW_DISPLAY=auto";
    const ProcessResult automatic = RunProcess({TABVIEW_BINARY, kExample}, "/", env);
    EXPECT_EQ(automatic.exit_status, 0);
    EXPECT_EQ(automatic.out, std::string(kNoGraphics) + "\n");
    EXPECT_EQ(automatic.err, "");
  }
}

TEST(DisplayMannersTest, AutoDrawsOnlyOnATerminalThatIsNamedAndAnswers) {
  const std::string answer = "\x1b[?62;22c";
  const std::string query = "\x1b[c";
  const struct {
    const char* name;
    std::vector<std::string> env;
    std::vector<TerminalStep> steps;
    std::string sent;  // all escape sequences written; "charts" when it drew
  } cases[] = {
      {"TERM=dumb", {"TERM=dumb"}, {}, ""},
      {"no TERM", {}, {}, ""},
      {"a terminal that answers nothing", {"TERM=xterm-256color"}, {}, query},
      {"a terminal that answers",
       {"TERM=xterm-256color", "TABVIEW_TERMINAL=16"},
       {{query, 1, answer}, {"\x1b[?1049h", 1, "x"}, {"\x1b[2J", 2, "x"}},
       "charts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildOutcome run = RunOnTerminal(TabviewWith(c.env), c.steps);
    ASSERT_TRUE(run.finished) << run.screen;
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    if (c.sent == "charts") {
      EXPECT_NE(run.screen.find("\x1b[?1049h"), std::string::npos) << "the charts were drawn";
      continue;
    }
    // Nothing but the query, if any, and then the text screen's answer.
    EXPECT_EQ(run.screen, c.sent + kNoGraphics + "\r\n");
  }
}

TEST(DisplayMannersTest, PicturesDoNotWaitForKeysOnATerminal) {
  ScratchFolder dir;
  const ChildOutcome run =
      RunOnTerminal(TabviewWith({"TERM=xterm", "TABVIEW_DISPLAY=png:" + dir.path()}), {});
  ASSERT_TRUE(run.finished) << "waited for a key: " << run.screen;
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  const ProcessResult text = RunProcess({TABVIEW_BINARY, kExample, "/T"}, "/");
  std::string summary = text.out;  // the terminal ends lines in CR LF
  for (size_t at = 0; (at = summary.find('\n', at)) != std::string::npos; at += 2)
    summary.replace(at, 1, "\r\n");
  EXPECT_EQ(run.screen, "Picture written: " + dir.path() + "/screen-1.png\r\n" +
                            "Picture written: " + dir.path() + "/screen-2.png\r\n" + summary);
  // Nothing was left in key modes.
  EXPECT_EQ(run.after.c_lflag, run.before.c_lflag);
}

}  // namespace
}  // namespace tabview
