/*
 * Looks up display modes by number in a fixed table and works out a 4:3 picture height from a
 * mode's width.
 */
#include "core/screen_mode.h"

#include <array>

namespace tabview {
namespace {

// number, width, height, colours, text cols, rows, cell width, cell height
constexpr std::array<ScreenMode, 11> kModes = {{
    {1, 320, 200, 4, 40, 25, 8, 8},
    {2, 640, 200, 2, 80, 25, 8, 8},
    {3, 720, 348, 2, 80, 25, 9, 14},
    {4, 640, 400, 2, 80, 25, 8, 16},
    {7, 320, 200, 16, 40, 25, 8, 8},
    {8, 640, 200, 16, 80, 25, 8, 8},
    {9, 640, 350, 16, 80, 25, 8, 14},
    {10, 640, 350, 4, 80, 25, 8, 14},
    {11, 640, 480, 2, 80, 30, 8, 16},
    {12, 640, 480, 16, 80, 30, 8, 16},
    {13, 320, 200, 256, 40, 25, 8, 8},
}};

}  // namespace

const ScreenMode* FindScreenMode(int16_t number) {
  // The pointer refers to the constant table, so it stays valid throughout.
  for (const ScreenMode& m : kModes)
    if (m.number == number) return &m;
  return nullptr;
}

// Multiplying first avoids losing a fraction early: 720 gives 540.
int DisplayHeightFor(const ScreenMode& mode) { return mode.width * 3 / 4; }

}  // namespace tabview
