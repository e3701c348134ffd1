// Restricting the modes a display offers (TABVIEW_MODES), so that any
// adapter can be reproduced on any display.
#pragma once

#include <memory>
#include <string_view>

#include "core/display.h"
#include "core/mode_set.h"
#include "core/status.h"

namespace tabview {

// Parses a list such as "9,10" or "2" (blanks allowed around the numbers;
// "" names no mode) into the modes of an adapter that has them.  A listed
// mode brings the modes every adapter with it also has: 13 (a VGA) brings
// 12, and 7 or 8 (an EGA) bring 2.  Fails on anything that is not a mode
// number 0..13.
Status ParseModeList(std::string_view list, ModeSet* modes);

// A display that offers the text screen and those of `inner`'s modes that
// are in `modes`; everything else goes to `inner`.
std::unique_ptr<Display> RestrictModes(std::unique_ptr<Display> inner, ModeSet modes);

}  // namespace tabview
