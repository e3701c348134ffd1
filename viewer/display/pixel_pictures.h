// The screen as a terminal picture in the sixel or the kitty graphics
// format, encoded here exactly: sixel colour registers are the mode's own
// palette, so every pixel keeps its colour (a quantizing encoder merges
// rare colours), and a kitty picture is a palette PNG picture sent in
// chunks of whole base64 groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/framebuffer.h"
#include "display/png_image.h"

namespace tabview {

// The screen's pixels as RGBA, scaled to `width` x `height` by repeating
// pixels (no smoothing).
std::vector<uint8_t> ScaledRgba(const Framebuffer& screen, int width, int height);

// A sixel picture (DCS ... ST) of `screen` scaled to `width` x `height` by
// repeating pixels.
std::string EncodeSixel(const Framebuffer& screen, int width, int height);

// The largest kitty picture sent, in pixels: a chart screen at this size
// is some 50 KB, so a screen stays quick over a remote shell.
inline constexpr int kKittyMaxWidth = 2880, kKittyMaxHeight = 2160;

// A kitty graphics command (transmit and show, no answer wanted) of
// `screen` scaled to `width` x `height` (at most kKittyMaxWidth x
// kKittyMaxHeight: a larger size is taken down in proportion, and the
// terminal enlarges the rest) as a palette PNG picture (display/png_image.h),
// spread over `cols` x `rows` cells; "" when the size holds no pixel.
// `encoder` keeps its working memory for the next picture.
std::string EncodeKitty(const Framebuffer& screen, int width, int height, int cols, int rows,
                        PngEncoder* encoder);

}  // namespace tabview
