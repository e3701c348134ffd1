/*
 * Turns code page bytes into pixels and text cells. GraphicsTextOut holds a cursor in character
 * units: Write hands each byte to Put, which starts a new row first if the current one is full,
 * then draws through DrawGlyph, records the cell and advances. NextRow calls ScrollUp when the
 * cursor leaves the last row, and ScrollUp moves pixels and cells together so that the two stay in
 * step.
 */
#include "core/graphics_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tabview {

namespace {

// For each glyph row's bits, the 8 bytes of its pixels as a mask: 0xFF for
// a pixel of the glyph (bit 7 the leftmost), 0 for one of the background.
constexpr std::array<std::array<uint8_t, 8>, 256> kRowMasks = [] {
  // Filled at compile time. Row bits 0x81, for example, give FF 00 00 00 00 00 00 FF.
  std::array<std::array<uint8_t, 8>, 256> t{};
  for (int bits = 0; bits < 256; ++bits)
    for (int c = 0; c < 8; ++c) t[bits][c] = (bits & (0x80 >> c)) ? 0xFF : 0;
  return t;
}();

// A byte repeated in all 8 bytes of a word.
uint64_t Repeated(uint8_t byte) { return 0x0101010101010101ull * byte; }

}  // namespace

void DrawGlyph(Framebuffer& fb, const PcFont& font, int x, int y, uint8_t ch,
               uint8_t colour, int background) {
  // At least 8, because the fast path below always writes 8 bytes a row and the bounds test must
  // cover them.
  const int cell_w = fb.mode().cell_width > 8 ? fb.mode().cell_width : 8;
  const bool inside = x >= 0 && y >= 0 && x + cell_w <= fb.width() && y + font.height <= fb.height();
  if (inside) {  // straight into the rows, 8 pixels at a time
    const uint64_t fore = Repeated(colour);
    // A background of -1 becomes 0xFF here, but this word is read only when the background is not
    // negative.
    const uint64_t back = Repeated(static_cast<uint8_t>(background));
    for (int r = 0; r < font.height; ++r) {
      uint8_t* row = fb.pixels().data() + static_cast<size_t>(y + r) * fb.width() + x;
      uint64_t mask, pixels;
      // Mask and pixels are loaded and stored the same way, so the machine's byte order does not
      // matter.
      std::memcpy(&mask, kRowMasks[font.Row(ch, r)].data(), 8);
      if (background >= 0) {
        pixels = (fore & mask) | (back & ~mask);
        for (int c = 8; c < cell_w; ++c) row[c] = static_cast<uint8_t>(background);
      } else {
        std::memcpy(&pixels, row, 8);
        pixels = (fore & mask) | (pixels & ~mask);
      }
      std::memcpy(row, &pixels, 8);
    }
    return;
  }
  // A cell that crosses an edge goes pixel by pixel and leaves coordinates off the screen to Set.
  for (int r = 0; r < font.height; ++r) {
    const uint8_t bits = font.Row(ch, r);
    for (int c = 0; c < cell_w; ++c) {
      const bool on = c < 8 && (bits & (0x80 >> c));
      if (on)
        fb.Set(x + c, y + r, colour);
      else if (background >= 0)
        fb.Set(x + c, y + r, static_cast<uint8_t>(background));
    }
  }
}

void DrawGlyphUpwards(Framebuffer& fb, const PcFont& font, int x, int y,
                      uint8_t ch, uint8_t colour) {
  // Glyph row r becomes screen column x + r; glyph column c becomes screen
  // row y + 7 - c.
  for (int r = 0; r < font.height; ++r) {
    // The top left bit (r 0, c 0) lands at (x, y + 7), the bottom left of the turned cell.
    const uint8_t bits = font.Row(ch, r);
    for (int c = 0; c < 8; ++c)
      if (bits & (0x80 >> c)) fb.Set(x + r, y + 7 - c, colour);
  }
}

uint8_t DefaultTextColour(const ScreenMode& mode) {
  // Two colours give 1, four give 3, and 256 are held at 15.
  return static_cast<uint8_t>(std::min(mode.colours - 1, 15));
}

GraphicsTextOut::GraphicsTextOut(Framebuffer& fb)
    : fb_(fb),
      font_(FontForCellHeight(fb.mode().cell_height)),
      colour_(DefaultTextColour(fb.mode())) {}

void GraphicsTextOut::Write(std::string_view cp437) {
  for (char c : cp437) Put(static_cast<uint8_t>(c));
}

void GraphicsTextOut::EndLine() { NextRow(); }

void GraphicsTextOut::MoveTo(int col, int row) {
  const ScreenMode& m = fb_.mode();
  // The inner max keeps the upper bound from falling below 0, which clamp does not allow.
  col_ = std::clamp(col, 0, std::max(0, m.text_cols - 1));
  row_ = std::clamp(row, 0, std::max(0, m.text_rows - 1));
}

void GraphicsTextOut::Put(uint8_t ch) {
  const ScreenMode& m = fb_.mode();
  // Wrapping waits for the next character, so a row just filled does not scroll the screen by
  // itself.
  if (col_ >= m.text_cols) NextRow();
  DrawGlyph(fb_, font_, col_ * m.cell_width, row_ * m.cell_height, ch, colour_, 0);
  fb_.CellAt(col_, row_) = TextCell{ch, colour_};
  ++col_;
}

void GraphicsTextOut::NextRow() {
  col_ = 0;
  if (++row_ >= fb_.mode().text_rows) {
    ScrollUp();
    row_ = fb_.mode().text_rows - 1;
  }
}

void GraphicsTextOut::ScrollUp() {
  const ScreenMode& m = fb_.mode();
  auto& px = fb_.pixels();
  const size_t shift = static_cast<size_t>(m.cell_height) * m.width;
  const size_t text_bytes = static_cast<size_t>(m.text_rows) * m.cell_height * m.width;
  // Bounds the move by the pixels that exist. With 25 rows of 8 lines, 320 wide, the text takes
  // 64000 bytes and the shift is 2560.
  const size_t end = std::min(text_bytes, px.size());
  if (end > shift) {
    // Source and target overlap, which memcpy would not allow.
    std::memmove(px.data(), px.data() + shift, end - shift);
    std::fill(px.begin() + (end - shift), px.begin() + end, 0);
  }
  // Going from the top down reads each row before it is overwritten.
  for (int r = 0; r + 1 < m.text_rows; ++r)
    for (int c = 0; c < m.text_cols; ++c) fb_.CellAt(c, r) = fb_.CellAt(c, r + 1);
  for (int c = 0; c < m.text_cols; ++c) fb_.CellAt(c, m.text_rows - 1) = TextCell{};
}

}  // namespace tabview

