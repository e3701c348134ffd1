// What the displays are told of the process's environment.  The program
// reads its environment once (app/process_services.h) into this plain
// record and hands it down; nothing below the program reads an environment
// variable itself.  An unset variable reads as "".
#pragma once

#include <optional>
#include <string>

namespace tabview {

struct DisplaySettings {
  std::string display;               // TABVIEW_DISPLAY
  std::optional<std::string> modes;  // TABVIEW_MODES, when set (even empty)
  std::string terminal_kind;         // TABVIEW_TERMINAL
  std::string term;                  // TERM
  std::string colorterm;             // COLORTERM
  std::string tmux;                  // TMUX
  std::string x_display;             // DISPLAY
  std::string wayland_display;       // WAYLAND_DISPLAY
  std::string xdg_runtime_dir;       // XDG_RUNTIME_DIR
  std::string video_driver;          // SDL_VIDEODRIVER
  bool output_is_terminal = false;   // standard output is a terminal
  // The whole environment, for libchafa's terminal database; may be null.
  char** environment = nullptr;

  // True when a desktop is named at all (DISPLAY or WAYLAND_DISPLAY set);
  // whether it answers is for the window display to find out.
  bool NamesADesktop() const { return !x_display.empty() || !wayland_display.empty(); }
};

}  // namespace tabview
