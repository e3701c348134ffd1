// The display the settings name (TABVIEW_DISPLAY and the rest, read once by
// the program: app/process_services.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/display.h"
#include "core/status.h"
#include "display/display_settings.h"
#include "platform/png_display.h"

namespace tabview {

// A line for standard error about the display chosen (without "tabview: ").
using DisplayNotice = std::function<void(const std::string& line)>;

// TABVIEW_DISPLAY unset, empty or "auto": a desktop window when a desktop
// answers, else the terminal when standard output is one that can show
// pictures, else the text screen only; when a window or the terminal
// could be had but the display module is not installed, `notice` is told
// so and `*display` stays empty: the summary alone (core/display.h); "window" and "terminal" force one of
// them (TABVIEW_TERMINAL picks how the terminal is drawn); "text": the text
// screen only, which offers no graphics mode; "png:DIR": every screen shown
// becomes a PNG picture in DIR, and `written` is told its path.
// TABVIEW_MODES, when set, is a list of mode numbers ("9,10"; "" for none)
// that restricts the modes the display offers.  Any other TABVIEW_DISPLAY,
// an unusable TABVIEW_MODES, or a window or terminal that cannot be had
// fails with a message naming it.
Status MakeDisplay(const DisplaySettings& settings, const PictureWritten& written,
                   const DisplayNotice& notice, std::unique_ptr<Display>* display);

// A display that offers the text screen (mode 0) only.
std::unique_ptr<Display> MakeTextOnlyDisplay();

}  // namespace tabview
