// A screen as a PNG picture: 8-bit palette colour, the framebuffer's own
// palette.  Modes whose pixels are not square are stretched to the 4:3
// shape a monitor gave them by repeating rows (nearest row): a picture is
// DisplayHeightFor(mode) rows high.  A text chunk "Screen mode" holds the
// mode number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/framebuffer.h"
#include "core/status.h"
#include "display/run_deflate.h"

namespace tabview {

// The PNG file's bytes in `*png`; on failure `*png` is empty.
Status EncodePng(const Framebuffer& fb, std::string* png);

// EncodePng for one picture after another: the working memory of one
// picture serves the next (a run's pictures have one size), so that it is
// not taken from the system afresh each time.
class PngEncoder {
 public:
  // As EncodePng.
  Status Encode(const Framebuffer& fb, std::string* png);

  // A picture of `width` x `height` pixels, each the screen pixel nearest
  // to it (no smoothing), with the same palette and text chunk; on failure
  // (no pixels, no palette) `*png` is empty.
  Status EncodeScaled(const Framebuffer& fb, int width, int height, std::string* png);

 private:
  DeflateMemory deflate_;
};

}  // namespace tabview
