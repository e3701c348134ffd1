// The displays that put the chart screens in front of the user: a desktop
// window or the terminal, and the choice between them for
// TABVIEW_DISPLAY=auto.
#pragma once

#include <memory>
#include <string>

#include "core/display.h"
#include "core/status.h"
#include "core/terminal_io.h"
#include "display/display_settings.h"

namespace tabview {

enum class AutoPick { kWindow, kTerminal, kText };

// What `auto` shows on: the window when a desktop answers, else the
// terminal when standard output is one that can show the charts, else the
// text screen only.
AutoPick PickAutoDisplay(bool desktop, bool terminal_usable);

// Why `auto` must leave the terminal on standard output alone, or "" when
// it may draw there: not a terminal, TERM unset or "dumb" (nothing is sent
// then), or a terminal that gives no answer to a device attributes request
// within `answer_ms` (asked only when keys can be read from it).
std::string TerminalUnusable(const DisplaySettings& settings, TerminalIo& io, int answer_ms);

// A window on the desktop (SDL2), with keys from the terminal too.  Fails,
// saying why, when no desktop answers (see StartDesktopVideo).
Status MakeWindowDisplay(const DisplaySettings& settings, std::unique_ptr<Display>* display);

// The terminal on standard output, drawn with the kind TABVIEW_TERMINAL
// names or else the kind the terminal appears to support.  An unknown
// TABVIEW_TERMINAL is a failure.
Status MakeTerminalDisplay(const DisplaySettings& settings, std::unique_ptr<Display>* display);

// TABVIEW_DISPLAY=auto.  `*display` stays empty when the text screen is the
// pick; the caller makes its text-only display then.
Status MakeAutoDisplay(const DisplaySettings& settings, std::unique_ptr<Display>* display);

}  // namespace tabview
