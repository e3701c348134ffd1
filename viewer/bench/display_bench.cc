// Time to put one full 640x480 chart screen (mode 12) on each display, in
// process, and the bytes a terminal display writes per screen.  The
// baseline is converting the screen's pixels to RGBA once, in the same run.
//
// Usage: display_bench [runs]   (SDL picks its video driver as usual: set
// DISPLAY for a real X server, or SDL_VIDEODRIVER=dummy)
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "display/pixel_pictures.h"
#include "screens/terminal_display.h"
#include "screens/terminal_render.h"
#include "testing/test_screen.h"
#include "screens/window_display.h"

namespace tabview {
namespace {

// A terminal that only counts what it is given.
class CountingTerminal : public TerminalIo {
 public:
  // Set before a display is built on this terminal, since Size() hands it out as it stands.
  TerminalSize size;
  size_t bytes = 0;
  bool OutputIsTerminal() const override { return true; }
  bool HasKeyboard() const override { return false; }
  TerminalSize Size() const override { return size; }
  Status Write(std::string_view b) override {
    bytes += b.size();
    // Reads one byte from the middle of each write, so that the output is used as well as counted;
    // an empty write has no byte to index and contributes 0.
    sink_ ^= b.empty() ? 0 : static_cast<unsigned char>(b[b.size() / 2]);
    return Status::Ok();
  }
  Status Start(std::string_view, std::string_view) override { return Status::Ok(); }
  void Restore() override {}
  ReadResult Read(int, std::string&) override { return ReadResult::kNoInput; }
  // The clock stands still, so no time passes as far as the display can tell.
  int64_t NowMs() override { return 0; }

 private:
  unsigned sink_ = 0;
};

// Milliseconds for one call, taken over the timed runs.
struct Figure {
  double median_ms, max_ms;
};

// Needs `runs` of at least 1, as the median and the maximum are read from the sorted samples. An
// even count gives the upper of the two middle samples: 30 runs take ms[15], the 16th smallest.
Figure Time(int runs, const std::function<void()>& once) {
  std::vector<double> ms;
  // This call is not timed, so that one-off costs of the first picture stay out of the maximum.
  once();  // warm up
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    once();
    auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

}  // namespace
}  // namespace tabview

int main(int argc, char** argv) {
  using namespace tabview;
  // atoi gives 0 for text that is no number; raising it to 1 keeps the one sample Time() needs.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  Framebuffer fb(*FindScreenMode(12));
  FillTestScreen(fb);
  char* env[] = {const_cast<char*>("TERM=xterm-256color"), nullptr};

  Figure base = Time(runs, [&] {
    std::vector<uint8_t> rgba = ScaledRgba(fb, 640, 480);
    // Looking at a byte of the result keeps the conversion from being optimised away.
    if (rgba[rgba.size() / 2] == 1) std::puts("");
  });
  std::printf("%-34s %9s %9s %9s %11s\n", "display", "median ms", "max ms", "x base", "bytes/screen");
  std::printf("%-34s %9.2f %9.2f %9.1f %11s\n", "baseline: pixels to RGBA", base.median_ms,
              base.max_ms, 1.0, "-");

  struct TerminalCase {
    const char* name;
    TerminalKind kind;
    TerminalSize size;
  };
  // The sixel and kitty sizes work out at 8x16 pixels a cell (640/80, 496/31), so 480 pixel lines
  // take 30 of the 31 rows.
  const TerminalCase cases[] = {
      {"terminal sixel, 640x480 px", TerminalKind::kSixel, {80, 31, 640, 496}},
      {"terminal kitty, 640x480 px", TerminalKind::kKitty, {80, 31, 640, 496}},
      {"terminal symbols truecolor 80x30", TerminalKind::kTrueColor, {80, 30, 0, 0}},
      {"terminal symbols 256 80x30", TerminalKind::k256, {80, 30, 0, 0}},
      {"terminal symbols 16 80x30", TerminalKind::k16, {80, 30, 0, 0}},
      {"terminal symbols truecolor 200x60", TerminalKind::kTrueColor, {200, 60, 0, 0}},
  };
  for (const TerminalCase& c : cases) {
    // A new terminal and display for each case, so nothing carries over; the terminal is declared
    // first because it must outlive the display using it.
    CountingTerminal term;
    term.size = c.size;
    TerminalDisplay d(term, c.kind, env);
    Figure f = Time(runs, [&] { d.Show(fb, "screen-1"); });
    // The bytes are those of the last picture, not a sum over the runs.
    std::printf("%-34s %9.2f %9.2f %9.1f %11zu\n", c.name, f.median_ms, f.max_ms,
                f.median_ms / base.median_ms, d.last_screen_bytes());
  }

  Status s;
  std::unique_ptr<WindowDisplay> w = WindowDisplay::Open(nullptr, &s);
  // Without a window the terminal rows already printed still stand, so this ends the run with
  // status 0.
  if (!w) {
    std::printf("window: %s\n", s.message().c_str());
    return 0;
  }
  // Shown once before the surface is asked for, as the row's label carries the surface's size.
  w->Show(fb, "screen-1");
  SDL_Surface* surface = w->surface();
  char name[80];
  std::snprintf(name, sizeof name, "window %s %dx%d", SDL_GetCurrentVideoDriver(),
                surface ? surface->w : 0, surface ? surface->h : 0);
  Figure f = Time(runs, [&] { w->Show(fb, "screen-1"); });
  std::printf("%-34s %9.2f %9.2f %9.1f %11s\n", name, f.median_ms, f.max_ms,
              f.median_ms / base.median_ms, "-");
  return 0;
}
