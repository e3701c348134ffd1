#include "screens/window_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "screens/terminal_render.h"
#include "testing/fake_terminal.h"
#include "testing/test_screen.h"
#include "display/window_geometry.h"

namespace tabview {
namespace {

// SDL's dummy video driver: windows without a desktop.
class WindowDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Status s;
    display = WindowDisplay::Open(&term, &s);
    ASSERT_TRUE(display) << s.message();
  }
  void TearDown() override {
    display.reset();
    // Child processes of later tests in this process must not inherit it.
    unsetenv("SDL_VIDEODRIVER");
  }

  static void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  static int Waiting(Uint32 type) {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type);
  }

  FakeTerminal term;
  std::unique_ptr<WindowDisplay> display;
};

// Every window pixel inside `r` shows the screen pixel it scales from (or,
// at the seams of uneven scaling, a neighbour); outside it is black.
void ExpectWindowShows(SDL_Surface* s, const Framebuffer& fb, WindowRect r) {
  ASSERT_TRUE(s);
  SDL_LockSurface(s);
  size_t wrong = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      Uint32 p = 0;
      std::memcpy(&p, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                  s->format->BytesPerPixel);
      Rgb got;
      SDL_GetRGB(p, s->format, &got.r, &got.g, &got.b);
      bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      if (!inside) {
        wrong += !(got == Rgb{});
        continue;
      }
      wrong += !NearPixelIs(fb, (x - r.x) * fb.width() / r.w, (y - r.y) * fb.height() / r.h, got);
    }
  SDL_UnlockSurface(s);
  EXPECT_EQ(wrong, 0u);
}

TEST_F(WindowDisplayTest, ShowsTheScreenInTheFourToThreeShape) {
  for (int16_t mode : {12, 2, 13}) {
    Framebuffer fb(*FindScreenMode(mode));
    FillTestScreen(fb);
    ASSERT_TRUE(display->Show(fb, "screen-1").ok());
    SDL_Surface* s = display->surface();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w * 3, s->h * 4) << mode;
    EXPECT_EQ(s->w % fb.width(), 0) << mode;  // a whole factor wide
    ExpectWindowShows(s, fb, {0, 0, s->w, s->h});
    display->LeaveGraphics();
    EXPECT_FALSE(display->surface());
  }
}

TEST_F(WindowDisplayTest, ResizedWindowKeepsTheShape) {
  Framebuffer fb(*FindScreenMode(9));
  FillTestScreen(fb);
  ASSERT_TRUE(display->Show(fb, "screen-1").ok());
  SDL_Window* w = display->window();
  ASSERT_TRUE(w);
  SDL_SetWindowSize(w, 1000, 500);
  PushKey(SDLK_SPACE);
  display->WaitForKey(true);  // handles the size change first
  SDL_Surface* s = display->surface();
  ASSERT_EQ(s->w, 1000);
  ASSERT_EQ(s->h, 500);
  ExpectWindowShows(s, fb, FitPicture(fb.mode(), 1000, 500));
}

TEST_F(WindowDisplayTest, KeysAndClosingAdvance) {
  Framebuffer fb(*FindScreenMode(12));
  ASSERT_TRUE(display->Show(fb, "screen-1").ok());
  PushKey(SDLK_LSHIFT);  // a modifier alone is no key press
  PushKey(SDLK_a);
  PushKey(SDLK_b);
  display->WaitForKey(false);
  EXPECT_EQ(Waiting(SDL_KEYDOWN), 1);  // 'b' still there
  display->WaitForKey(true);
  EXPECT_EQ(Waiting(SDL_KEYDOWN), 0);

  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  display->WaitForKey(true);  // one close is one key: both events are gone
  EXPECT_EQ(Waiting(SDL_QUIT), 0);
  EXPECT_EQ(Waiting(SDL_WINDOWEVENT), 0);
}

TEST_F(WindowDisplayTest, KeysFromTheTerminalAdvanceToo) {
  Framebuffer fb(*FindScreenMode(12));
  ASSERT_TRUE(display->Show(fb, "screen-1").ok());
  EXPECT_EQ(term.starts, 1);  // raw input, nothing drawn in the terminal
  term.KeysAt(0, "\x1b[A");
  display->WaitForKey(true);
  display->LeaveGraphics();
  EXPECT_EQ(term.restores, 1);
  EXPECT_EQ(term.written, "");
}

TEST(DesktopDriver, OnlyRealDesktops) {
  EXPECT_TRUE(IsDesktopDriver("x11"));
  EXPECT_TRUE(IsDesktopDriver("wayland"));
  for (const char* d : {"offscreen", "dummy", "KMSDRM", "evdev", ""}) EXPECT_FALSE(IsDesktopDriver(d));
  EXPECT_FALSE(IsDesktopDriver(nullptr));
}

}  // namespace
}  // namespace tabview
