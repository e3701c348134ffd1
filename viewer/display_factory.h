// The display named by the environment variable TABVIEW_DISPLAY.
#pragma once

#include <functional>
#include <memory>

#include "display.h"
#include "status.h"

namespace tabview {

// Makes the display; on failure `*display` stays empty.
using DisplayFactory = std::function<Status(std::unique_ptr<Display>* display)>;

// TABVIEW_DISPLAY unset, empty or "text": the text screen only, which offers
// no graphics mode.  Any other value fails with a message naming it.
Status MakeDisplay(std::unique_ptr<Display>* display);

// A display that offers the text screen (mode 0) only.
std::unique_ptr<Display> MakeTextOnlyDisplay();

}  // namespace tabview
