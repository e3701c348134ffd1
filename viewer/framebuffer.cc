/*
 * Gives a screen mode its starting state: pixels all zero, a palette picked by colour count and a
 * grid of empty text cells, all sized once from the mode.
 */
#include "framebuffer.h"

#include <algorithm>

namespace tabview {
namespace {

// The 16 colours of the PC adapters, in their own order.
constexpr std::array<Rgb, 16> kPcColours = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

std::array<Rgb, 256> DefaultPalette(const ScreenMode& mode) {
  // The table starts out all black, so entry 0 needs no line in the 2 and 4 colour cases, and the
  // default case leaves entries 16 to 255 black.
  std::array<Rgb, 256> p{};
  switch (mode.colours) {
    case 2:
      p[1] = kPcColours[15];
      break;
    case 4:
      if (mode.number == 10) {  // monochrome: black, video, blink, intense
        p[1] = kPcColours[7];
        p[2] = kPcColours[8];
        p[3] = kPcColours[15];
      } else {  // black, cyan, magenta, white
        p[1] = kPcColours[11];
        p[2] = kPcColours[13];
        p[3] = kPcColours[15];
      }
      break;
    default:
      std::copy(kPcColours.begin(), kPcColours.end(), p.begin());
      break;
  }
  return p;
}

}  // namespace

Framebuffer::Framebuffer(const ScreenMode& mode)
    : mode_(mode),
      pixels_(static_cast<size_t>(mode.width) * mode.height, 0),
      palette_(DefaultPalette(mode)),
      cells_(static_cast<size_t>(mode.text_cols) * mode.text_rows) {}

void Framebuffer::Clear() {
  // Both stores keep their size and palette_ is left alone, so a palette changed earlier outlasts
  // a clear.
  std::fill(pixels_.begin(), pixels_.end(), 0);
  std::fill(cells_.begin(), cells_.end(), TextCell{});
}

}  // namespace tabview
