/*
 * Draws a repeatable screen of summary text and column charts, scaled to the framebuffer's mode,
 * and can report where each column went. Text goes into both the cells and the pixels, so either
 * can be compared. NearPixelIs then checks a colour with one pixel of tolerance.
 */
#include "testing/test_screen.h"

#include <algorithm>
#include <vector>

namespace tabview {

const char* const kTestSummary[5] = {
    "Modem link run 12 on line 3",
    "Second header line of the table",
    "Third header line: 2400 baud",
    "Compressed   peak 2844.4  mean 2633.1 B/s  spread 3.2 %",
    "Incompressible peak 1422.2 mean 1301.7 B/s spread 5.9 %  turnaround 108 ms",
};

namespace {

// Folds colours 1 to 15 into what the mode has, never giving background 0. With 4 colours, 15
// becomes 3 and 4 becomes 1. The mode needs at least 2 colours, or the remainder divides by zero.
uint8_t Colour(const Framebuffer& fb, int k) {
  int top = fb.mode().colours - 1;
  if (top >= 15) return static_cast<uint8_t>(k);
  return static_cast<uint8_t>((k - 1) % top + 1);
}

// Both corners are included.
void FillRect(Framebuffer& fb, int x1, int y1, int x2, int y2, uint8_t c) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) fb.Set(x, y, c);
}

}  // namespace

void PrintTestText(Framebuffer& fb, int col, int row, const std::string& text, uint8_t fg) {
  const ScreenMode& m = fb.mode();
  for (size_t i = 0; i < text.size() && col + static_cast<int>(i) < m.text_cols; ++i) {
    int c = col + static_cast<int>(i);
    uint8_t ch = static_cast<uint8_t>(text[i]);
    fb.CellAt(c, row) = TextCell{ch, fg};
    // Clearing the cell first removes what was drawn there before, also under a blank.
    FillRect(fb, c * m.cell_width, row * m.cell_height, (c + 1) * m.cell_width - 1,
             (row + 1) * m.cell_height - 1, 0);
    if (ch == ' ') continue;
    // The dots depend on the character only through its remainder by 4, so 'A' and 'E' look alike
    // in pixels and differ only in the cells.
    for (int y = 1; y < m.cell_height - 1; ++y)
      for (int x = 1; x < m.cell_width - 1; ++x)
        if ((ch * 7 + x * 3 + y * 5) % 4 == 0) fb.Set(c * m.cell_width + x, row * m.cell_height + y, fg);
  }
}

void FillTestScreen(Framebuffer& fb, int variant, std::vector<TestColumn>* columns) {
  fb.Clear();
  const ScreenMode& m = fb.mode();
  const uint8_t white = Colour(fb, 15);
  for (int i = 0; i < 5; ++i) PrintTestText(fb, 0, i, kTestSummary[i], white);

  const int W = m.width, H = m.height;
  const int top = H / 5, axis = H - 2 * m.cell_height - 2;
  const int halves = variant == 2 ? 4 : 2;
  static const int kHeights[] = {30, 100, 60, 85, 15, 45, 70, 95};
  for (int chart = 0; chart < halves; ++chart) {
    int x0 = chart * W / halves + 2 * m.cell_width, x1 = (chart + 1) * W / halves - m.cell_width;
    FillRect(fb, x0, top, x0, axis, white);      // value axis
    FillRect(fb, x0, axis, x1, axis, white);     // category axis
    const int n = 4;
    // For W = 640, 8-pixel cells and two charts, the first runs from 16 to 312, so span is 74 and
    // its first column covers 34 to 72.
    int span = (x1 - x0) / n;
    for (int k = 0; k < n; ++k) {
      int cx1 = x0 + k * span + span / 4, cx2 = x0 + (k + 1) * span - span / 4;
      // Heights are percentages of the room under `top`; even 100 ends one row below it.
      int h = kHeights[(chart * n + k) % 8] * (axis - top - 1) / 100;
      // Variant 2 shifts the colour number by one, which stays within 15.
      uint8_t c = Colour(fb, 1 + (chart * n + k) % 14 + (variant == 2 ? 1 : 0));
      FillRect(fb, cx1, axis - h, cx2, axis - 1, c);
      // Entries are appended, so columns from an earlier call stay in the list.
      if (columns) columns->push_back({cx1, cx2, axis - h, c});
      std::string label = std::to_string(54 * (k + 1 + chart * n));
      PrintTestText(fb, cx1 / m.cell_width, axis / m.cell_height + 1, label, white);
    }
  }
  PrintTestText(fb, m.text_cols / 2 - 6, m.text_rows - 1, variant == 2 ? "Screen two" : "Milliseconds",
                Colour(fb, 14));
}

bool NearPixelIs(const Framebuffer& fb, int x, int y, Rgb got) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int ax = std::clamp(x + dx, 0, fb.width() - 1), ay = std::clamp(y + dy, 0, fb.height() - 1);
      // Colours are compared through the palette, so different indexes with equal RGB match.
      if (fb.palette()[fb.At(ax, ay)] == got) return true;
    }
  return false;
}

}  // namespace tabview
