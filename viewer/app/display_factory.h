// The display named by the environment variable TABVIEW_DISPLAY.
#pragma once

#include <functional>
#include <memory>

#include "core/display.h"
#include "core/status.h"

namespace tabview {

// TABVIEW_DISPLAY unset, empty or "auto": a desktop window when a desktop
// is there, else the terminal when standard output is one, else the text
// screen only; "window" and "terminal" force one of them (TABVIEW_TERMINAL
// picks how the terminal is drawn); "text": the text screen only, which
// offers no graphics mode; "png:DIR": every screen shown becomes a PNG
// picture in DIR.  TABVIEW_MODES, when set, is a list of mode numbers
// ("9,10"; "" for none) that restricts the modes the display offers.  Any
// other TABVIEW_DISPLAY, or an unusable TABVIEW_MODES, fails with a message
// naming it.
Status MakeDisplay(std::unique_ptr<Display>* display);

// A display that offers the text screen (mode 0) only.
std::unique_ptr<Display> MakeTextOnlyDisplay();

}  // namespace tabview
