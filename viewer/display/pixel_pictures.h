// The screen as a terminal picture in the sixel or the kitty graphics
// format, encoded here exactly: sixel colour registers are the mode's own
// palette, so every pixel keeps its colour (a quantizing encoder merges
// rare colours), and kitty chunks are whole base64 groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/framebuffer.h"

namespace tabview {

// The screen's pixels as RGBA, scaled to `width` x `height` by repeating
// pixels (no smoothing).
std::vector<uint8_t> ScaledRgba(const Framebuffer& screen, int width, int height);

// A sixel picture (DCS ... ST) of `screen` scaled to `width` x `height` by
// repeating pixels.
std::string EncodeSixel(const Framebuffer& screen, int width, int height);

// A kitty graphics command (transmit and show, RGBA, no answer wanted) of
// `screen` scaled to `width` x `height`, spread over `cols` x `rows` cells.
std::string EncodeKitty(const Framebuffer& screen, int width, int height, int cols, int rows);

}  // namespace tabview
