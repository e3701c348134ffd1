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

// Name of the module's entry point: extern "C", returns a pointer to the
// module's ScreenDisplayEntries.
inline constexpr const char kScreenModuleEntry[] = "tabview_screen_displays";
inline constexpr const char kScreenModuleFile[] = "tabview-screens.so";

// Name of the module's identity: extern "C" const char* (void), the
// BuildIdentity() of the build the module was made in.  The program calls
// it before anything else of the module and uses the module only when it
// equals its own: the module holds its own copy of the C++ runtime, so the
// objects passed (Status, Display, the settings) are only alike when both
// come from one build.
inline constexpr const char kScreenModuleIdentity[] = "tabview_screens_identity";

// This build's identity, one line: the version, the build ID (made when
// the build tree was configured), the compiler and its C++ ABI.
const char* BuildIdentity();

// Called by the displays' own code when it is linked into the program.
void RegisterScreenDisplays(const ScreenDisplayEntries& entries);

// The entries registered so far, or null.
const ScreenDisplayEntries* RegisteredScreenDisplays();

}  // namespace tabview
