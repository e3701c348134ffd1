// A filled chart-like screen for display tests, the display demo and the
// benchmark: five summary lines as text, two column charts with axes and
// labels.
#pragma once

#include <string>

#include "core/framebuffer.h"

namespace tabview {

struct TestColumn {
  int x1, x2, top;   // pixel columns x1..x2, from `top` down to the axis
  uint8_t colour;
};

// Prints `text` into the text layer at (col,row) in colour `fg` and draws a
// stand-in glyph for each character into the pixels.
void PrintTestText(Framebuffer& fb, int col, int row, const std::string& text, uint8_t fg);

// Fills `fb` (any mode): the summary lines in rows 0..4, the columns of two
// charts (returned through `columns` when given), axes and labels.
// `variant` 2 draws a different second screen.
void FillTestScreen(Framebuffer& fb, int variant = 1, std::vector<TestColumn>* columns = nullptr);

// True when `got` is the colour of screen pixel (x, y) or, at the seams of
// uneven scaling, of one of its eight neighbours (clamped to the screen).
bool NearPixelIs(const Framebuffer& fb, int x, int y, Rgb got);

// The summary lines FillTestScreen prints.
extern const char* const kTestSummary[5];

}  // namespace tabview
