#include "symbol_layout.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "cp437.h"

namespace tabview {
namespace {

bool Printed(uint8_t ch) { return ch != 0 && ch != ' ' && ch != 0xFF; }

// The most common colour of the cell's pixels other than `fg`; 0 if none.
uint8_t CellBackground(const Framebuffer& s, int col, int row, uint8_t fg) {
  const ScreenMode& m = s.mode();
  std::array<int, 256> count{};
  for (int y = row * m.cell_height; y < (row + 1) * m.cell_height && y < s.height(); ++y)
    for (int x = col * m.cell_width; x < (col + 1) * m.cell_width && x < s.width(); ++x)
      ++count[s.At(x, y)];
  count[fg] = 0;
  int best = 0;
  for (int c = 1; c < 256; ++c)
    if (count[c] > count[best]) best = c;
  return static_cast<uint8_t>(best);
}

// The grid cell of character i of a label, or false when it lies outside.
bool LabelCell(const PixelLabel& l, int i, const ScreenMode& m, int cols, int rows,
               int* col, int* row) {
  const int n = static_cast<int>(l.cp437.size());
  const int gh = m.cell_height;
  if (l.upwards) {
    *col = (l.x + gh / 2) * cols / m.width;
    const int bottom = (l.y + 4 * n) * rows / m.height + (n - 1) / 2;  // centred on the label
    *row = bottom - i;
  } else {
    *row = (l.y + gh / 2) * rows / m.height;
    *col = l.x * cols / m.width + i;
  }
  return *col >= 0 && *col < cols && *row >= 0 && *row < rows;
}

// Chart titles and axis labels: a label whose characters all find free grid
// cells at its place is shown there as characters, its glyph pixels turned
// into the background around them.  A label that does not fit whole (an
// upright title longer than its chart is high on a small grid) stays in
// the picture as it is: never half a label, never two mixed.  Labels that
// read across go first, so tick figures keep their cells.
void PlaceLabels(const Framebuffer& screen, int cols, int rows, SymbolLayout& out) {
  const ScreenMode& m = screen.mode();
  const int W = m.width, H = m.height, gh = m.cell_height;
  std::vector<bool> taken(static_cast<size_t>(cols) * rows, false);
  for (const PlacedChar& t : out.text) taken[static_cast<size_t>(t.row) * cols + t.col] = true;
  for (const bool upwards : {false, true}) {
    for (const PixelLabel& l : screen.labels()) {
      if (l.upwards != upwards) continue;
      const int n = static_cast<int>(l.cp437.size());
      if (n == 0) continue;
      std::vector<size_t> cells(n, SIZE_MAX);
      bool fits = true;
      for (int i = 0; i < n && fits; ++i) {
        if (!Printed(static_cast<uint8_t>(l.cp437[i]))) continue;
        int col, row;
        fits = LabelCell(l, i, m, cols, rows, &col, &row);
        if (!fits) break;
        cells[i] = static_cast<size_t>(row) * cols + col;
        fits = !taken[cells[i]];
        for (int j = 0; j < i && fits; ++j) fits = cells[j] != cells[i];
      }
      if (!fits) continue;
      const int x1 = std::max(0, l.x), y1 = std::max(0, l.y);
      const int x2 = std::min(W, l.x + (l.upwards ? gh : 8 * n));
      const int y2 = std::min(H, l.y + (l.upwards ? 8 * n : gh));
      std::array<int, 256> count{};
      for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) ++count[out.pixels[static_cast<size_t>(y) * W + x]];
      count[l.colour] = 0;
      int bg = 0;
      for (int c = 1; c < 256; ++c)
        if (count[c] > count[bg]) bg = c;
      for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
          uint8_t& p = out.pixels[static_cast<size_t>(y) * W + x];
          if (p == l.colour) p = static_cast<uint8_t>(bg);
        }
      for (int i = 0; i < n; ++i) {
        if (cells[i] == SIZE_MAX) continue;
        taken[cells[i]] = true;
        const int col = static_cast<int>(cells[i] % cols), row = static_cast<int>(cells[i] / cols);
        out.text.push_back({col, row, Cp437Glyph(static_cast<uint8_t>(l.cp437[i])), l.colour,
                            static_cast<uint8_t>(bg)});
      }
    }
  }
}

}  // namespace

std::vector<int> PlaceTextRows(const std::vector<bool>& row_has_text, int grid_rows) {
  const int n = static_cast<int>(row_has_text.size());
  std::vector<int> place(n, -1);
  std::vector<int> used;  // text rows in order
  for (int r = 0; r < n; ++r)
    if (row_has_text[r]) used.push_back(r);
  std::vector<int> p(used.size());
  for (size_t i = 0; i < used.size(); ++i) {
    p[i] = used[i] * grid_rows / n;
    if (i > 0) p[i] = std::max(p[i], p[i - 1] + 1);
  }
  for (size_t i = used.size(); i-- > 0;) {
    int limit = i + 1 < used.size() ? p[i + 1] - 1 : grid_rows - 1;
    p[i] = std::max(0, std::min(p[i], limit));
  }
  for (size_t i = 0; i < used.size(); ++i) place[used[i]] = p[i];
  return place;
}

SymbolLayout LayOutSymbols(const Framebuffer& screen, int cols, int rows) {
  const ScreenMode& m = screen.mode();
  SymbolLayout out;
  out.pixels = screen.pixels();

  std::vector<bool> has_text(m.text_rows, false);
  for (int r = 0; r < m.text_rows; ++r)
    for (int c = 0; c < m.text_cols; ++c) {
      const TextCell& cell = screen.CellAt(c, r);
      if (cell.ch == 0) continue;
      if (Printed(cell.ch)) has_text[r] = true;
      uint8_t bg = CellBackground(screen, c, r, cell.fg);
      for (int y = r * m.cell_height; y < (r + 1) * m.cell_height && y < m.height; ++y)
        for (int x = c * m.cell_width; x < (c + 1) * m.cell_width && x < m.width; ++x)
          out.pixels[y * m.width + x] = bg;
    }
  std::vector<int> grid_row = PlaceTextRows(has_text, rows);

  for (int r = 0; r < m.text_rows; ++r) {
    if (!has_text[r]) continue;
    int next = 0;    // first grid column still free in this row
    int gap = 2;     // cells without a printed character before this one
    int first = -1;  // the row's first printed column
    for (int c = 0; c < m.text_cols; ++c) {
      const TextCell& cell = screen.CellAt(c, r);
      if (!Printed(cell.ch)) {
        ++gap;
        continue;
      }
      if (first < 0) first = c;
      int col = next;
      if (cols >= m.text_cols) {
        // Room for the whole row: it keeps its spacing, blank for blank.
        col = first * cols / m.text_cols + (c - first);
      } else if (gap >= 2) {
        col = std::max(c * cols / m.text_cols, next > 0 ? next + 1 : 0);
      } else if (gap == 1) {
        col = next + 1;
      }
      gap = 0;
      if (col >= cols) break;
      // The background the pixels of this cell had, now in out.pixels.
      int px = c * m.cell_width, py = r * m.cell_height;
      uint8_t bg = out.pixels[py * m.width + px];
      out.text.push_back({col, grid_row[r], Cp437Glyph(cell.ch), cell.fg, bg});
      next = col + 1;
    }
  }
  PlaceLabels(screen, cols, rows, out);
  std::sort(out.text.begin(), out.text.end(), [](const PlacedChar& a, const PlacedChar& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  return out;
}

}  // namespace tabview
