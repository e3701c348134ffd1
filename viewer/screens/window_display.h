// Chart screens in a desktop window (SDL2): the screen as an 8-bit surface
// with the mode's palette, scaled without smoothing to the mode's 4:3 shape.
// Keys in the window, or in the terminal it was started from, advance;
// closing the window counts as a key.  A resized window keeps the shape.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/display.h"
#include "display/display_settings.h"
#include "display/key_reader.h"
#include "core/terminal_io.h"

struct SDL_Window;
struct SDL_Surface;

namespace tabview {

// Starts SDL's video on the desktop `settings` name, never on an offscreen
// or dummy stand-in: Wayland when WAYLAND_DISPLAY is set (its socket in
// XDG_RUNTIME_DIR, which must be a usable directory), else or when that
// fails X11 when DISPLAY is set; SDL_VIDEODRIVER, when set, must name one of
// the two.  Returns at once when nothing answers.  Ok leaves SDL's video
// started; a failure says why no desktop could be had, in one line.
Status StartDesktopVideo(const DisplaySettings& settings);

// Gives back what a successful StartDesktopVideo took of SDL's video (a
// WindowDisplay opened meanwhile holds its own).
void StopDesktopVideo();

// True for SDL video drivers that show windows on a desktop.
bool IsDesktopDriver(const char* driver_name);

class WindowDisplay : public Display {
 public:
  // Starts SDL's video (whatever driver SDL picks; the dummy driver serves
  // tests).  `terminal`, when given, is where more keys may come from; it
  // must outlive the display.  Null and `status` set when SDL cannot start.
  static std::unique_ptr<WindowDisplay> Open(TerminalIo* terminal, Status* status);
  ~WindowDisplay() override;

  bool Offers(int16_t mode) const override;
  Status Show(const Framebuffer& screen, const std::string& name) override;
  void WaitForKey(bool drain) override;
  void LeaveGraphics() override;

  // The window's surface after the last draw (for tests); null without one.
  SDL_Surface* surface() const;
  SDL_Window* window() const { return window_; }

 private:
  explicit WindowDisplay(TerminalIo* terminal);
  Status Draw();

  TerminalIo* terminal_;
  std::optional<KeyReader> keys_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* picture_ = nullptr;  // the screen, 8 bits with its palette
  std::optional<Framebuffer> shown_;
  bool terminal_started_ = false;
};

}  // namespace tabview
