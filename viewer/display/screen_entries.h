// What the program and its display module agree on.  The window and
// terminal displays need SDL2 and libchafa, which bring some fifty shared
// libraries with them, so they live in a module of their own,
// tabview-screens.so, loaded only when a chart screen is to be shown there
// (platform/screen_module.h).  Programs that link the displays in (tests,
// tools) register them directly and load nothing.
#pragma once

#include <memory>

#include "core/display.h"
#include "core/status.h"
#include "display/display_settings.h"

namespace tabview {

using MakeScreenDisplay = Status (*)(const DisplaySettings& settings,
                                     std::unique_ptr<Display>* display);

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

// The entries registered so far, or null.
const ScreenDisplayEntries* RegisteredScreenDisplays();

}  // namespace tabview
