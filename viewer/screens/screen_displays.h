// The displays that put the chart screens in front of the user: a desktop
// window or the terminal, and the choice between them for
// TABVIEW_DISPLAY=auto.
#pragma once

#include <memory>

#include "core/display.h"
#include "core/status.h"

namespace tabview {

enum class AutoPick { kWindow, kTerminal, kText };

// What `auto` shows on: the window when a desktop is really there, else the
// terminal when standard output is one, else the text screen only.
AutoPick PickAutoDisplay(bool desktop, bool output_is_terminal);

// A window on the desktop (SDL2), with keys from the terminal too.  Fails
// when SDL's video cannot start.
Status MakeWindowDisplay(std::unique_ptr<Display>* display);

// The terminal on standard output, drawn with the kind TABVIEW_TERMINAL
// names or else the kind the terminal appears to support.  An unknown
// TABVIEW_TERMINAL is a failure.
Status MakeTerminalDisplay(std::unique_ptr<Display>* display);

// TABVIEW_DISPLAY=auto.  `*display` stays empty when the text screen is the
// pick; the caller makes its text-only display then.
Status MakeAutoDisplay(std::unique_ptr<Display>* display);

}  // namespace tabview
