// A screen as a PNG picture: 8-bit palette colour, the framebuffer's own
// palette.  Modes whose pixels are not square are stretched to the 4:3
// shape a monitor gave them by repeating rows (nearest row).  A text chunk
// "Screen mode" holds the mode number.
#pragma once

#include <string>

#include "core/framebuffer.h"
#include "core/status.h"

namespace tabview {

// Height of the picture of a screen of that mode (its width stays).
int PictureHeight(const ScreenMode& mode);

// The PNG file's bytes in `*png`; on failure `*png` is empty.
Status EncodePng(const Framebuffer& fb, std::string* png);

}  // namespace tabview
