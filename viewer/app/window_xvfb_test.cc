// The window display on a real X server (Xvfb): the picture read back from
// the server, keys sent with xdotool, the window closed as a window manager
// closes it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/framebuffer.h"
#include "testing/run_process.h"
#include "testkit/scratch.h"
#include "testing/test_screen.h"
#include "testing/xvfb_server.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;

// A program running in the background with its output in a file.
class Background {
 public:
  Background(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& out) {
    pid_ = fork();
    if (pid_ == 0) {
      int null = open("/dev/null", O_RDONLY);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(null, 0);
      dup2(o, 1);
      dup2(o, 2);
      ExecInChild(argv, "", env);
    }
  }
  ~Background() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // The exit status once it ended within `ms` (128 + the signal when one
  // ended it); -1 if it did not.
  int Wait(int ms) {
    for (int i = 0; i <= ms / 10; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

class WindowOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb = XvfbServer::Start(1600, 1200);
    ASSERT_TRUE(xvfb) << "Xvfb did not start";
  }

  // What the program under test printed into `out`.
  std::string Said() const { return tmp.Read("out").value_or(""); }

  // The environment of the program under test.  In sanitizer builds the
  // X11 and D-Bus libraries SDL loads keep memory until exit; our own code's
  // leaks are checked in process on SDL's dummy driver.
  std::vector<std::string> WindowEnv(const std::string& display_kind) {
    return {"DISPLAY=" + xvfb->display(), "TABVIEW_DISPLAY=" + display_kind,
            "ASAN_OPTIONS=detect_leaks=0"};
  }

  ProcessResult X(std::vector<std::string> argv) {
    return RunProcess(argv, "/", {"DISPLAY=" + xvfb->display()}, 5000);
  }

  // The id of the viewer's window, once it is there; the newest when SDL
  // has replaced its first X window with another.
  std::string FindWindow() {
    for (int i = 0; i < 500; ++i) {
      ProcessResult r = X({"/usr/bin/xdotool", "search", "--name", "^tabview"});
      std::istringstream ids(r.out);
      std::string id, last;
      while (ids >> id) last = id;
      if (!last.empty()) return last;
      usleep(20000);
    }
    return "";
  }

  // The window's picture as RGB; its size in w, h.
  std::vector<uint8_t> Screenshot(const std::string& id, int& w, int& h) {
    const std::string png = dir + "/shot.png", raw = dir + "/shot.rgb", size = dir + "/size";
    if (X({"/usr/bin/import", "-window", id, png}).exit_status != 0) return {};
    if (RunProcess({"/usr/bin/convert", png, "-format", "%w %h", "-write", "info:" + size,
                    "-depth", "8", "rgb:" + raw}, "/").exit_status != 0)
      return {};
    std::ifstream(size) >> w >> h;
    std::ifstream in(raw, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  // Pixels of the shot that do not show the screen pixel they scale from
  // (or, at the seams of uneven scaling, a neighbour).
  static size_t Mismatches(const std::vector<uint8_t>& rgb, int w, int h, const Framebuffer& fb) {
    if (rgb.size() != static_cast<size_t>(w) * h * 3) return SIZE_MAX;
    size_t wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        Rgb got{p[0], p[1], p[2]};
        wrong += !NearPixelIs(fb, x * fb.width() / w, y * fb.height() / h, got);
      }
    return wrong;
  }

  // Waits until the window shows `fb`; the last shot's size in w, h.  `id`
  // follows the window should SDL replace it meanwhile.
  bool WaitForPicture(std::string& id, const Framebuffer& fb, int& w, int& h) {
    for (int i = 0; i < 100; ++i) {
      if (i > 0) id = FindWindow();
      std::vector<uint8_t> rgb = Screenshot(id, w, h);
      if (!rgb.empty() && Mismatches(rgb, w, h, fb) == 0) return true;
      usleep(50000);
    }
    return false;
  }

  std::unique_ptr<XvfbServer> xvfb;
  ScratchFolder tmp;
  const std::string dir = tmp.path();
};

TEST_F(WindowOnXvfb, AutoPicksTheWindowKeysAdvanceAndClosingCountsAsAKey) {
  const std::string out = dir + "/out";
  Background run({SHOW_SCREENS_BINARY}, WindowEnv("auto"), out);
  std::string id = FindWindow();
  ASSERT_NE(id, "") << "no window appeared; the program said: " << Said();

  Framebuffer fb(*FindScreenMode(12));
  FillTestScreen(fb, 1);
  int w = 0, h = 0;
  ASSERT_TRUE(WaitForPicture(id, fb, w, h)) << "screen 1 not shown";
  EXPECT_EQ(w, 1280);  // 640x480 twice over on a 1600x1200 desktop
  EXPECT_EQ(h, 960);

  ASSERT_EQ(X({"/usr/bin/xdotool", "key", "--window", id, "space"}).exit_status, 0);
  FillTestScreen(fb, 2);
  ASSERT_TRUE(WaitForPicture(id, fb, w, h)) << "a key did not lead to screen 2";

  ASSERT_EQ(X({X11_CLOSE_BINARY, id}).exit_status, 0);
  EXPECT_EQ(run.Wait(10000), 0);
  EXPECT_EQ(Said(), "screens done\n");
}

TEST_F(WindowOnXvfb, NarrowModeGetsTheFourToThreeShape) {
  Background run({SHOW_SCREENS_BINARY, "--mode", "2"}, WindowEnv("window"), dir + "/out");
  std::string id = FindWindow();
  ASSERT_NE(id, "") << "no window appeared; the program said: " << Said();
  Framebuffer fb(*FindScreenMode(2));
  FillTestScreen(fb, 1);
  int w = 0, h = 0;
  ASSERT_TRUE(WaitForPicture(id, fb, w, h));
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 960);  // 200 lines as tall as 480
  // A close counts as a key; the second is sent once screen 2 shows, since
  // the wait after screen 1 drops whatever else is waiting then.
  X({X11_CLOSE_BINARY, id});
  FillTestScreen(fb, 2);
  ASSERT_TRUE(WaitForPicture(id, fb, w, h)) << "closing did not lead to screen 2";
  X({X11_CLOSE_BINARY, id});
  EXPECT_EQ(run.Wait(10000), 0);
}

TEST_F(WindowOnXvfb, SigtermEndsTheProgramInsteadOfAdvancing) {
  const std::string out = dir + "/out";
  Background run({SHOW_SCREENS_BINARY}, WindowEnv("window"), out);
  ASSERT_NE(FindWindow(), "") << Said();
  kill(run.pid(), SIGTERM);
  EXPECT_EQ(run.Wait(10000), 128 + SIGTERM);
  EXPECT_EQ(Said(), "");
}

}  // namespace
}  // namespace tabview
