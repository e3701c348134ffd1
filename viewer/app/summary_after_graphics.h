// The summary stays on the text screen: a display wrapper that, once the
// graphics screen it showed is gone (the alternate screen left, the window
// closed, the last picture written), prints the summary lines there, so the
// figures remain in the terminal's scroll-back as after "/T".
#pragma once

#include <memory>
#include <string>

#include "core/display.h"
#include "core/text_out.h"

namespace tabview {

// Wraps `inner`.  `summary` is the summary as printed (code page 437, each
// line ended by '\n'); it goes to `text` on the first LeaveGraphics (or the
// wrapper's end) after a screen was shown, and never when none was.  `text`
// must outlive the wrapper.
std::unique_ptr<Display> KeepSummaryOnTextScreen(std::unique_ptr<Display> inner,
                                                 std::string summary, TextOut& text);

}  // namespace tabview
