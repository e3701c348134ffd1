// A set of graphics modes 0..15: which modes a display offers, which modes
// a list names.
#pragma once

#include <bitset>

namespace tabview {

using ModeSet = std::bitset<16>;

}  // namespace tabview
