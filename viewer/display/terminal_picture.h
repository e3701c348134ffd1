// What terminal output needs that no library draws: where a picture goes
// on the terminal, cursor moves, and the 16-colour renderer (half blocks in
// the 16 ANSI colours, the text layer as characters).
#pragma once

#include <cstdint>
#include <string>

#include "core/framebuffer.h"
#include "core/terminal_io.h"
#include "display/terminal_kind.h"

namespace tabview {

// A block of cells: 0-based top-left corner and size.
struct CellArea {
  int col = 0, row = 0, cols = 0, rows = 0;
  bool operator==(const CellArea&) const = default;
};

// Where the picture of `mode` goes on a terminal of `size`: the largest
// area of a monitor's 4:3 shape, centred.  Symbols get at least the mode's
// text grid (or the whole terminal, if smaller) so every text row and word
// keeps a place; pixel pictures leave the last row free so the terminal
// never scrolls.
CellArea PlacePicture(const ScreenMode& mode, const TerminalSize& size, TerminalKind kind);

// The size of one cell in pixels: as the terminal tells (`size`), else
// 10x20.
void CellPixels(const TerminalSize& size, int& cw, int& ch);

// Appends the sequence that moves the cursor to 0-based `row`, `col`.
void AppendCursorTo(int row, int col, std::string& out);

// Index 0..15 of the 16 ANSI colours (0-7 normal, 8-15 bright) nearest to
// `c`, with the PC colours mapped one to one (PC blue is ANSI blue).
int NearestAnsiColour(Rgb c);

// Own renderer for 16-colour terminals: upper and lower half blocks in the
// 16 ANSI colours, the text layer as characters.  Bytes to draw `screen`
// into `area` (cursor moves included).
std::string RenderHalfBlocks16(const Framebuffer& screen, const CellArea& area);

}  // namespace tabview
