// The window and terminal displays need SDL2 and libchafa, which bring some
// fifty shared libraries with them.  They live in a module of their own,
// tabview-screens.so beside the program, loaded only when a chart screen
// is to be shown there; a run with "/T" or with the PNG display never loads
// it.  Programs that link the displays in (tests, tools) register them
// directly and load nothing.
#pragma once

#include <memory>

#include "display.h"
#include "status.h"

namespace tabview {

using MakeScreenDisplay = Status (*)(std::unique_ptr<Display>* display);

struct ScreenDisplayEntries {
  MakeScreenDisplay window;     // a desktop window
  MakeScreenDisplay terminal;   // the terminal on standard output
  MakeScreenDisplay automatic;  // window, terminal or nothing (text screen)
};

// Name of the module's one entry point: extern "C", returns a pointer to
// the module's ScreenDisplayEntries.
inline constexpr const char kScreenModuleEntry[] = "tabview_screen_displays";
inline constexpr const char kScreenModuleFile[] = "tabview-screens.so";

// Called by the displays' own code when it is linked into the program.
void RegisterScreenDisplays(const ScreenDisplayEntries& entries);

// The display makers: registered ones, else those of the module beside the
// program, loaded on first use.  Fails, naming the module and the reason,
// when it cannot be loaded; `*entries` is then left unset.
Status FindScreenDisplays(const ScreenDisplayEntries** entries);

}  // namespace tabview
