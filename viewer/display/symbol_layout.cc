#include "display/symbol_layout.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/cp437.h"

namespace tabview {
namespace {

bool Printed(uint8_t ch) { return ch != 0 && ch != ' ' && ch != 0xFF; }

// The most common colour other than `other` among the pixels x1 <= x < x2,
// y1 <= y < y2 of `pixels` (rows `width` long); 0 when there is none.
uint8_t MostCommonBesides(const std::vector<uint8_t>& pixels, int width, int x1, int y1, int x2,
                          int y2, uint8_t other) {
  std::array<int, 256> count{};
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) ++count[pixels[static_cast<size_t>(y) * width + x]];
  count[other] = 0;
  int best = 0;
  for (int c = 1; c < 256; ++c)
    if (count[c] > count[best]) best = c;
  return static_cast<uint8_t>(best);
}

// The most common colour of the cell's pixels other than `fg`; 0 if none.
uint8_t CellBackground(const Framebuffer& s, int col, int row, uint8_t fg) {
  const ScreenMode& m = s.mode();
  return MostCommonBesides(s.pixels(), s.width(), col * m.cell_width, row * m.cell_height,
                           std::min((col + 1) * m.cell_width, s.width()),
                           std::min((row + 1) * m.cell_height, s.height()), fg);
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

// The grid cell (row * cols + col) of each printed character of `l`,
// SIZE_MAX for blanks, in `cells`; false when one of them lies outside the
// grid, in a `taken` cell or in the cell of another of its characters.
bool FreeLabelCells(const PixelLabel& l, const ScreenMode& m, int cols, int rows,
                    const std::vector<bool>& taken, std::vector<size_t>* cells) {
  const int n = static_cast<int>(l.cp437.size());
  cells->assign(n, SIZE_MAX);
  for (int i = 0; i < n; ++i) {
    if (!Printed(static_cast<uint8_t>(l.cp437[i]))) continue;
    int col, row;
    if (!LabelCell(l, i, m, cols, rows, &col, &row)) return false;
    const size_t cell = static_cast<size_t>(row) * cols + col;
    if (taken[cell]) return false;
    for (int j = 0; j < i; ++j)
      if ((*cells)[j] == cell) return false;
    (*cells)[i] = cell;
  }
  return true;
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
      std::vector<size_t> cells;
      if (!FreeLabelCells(l, m, cols, rows, taken, &cells)) continue;
      const int x1 = std::max(0, l.x), y1 = std::max(0, l.y);
      const int x2 = std::min(W, l.x + (l.upwards ? gh : 8 * n));
      const int y2 = std::min(H, l.y + (l.upwards ? 8 * n : gh));
      const uint8_t bg = MostCommonBesides(out.pixels, W, x1, y1, x2, y2, l.colour);
      for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
          uint8_t& p = out.pixels[static_cast<size_t>(y) * W + x];
          if (p == l.colour) p = bg;
        }
      const bool narrow = cols < m.text_cols || rows < m.text_rows;
      for (int i = 0; i < n; ++i) {
        if (cells[i] == SIZE_MAX) {
          // On a narrower grid a blank between words is a blank cell too,
          // where it is free, so no symbol runs into the words.
          int col, row;
          if (narrow && i > 0 && i + 1 < n && LabelCell(l, i, m, cols, rows, &col, &row) &&
              !taken[static_cast<size_t>(row) * cols + col]) {
            taken[static_cast<size_t>(row) * cols + col] = true;
            out.text.push_back({col, row, base::Cp437Glyph(' '), l.colour, bg});
          }
          continue;
        }
        taken[cells[i]] = true;
        const int col = static_cast<int>(cells[i] % cols), row = static_cast<int>(cells[i] / cols);
        out.text.push_back({col, row, base::Cp437Glyph(static_cast<uint8_t>(l.cp437[i])), l.colour, bg});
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
      // On a narrower grid a word or figure that does not fit whole ends
      // the row, so none is shown cut.
      if (cols < m.text_cols && gap > 0) {
        int length = 0;
        while (c + length < m.text_cols && Printed(screen.CellAt(c + length, r).ch)) ++length;
        if (col + length > cols) {  // blanks to the edge after the last word
          const uint8_t bg = out.pixels[(r * m.cell_height) * m.width + c * m.cell_width];
          for (int blank = next; blank < cols; ++blank)
            out.text.push_back({blank, grid_row[r], base::Cp437Glyph(' '), cell.fg, bg});
          break;
        }
      }
      gap = 0;
      if (col >= cols) break;
      // The background the pixels of this cell had, now in out.pixels.
      int px = c * m.cell_width, py = r * m.cell_height;
      uint8_t bg = out.pixels[py * m.width + px];
      // On a narrower grid the cells between the row's phrases are blanks
      // too: the picture there is not what lies beside the text, and its
      // symbols would run into the words and figures.
      if (cols < m.text_cols && next > 0)
        for (int blank = next; blank < col; ++blank)
          out.text.push_back({blank, grid_row[r], base::Cp437Glyph(' '), cell.fg, bg});
      out.text.push_back({col, grid_row[r], base::Cp437Glyph(cell.ch), cell.fg, bg});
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
