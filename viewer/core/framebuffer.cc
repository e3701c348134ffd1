#include "core/framebuffer.h"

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

// A 6-bit DAC level as an 8-bit colour component.
constexpr uint8_t Dac(int level) { return static_cast<uint8_t>((level << 2) | (level >> 4)); }

// The VGA's default 256-colour table: the 16 PC colours, a grey ramp of 16,
// then nine runs of 24 hues (three intensities, each at three saturations)
// and 8 blacks.  A run walks the colour wheel blue, magenta, red, yellow,
// green, cyan and back, in four steps per edge between the run's low and
// high level.
std::array<Rgb, 256> Vga256Palette() {
  std::array<Rgb, 256> p{};
  std::copy(kPcColours.begin(), kPcColours.end(), p.begin());
  constexpr int kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) p[16 + i] = {Dac(kGrey[i]), Dac(kGrey[i]), Dac(kGrey[i])};
  // Levels of each run: low, two steps between, high (five levels).
  constexpr int kRuns[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  int at = 32;
  for (const auto& lv : kRuns) {
    // Six edges of the wheel; on each, one component moves up or down.
    int rgb[3] = {0, 0, 4};  // level index per component: start at blue
    const int moves[6][2] = {{0, +1}, {2, -1}, {1, +1}, {0, -1}, {2, +1}, {1, -1}};
    for (const auto& mv : moves) {
      for (int step = 0; step < 4; ++step) {
        p[at++] = {Dac(lv[rgb[0]]), Dac(lv[rgb[1]]), Dac(lv[rgb[2]])};
        rgb[mv[0]] += mv[1];
      }
    }
  }
  return p;  // entries 248..255 stay black
}

std::array<Rgb, 256> DefaultPalette(const ScreenMode& mode) {
  if (mode.colours == 256) return Vga256Palette();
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
  std::fill(pixels_.begin(), pixels_.end(), 0);
  std::fill(cells_.begin(), cells_.end(), TextCell{});
  labels_.clear();
}

}  // namespace tabview
