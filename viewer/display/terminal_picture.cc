/*
 * Works out which block of terminal cells a picture fills and draws it there in 16 colours.
 * PlacePicture fits a 4:3 block using the cell size from CellPixels, and RenderHalfBlocks16 draws
 * into such a block. The renderer lets LayOutSymbols place the text first, maps the palette to
 * ANSI colours, then writes each row as a cursor move followed by one glyph per cell. A cell
 * without text shows two halves of the picture, each reduced to one colour by HalfColour.
 */
#include "display/terminal_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "display/symbol_layout.h"

namespace tabview {
namespace {

// Assumed when the terminal does not tell its size in pixels.
constexpr int kDefaultCellWidth = 10, kDefaultCellHeight = 20;

// The PC colours in ANSI order: ANSI index -> the PC colour it shows.
constexpr std::array<Rgb, 16> kAnsiAsPc = {{
    {0x00, 0x00, 0x00}, {0xAA, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA}, {0xAA, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};

}  // namespace

void CellPixels(const TerminalSize& size, int& cw, int& ch) {
  cw = kDefaultCellWidth;
  ch = kDefaultCellHeight;
  if (size.pixel_width > 0 && size.pixel_height > 0 && size.cols > 0 && size.rows > 0) {
    // A terminal reporting fewer pixels than columns would give 0 here, and PlacePicture divides
    // by these sizes.
    cw = std::max(1, size.pixel_width / size.cols);
    ch = std::max(1, size.pixel_height / size.rows);
  }
}

// Terminal positions count from 1, so row 0, col 0 becomes ESC[1;1H.
void AppendCursorTo(int row, int col, std::string& out) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

CellArea PlacePicture(const ScreenMode& mode, const TerminalSize& size, TerminalKind kind) {
  bool pixels = kind == TerminalKind::kSixel || kind == TerminalKind::kKitty;
  int cw, ch;
  CellPixels(size, cw, ch);
  if (!pixels && (size.pixel_width <= 0 || size.pixel_height <= 0)) { cw = 1; ch = 2; }
  int avail_cols = std::max(1, size.cols);
  int avail_rows = std::max(1, pixels ? size.rows - 1 : size.rows);
  // Largest 4:3 block: cols*cw : rows*ch = 4 : 3.
  int cols = avail_cols;
  // With 80x24 cells of 10x20 pixels, symbols would need 30 rows at full width, too many, so 24
  // rows and 64 columns are taken instead.
  int rows = static_cast<int>(std::lround(3.0 * cols * cw / (4.0 * ch)));
  if (rows > avail_rows) {
    rows = avail_rows;
    cols = static_cast<int>(std::lround(4.0 * rows * ch / (3.0 * cw)));
  }
  if (!pixels) {
    // Room for text goes before the 4:3 shape: the 64 columns above grow to 80 for an 80-column
    // mode.
    cols = std::max(cols, std::min(avail_cols, mode.text_cols));
    rows = std::max(rows, std::min(avail_rows, mode.text_rows));
  }
  cols = std::clamp(cols, 1, avail_cols);
  // Rounding can give 0 on a tiny terminal: one column of 10x20 cells comes to 0.375 rows.
  rows = std::clamp(rows, 1, avail_rows);
  return {(avail_cols - cols) / 2, (avail_rows - rows) / 2, cols, rows};
}

int NearestAnsiColour(Rgb c) {
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = c.r - kAnsiAsPc[i].r, dg = c.g - kAnsiAsPc[i].g, db = c.b - kAnsiAsPc[i].b;
    long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) { best = i; best_d = d; }
  }
  return best;
}

namespace {

// The colour one half cell shows: the most common colour other than the
// background when it covers at least an eighth of the half, else the
// background; so one-pixel axis lines survive.
int HalfColour(const Framebuffer& s, const std::vector<uint8_t>& px, int x1, int x2, int y1,
               int y2, const std::array<int, 256>& ansi) {
  std::array<int, 16> count{};
  int area = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) {
      ++count[ansi[px[static_cast<size_t>(y) * s.width() + x]]];
      ++area;
    }
  int bg = ansi[0];
  int best = -1;
  for (int c = 0; c < 16; ++c)
    if (c != bg && count[c] > 0 && (best < 0 || count[c] > count[best])) best = c;
  // In an 8x8 half, 8 of 64 pixels are just enough, so a one-pixel line across it shows.
  if (best >= 0 && count[best] * 8 >= area) return best;
  return bg;
}

void AppendSgr(int fg, int bg, std::string& out) {
  out += "\x1b[";
  out += std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8);
  out += ';';
  out += std::to_string(bg < 8 ? 40 + bg : 100 + bg - 8);
  out += 'm';
}

}  // namespace

std::string RenderHalfBlocks16(const Framebuffer& screen, const CellArea& area) {
  SymbolLayout layout = LayOutSymbols(screen, area.cols, area.rows);
  std::array<int, 256> ansi{};
  for (int i = 0; i < 256; ++i) ansi[i] = NearestAnsiColour(screen.palette()[i]);
  const int W = screen.width(), H = screen.height();
  // Points into layout.text, which must not change while the rows are drawn.
  std::vector<const PlacedChar*> text_at(static_cast<size_t>(area.cols) * area.rows, nullptr);
  for (const PlacedChar& t : layout.text)
    if (t.col >= 0 && t.col < area.cols && t.row >= 0 && t.row < area.rows)
      text_at[static_cast<size_t>(t.row) * area.cols + t.col] = &t;

  std::string out;
  out.reserve(static_cast<size_t>(area.cols) * area.rows * 2);
  for (int r = 0; r < area.rows; ++r) {
    AppendCursorTo(area.row + r, area.col, out);
    // -1 matches no colour, so each row sets its colours anew at its first cell.
    int cur_fg = -1, cur_bg = -1;
    for (int c = 0; c < area.cols; ++c) {
      int fg, bg;
      std::string_view glyph;
      if (const PlacedChar* t = text_at[static_cast<size_t>(r) * area.cols + c]) {
        fg = ansi[t->fg];
        bg = ansi[t->bg];
        glyph = t->glyph;
      } else {
        // A grid wider than the picture would give empty ranges; max keeps one pixel column.
        int x1 = c * W / area.cols, x2 = std::max(x1 + 1, (c + 1) * W / area.cols);
        int ym = (2 * r + 1) * H / (2 * area.rows);
        int y1 = r * H / area.rows, y2 = std::max(ym + 1, (r + 1) * H / area.rows);
        ym = std::max(ym, y1 + 1);
        int upper = HalfColour(screen, layout.pixels, x1, x2, y1, ym, ansi);
        int lower = HalfColour(screen, layout.pixels, x1, x2, ym, y2, ansi);
        if (upper == lower) {
          glyph = " ";
          fg = cur_fg < 0 ? 7 : cur_fg;
          bg = upper;
        } else if (upper >= 8 || lower < 8) {  // keep a bright colour in front
          glyph = "\u2580";  // upper half block
          fg = upper;
          bg = lower;
        } else {
          // Upper 1 and lower 12 land here: 12 goes in front as code 94, 1 behind as 41.
          glyph = "\u2584";  // lower half block
          fg = lower;
          bg = upper;
        }
      }
      if (fg != cur_fg || bg != cur_bg) {
        AppendSgr(fg, bg, out);
        cur_fg = fg;
        cur_bg = bg;
      }
      out.append(glyph);
    }
  }
  return out;
}

}  // namespace tabview
