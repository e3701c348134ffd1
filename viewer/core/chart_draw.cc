/*
 * Paints a finished chart layout in layers, each overwriting the pixels of those before it, so the
 * order of the passes in DrawChartLayout decides what stays visible. Rectangles and straight lines
 * are drawn by the two local helpers, and texts are drawn glyph by glyph and also recorded as
 * labels in the framebuffer.
 */
#include "core/chart_draw.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/graphics_text.h"
#include "core/pc_font.h"

namespace tabview {
namespace {

// Both corners are inclusive and are clipped to the screen first. An empty width must return here,
// since a negative `n` would become a huge size in memset; an empty height just skips the loop.
void FillRect(Framebuffer& fb, int x1, int y1, int x2, int y2, uint8_t colour) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, fb.width() - 1);
  y2 = std::min(y2, fb.height() - 1);
  if (x2 < x1) return;
  // Row by row; a column one pixel wide (most columns of a long series) is
  // written without a call per row.
  const int width = fb.width(), n = x2 - x1 + 1;
  uint8_t* row = fb.pixels().data() + static_cast<ptrdiff_t>(y1) * width + x1;
  for (int y = y1; y <= y2; ++y, row += width) {
    if (n == 1)
      *row = colour;
    else
      std::memset(row, colour, static_cast<size_t>(n));
  }
}

// Handles horizontal and vertical lines only: when the rows differ, x2 is ignored. Dots sit at
// multiples of 3 of the screen coordinate, not of the line's start, so parallel grid lines keep
// their dots aligned: x from 10 to 16 sets 12 and 15.
void DrawLine(Framebuffer& fb, const LineItem& l) {
  if (l.y1 == l.y2) {
    for (int x = std::min(l.x1, l.x2); x <= std::max(l.x1, l.x2); ++x)
      if (!l.dotted || x % 3 == 0) fb.Set(x, l.y1, l.colour);
  } else {
    for (int y = std::min(l.y1, l.y2); y <= std::max(l.y1, l.y2); ++y)
      if (!l.dotted || y % 3 == 0) fb.Set(l.x1, y, l.colour);
  }
}

}  // namespace

void DrawChartLayout(Framebuffer& fb, const ChartLayout& L) {
  const PixelRect& w = L.chart_window;
  if (w.empty()) return;
  FillRect(fb, w.x1, w.y1, w.x2, w.y2, L.background);
  const ScreenMode& m = fb.mode();
  // Text cells the chart now covers hold nothing any more.
  for (int row = 0; row < m.text_rows; ++row)
    for (int col = 0; col < m.text_cols; ++col) {
      // One shared pixel is enough to empty a cell: with cells 8 wide, column 1 spans 8 to 15 and
      // is emptied by a window starting at x = 15.
      const int x = col * m.cell_width, y = row * m.cell_height;
      if (x + m.cell_width - 1 >= w.x1 && x <= w.x2 && y + m.cell_height - 1 >= w.y1 && y <= w.y2)
        fb.CellAt(col, row) = TextCell{};
    }
  if (L.border) {
    DrawLine(fb, {w.x1, w.y1, w.x2, w.y1, L.border_colour, false});
    DrawLine(fb, {w.x1, w.y2, w.x2, w.y2, L.border_colour, false});
    DrawLine(fb, {w.x1, w.y1, w.x1, w.y2, L.border_colour, false});
    DrawLine(fb, {w.x2, w.y1, w.x2, w.y2, L.border_colour, false});
  }
  for (const LineItem& l : L.lines)
    if (l.dotted) DrawLine(fb, l);
  // Between the two passes over the lines, so that columns hide the dotted lines while solid ones
  // stay on top of the columns.
  for (const ColumnItem& c : L.columns) FillRect(fb, c.x1, c.top, c.x2, c.bottom, L.column_colour);
  for (const LineItem& l : L.lines)
    if (!l.dotted) DrawLine(fb, l);
  const PcFont& font = FontForCellHeight(m.cell_height);
  for (const TextItem& t : L.texts) {
    fb.AddLabel({t.x, t.y, t.text, t.colour, t.upwards});
    const int n = static_cast<int>(t.text.size());
    for (int i = 0; i < n; ++i) {
      const uint8_t ch = static_cast<uint8_t>(t.text[i]);
      // Upward text starts at the bottom: of three characters the first is drawn at t.y + 16 and
      // the last at t.y.
      if (t.upwards)
        DrawGlyphUpwards(fb, font, t.x, t.y + (n - 1 - i) * 8, ch, t.colour);
      else
        DrawGlyph(fb, font, t.x + i * 8, t.y, ch, t.colour, -1);
    }
  }
}

}  // namespace tabview
