// The text layer of a graphics screen: prints code page 437 bytes into the
// character rows and columns of the screen's mode, in the PC font of the
// mode's cell size, and records them in the framebuffer's text cells.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/framebuffer.h"
#include "core/pc_font.h"
#include "core/text_out.h"

namespace tabview {

// Draws one glyph with its cell's top left corner at (x, y): set bits in
// `colour`, clear bits in `background` unless `background` is negative
// (transparent).  A cell wider than 8 pixels gets blank columns on the right.
void DrawGlyph(Framebuffer& fb, const PcFont& font, int x, int y, uint8_t ch,
               uint8_t colour, int background);

// The same glyph turned a quarter to the left (reading upwards), its cell
// `font.height` wide and 8 high, top left corner at (x, y).
void DrawGlyphUpwards(Framebuffer& fb, const PcFont& font, int x, int y,
                      uint8_t ch, uint8_t colour);

// Text printed like the PC BIOS prints on a graphics screen.  A character
// that would stand beyond the last column goes to the start of the next row
// first, so a line exactly as wide as the screen takes one row; below the
// last row the screen scrolls up by one row.
class GraphicsTextOut : public TextOut {
 public:
  explicit GraphicsTextOut(Framebuffer& fb);

  void Write(std::string_view cp437) override;
  void EndLine() override;

  // Back to the top left corner (after the screen was cleared).
  void Home() { col_ = 0; row_ = 0; }
  // To text column `col` of row `row` (both kept on the screen).
  void MoveTo(int col, int row);
  int col() const { return col_; }
  int row() const { return row_; }
  void set_colour(uint8_t colour) { colour_ = colour; }

 private:
  void Put(uint8_t ch);
  void NextRow();
  void ScrollUp();

  Framebuffer& fb_;
  const PcFont& font_;
  int col_ = 0, row_ = 0;  // col_ may equal the column count: wrap pending
  uint8_t colour_;
};

// The colour the text layer prints in: white (15) on 16 and 256 colours,
// else the highest colour number.
uint8_t DefaultTextColour(const ScreenMode& mode);

}  // namespace tabview
