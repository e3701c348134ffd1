// How the text layer of a screen lands on a grid of terminal cells when the
// screen is drawn with symbols.  A grid at least as wide as the screen's
// text keeps each printed row as it stands, blank for blank.  On a narrower
// grid each phrase (printed characters with at most single blanks between
// them) starts at the cell where its first character lies in the picture
// and its letters follow side by side, so text stays readable at any grid
// size, with blank cells between the phrases of a row so that no symbol
// runs into them, and a word or figure that does not fit whole at the right
// edge ends the row; rows that hold text get rows of their own as long as the
// grid has enough.  The glyph pixels under printed cells are replaced by the cell's
// background, so symbols never draw letters a second time.
// Labels drawn at pixel positions (the screen's labels()) are shown the same
// way in the cells still free (on a narrower grid with their inner blanks
// as blank cells); an upwards label stacks its characters upwards in one
// grid column.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/framebuffer.h"

namespace tabview {

struct PlacedChar {
  int col, row;    // grid cell
  std::string_view glyph;  // UTF-8 the terminal shows (never a control character)
  uint8_t fg, bg;  // colour indexes of the screen
  bool operator==(const PlacedChar&) const = default;
};

struct SymbolLayout {
  std::vector<uint8_t> pixels;   // the screen's pixels, printed cells blanked
  std::vector<PlacedChar> text;  // in row order, left to right
};

// Layout of `screen` on a grid of `cols` x `rows` cells (both at least 1).
SymbolLayout LayOutSymbols(const Framebuffer& screen, int cols, int rows);

// The grid row of each text row that holds text (-1 for empty rows): the
// row where it lies in the picture, moved down or up just enough that no
// two text rows share a grid row when the grid has room.
std::vector<int> PlaceTextRows(const std::vector<bool>& row_has_text, int grid_rows);

}  // namespace tabview
