// Which graphics mode the charts use on a display.
#pragma once

#include <cstdint>

#include "core/mode_set.h"

namespace tabview {

// Tries the modes from 13 down to 0 and maps the first one of `offered` to the mode used: 13 or 12 -> 12; 11, 10 or 9 -> 9; 8, 4, 3 stay;
// 7 or 2 -> 2; 1 -> 1.  Returns 0 when the first mode offered is none of
// these (the text screen, 5 or 6): no chart can be shown.
int16_t FindGraphicsMode(ModeSet offered);

}  // namespace tabview
