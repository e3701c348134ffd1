// Shows two filled test screens on the display TABVIEW_DISPLAY names, with
// a key wait after each, as the viewer's chart phase does; then prints
// "screens done".  --mode N picks the mode (default 12); --crash=abort or
// --crash=segv ends the program by that signal at the first key, to try the
// terminal's restoration on crash paths.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/display_factory.h"
#include "app/process_services.h"
#include "testing/test_screen.h"

int main(int argc, char** argv) {
  int16_t mode = 12;
  int crash = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) mode = static_cast<int16_t>(std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--crash=abort") == 0) crash = SIGABRT;
    else if (std::strcmp(argv[i], "--crash=segv") == 0) crash = SIGSEGV;
  }
  const tabview::ScreenMode* m = tabview::FindScreenMode(mode);
  if (!m) {
    std::fprintf(stderr, "show_screens: no graphics mode %d\n", mode);
    return 2;
  }
  std::unique_ptr<tabview::Display> display;
  tabview::Status s = tabview::MakeDisplay(tabview::ReadDisplaySettings(), {}, {}, &display);
  if (!s.ok()) {
    std::fprintf(stderr, "show_screens: %s\n", s.message().c_str());
    return 1;
  }
  tabview::Framebuffer fb(*m);
  for (int screen = 1; screen <= 2; ++screen) {
    tabview::FillTestScreen(fb, screen);
    s = display->Show(fb, "screen-" + std::to_string(screen));
    if (!s.ok()) {
      display->LeaveGraphics();
      std::fprintf(stderr, "show_screens: %s\n", s.message().c_str());
      return 1;
    }
    display->WaitForKey(screen == 1);
    if (crash == SIGABRT) std::abort();
    if (crash) raise(crash);
  }
  display->LeaveGraphics();
  std::printf("screens done\n");
  return 0;
}
