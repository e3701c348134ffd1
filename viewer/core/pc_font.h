// The PC's code page 437 bitmap fonts, 8 pixels wide, built into the program
// (the tables are generated from the vgabios ROM image at build time).
#pragma once

#include <cstdint>

namespace tabview {

struct PcFont {
  int height;             // rows per glyph; every glyph is 8 pixels wide
  const uint8_t* glyphs;  // 256 glyphs of `height` bytes, bit 7 = left pixel

  // Row `row` of the glyph of `ch`.
  uint8_t Row(uint8_t ch, int row) const { return glyphs[ch * height + row]; }
};

extern const PcFont kFont8x8;
extern const PcFont kFont8x14;
extern const PcFont kFont8x16;

// The font for a character cell of that height: 8x8 for 8, 8x14 for 14,
// 8x16 for 16 and any other height.
const PcFont& FontForCellHeight(int cell_height);

}  // namespace tabview
