/*
 * Puts a framebuffer into an SDL window and waits for a key there or in the terminal. Show copies
 * the screen and its palette into picture_, and Draw scales that into the window; WaitForKey calls
 * Draw again on a resize or an expose, without needing the caller's framebuffer. LeaveGraphics
 * drops the window and gives the terminal back, and a later Show opens both anew. SDL counts the
 * starts of its video, so StartDesktopVideo and each open WindowDisplay hold their own share and
 * must each give it back.
 */
#include "screens/window_display.h"

#include <SDL.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "display/window_geometry.h"

namespace tabview {
namespace {

// SDL keeps just the latest error text, so build the status before another SDL call can fail and
// replace it.
Status SdlError(const char* what) {
  return Status(StatusCode::kInternal, std::string(what) + ": " + SDL_GetError());
}

// WaitForKey passes over these, so that pressing Shift or Caps Lock alone does not leave the
// screen.
bool IsModifierOnly(SDL_Keycode k) {
  switch (k) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// SDL's own handlers would turn Ctrl-C and SIGTERM into a close of the
// window, which counts as a key; they keep their usual meaning instead.
void KeepSignalsAlone() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

}  // namespace

// The match is exact and case-sensitive. Null, which SDL returns for the current driver while no
// video runs, gives false.
bool IsDesktopDriver(const char* name) {
  return name && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

namespace {

// True when `dir` is a directory this process may make and open sockets in.
bool UsableDirectory(const std::string& dir) {
  struct stat st;
  return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         access(dir.c_str(), R_OK | W_OK | X_OK) == 0;
}

// Starts SDL's video with the driver `name` alone; true when it runs.
bool StartVideoDriver(const char* name) {
  // Override priority is needed to win over an SDL_VIDEODRIVER in the environment. The hint stays
  // set afterwards.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // If video was already running, the start above only added to its count and the hint had no
  // effect, so the driver in use is checked.
  if (IsDesktopDriver(SDL_GetCurrentVideoDriver())) return true;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

}  // namespace

Status StartDesktopVideo(const DisplaySettings& settings) {
  KeepSignalsAlone();
  auto no_desktop = [](const std::string& why) {
    return Status(StatusCode::kInternal, "no desktop for a window: " + why);
  };
  const std::string& driver = settings.video_driver;
  if (!driver.empty() && !IsDesktopDriver(driver.c_str()))
    return no_desktop("SDL_VIDEODRIVER=" + driver + " is not a desktop's video driver (x11, wayland)");
  if (!settings.NamesADesktop()) return no_desktop("neither DISPLAY nor WAYLAND_DISPLAY is set");
  std::string why;
  const std::string& wayland = settings.wayland_display;
  // With no driver named and both displays set, Wayland is tried first; its failure stays in `why`
  // and the X11 failure is appended after "; ".
  if (!wayland.empty() && (driver.empty() || driver == "wayland")) {
    // A relative WAYLAND_DISPLAY names a socket in XDG_RUNTIME_DIR.
    if (wayland[0] != '/' && !UsableDirectory(settings.xdg_runtime_dir)) {
      why = settings.xdg_runtime_dir.empty()
                ? "XDG_RUNTIME_DIR is not set"
                : "XDG_RUNTIME_DIR=" + settings.xdg_runtime_dir + " is not a usable directory";
    } else if (StartVideoDriver("wayland")) {
      return Status::Ok();
    } else {
      why = "no Wayland compositor answers at WAYLAND_DISPLAY=" + wayland;
    }
  }
  const std::string& x = settings.x_display;
  if (!x.empty() && (driver.empty() || driver == "x11")) {
    if (StartVideoDriver("x11")) return Status::Ok();
    why += (why.empty() ? "" : "; ") + std::string("no X server answers at DISPLAY=") + x;
  }
  // No attempt was made, as with SDL_VIDEODRIVER=x11 when only WAYLAND_DISPLAY is set.
  if (why.empty()) why = "SDL_VIDEODRIVER=" + driver + " names no desktop that is set";
  return no_desktop(why);
}

void StopDesktopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

WindowDisplay::WindowDisplay(TerminalIo* terminal) : terminal_(terminal) {
  // A filled keys_ therefore also means that terminal_ is not null, which Show relies on.
  if (terminal_ && terminal_->HasKeyboard()) keys_.emplace(*terminal_);
}

std::unique_ptr<WindowDisplay> WindowDisplay::Open(TerminalIo* terminal, Status* status) {
  // SDL reads this hint while starting, so it has to be set before SDL_InitSubSystem.
  KeepSignalsAlone();
  // Otherwise SDL's X11 windows ask the window manager to suspend compositing.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (status) *status = SdlError("Cannot start the window display");
    return nullptr;
  }
  return std::unique_ptr<WindowDisplay>(new WindowDisplay(terminal));
}

WindowDisplay::~WindowDisplay() {
  // The window has to go while SDL's video is still running.
  LeaveGraphics();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowDisplay::Offers(int16_t mode) const {
  return mode == 0 || FindScreenMode(mode) != nullptr;
}

// The surface belongs to the window, so callers must not free it. A resize invalidates it, which
// is why it is fetched each time and not stored.
SDL_Surface* WindowDisplay::surface() const {
  return window_ ? SDL_GetWindowSurface(window_) : nullptr;
}

Status WindowDisplay::Show(const Framebuffer& screen, const std::string&) {
  const ScreenMode& m = screen.mode();
  // Compared before shown_ is overwritten on the next line. While the mode stays the same, the
  // window keeps the size the user gave it.
  bool new_mode = !shown_ || shown_->mode().number != m.number;
  shown_.emplace(screen);
  if (!window_ || new_mode) {
    SDL_Rect usable{0, 0, 0, 0};
    SDL_GetDisplayUsableBounds(0, &usable);
    WindowRect size = PickWindowSize(m, usable.w, usable.h);
    if (!window_) {
      std::string title = "tabview - mode " + std::to_string(m.number);
      window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 size.w, size.h, SDL_WINDOW_RESIZABLE);
      if (!window_) return SdlError("Cannot open a window");
    } else {
      SDL_SetWindowSize(window_, size.w, size.h);
    }
    if (picture_) SDL_FreeSurface(picture_);
    picture_ = SDL_CreateRGBSurfaceWithFormat(0, m.width, m.height, 8, SDL_PIXELFORMAT_INDEX8);
    if (!picture_) return SdlError("Cannot make the screen surface");
  }
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {screen.palette()[i].r, screen.palette()[i].g, screen.palette()[i].b, 0xFF};
  // Done on every Show, since two screens of one mode can differ in palette.
  SDL_SetPaletteColors(picture_->format->palette, colours, 0, 256);
  SDL_LockSurface(picture_);
  for (int y = 0; y < m.height; ++y)
    std::memcpy(static_cast<uint8_t*>(picture_->pixels) + y * picture_->pitch,
                screen.pixels().data() + static_cast<size_t>(y) * m.width, m.width);
  SDL_UnlockSurface(picture_);
  // Start runs once until LeaveGraphics. If it fails, the window still works and the next Show
  // tries again.
  if (keys_ && !terminal_started_) {  // keys typed in the terminal count too
    if (terminal_->Start("", "").ok()) terminal_started_ = true;
  }
  return Draw();
}

Status WindowDisplay::Draw() {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (!target) return SdlError("Cannot draw into the window");
  // Same format on both sides, so the scaled blit is a plain nearest-pixel
  // stretch.
  SDL_Surface* converted = SDL_ConvertSurface(picture_, target->format, 0);
  if (!converted) return SdlError("Cannot convert the screen");
  WindowRect r = FitPicture(shown_->mode(), target->w, target->h);
  // Clears what the picture leaves uncovered: in a 1000 by 500 window a 4:3 picture is at most
  // about 667 wide.
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  SDL_Rect dst{r.x, r.y, r.w, r.h};
  int rc = SDL_BlitScaled(converted, nullptr, target, &dst);
  // Freed before rc is looked at, so the error return does not leak it.
  SDL_FreeSurface(converted);
  if (rc != 0) return SdlError("Cannot draw into the window");
  if (SDL_UpdateWindowSurface(window_) != 0) return SdlError("Cannot show the window");
  return Status::Ok();
}

void WindowDisplay::WaitForKey(bool drain) {
  // Without a window no key could arrive from it, so the wait ends at once.
  if (!window_) return;
  bool pressed = false;
  while (!pressed) {
    SDL_Event e;
    // SDL cannot wake for terminal input, so with a terminal the wait is cut to 20 ms to poll it
    // often.
    if (SDL_WaitEventTimeout(&e, keys_ ? 20 : 200)) {
      switch (e.type) {
        case SDL_QUIT:
          pressed = true;
          break;
        case SDL_KEYDOWN:
          // Repeats are ignored, so a key held down does not run through several screens.
          if (!e.key.repeat && !IsModifierOnly(e.key.keysym.sym)) pressed = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) pressed = true;
          else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   e.window.event == SDL_WINDOWEVENT_EXPOSED)
            Draw();
          break;
        default:
          break;
      }
    }
    if (!pressed && keys_ && keys_->Next(0) == KeyReader::Result::kKey) pressed = true;
  }
  if (drain) {
    // Collects what the system has delivered but SDL has not queued yet; the flushes below would
    // miss it.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_QUIT, SDL_QUIT);
    // The range also takes in key releases and text input, which follow from the same key presses.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    // A close leaves its window event behind; drop it with the keys.
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) {
      // The event is lost here, yet the resized window has a new surface that needs the picture.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Draw();
    }
    if (keys_) keys_->Drain();
  }
}

// May be called repeatedly, as the destructor does after an explicit call: each pointer and flag
// is reset once its resource is released.
void WindowDisplay::LeaveGraphics() {
  if (picture_) SDL_FreeSurface(picture_);
  picture_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  shown_.reset();
  if (terminal_started_) terminal_->Restore();
  terminal_started_ = false;
}

}  // namespace tabview
