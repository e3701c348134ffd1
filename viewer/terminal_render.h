// Draws a finished screen as terminal output: a sixel or kitty picture
// (encoded exactly in pixel_pictures.h), or coloured symbols with the text
// layer and the labels as real characters (libchafa picks the symbols in
// true colour and 256 colours; 16 colours have their own half-block
// renderer).  Pure apart from the memory it allocates: the bytes are
// returned, the caller writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framebuffer.h"
#include "terminal_kind.h"

typedef struct ChafaTermInfo ChafaTermInfo;

namespace tabview {

// The terminal's size in cells and, when it tells, in pixels (0 if not).
struct TerminalSize {
  int cols = 80, rows = 24;
  int pixel_width = 0, pixel_height = 0;
  bool operator==(const TerminalSize&) const = default;
};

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

// Index 0..15 of the 16 ANSI colours (0-7 normal, 8-15 bright) nearest to
// `c`, with the PC colours mapped one to one (PC blue is ANSI blue).
int NearestAnsiColour(Rgb c);

class TerminalRenderer {
 public:
  // `envp`: the environment libchafa looks at for the terminal's control
  // sequences; what it lacks comes from libchafa's fallback set.
  explicit TerminalRenderer(char** envp);
  ~TerminalRenderer();
  TerminalRenderer(const TerminalRenderer&) = delete;
  TerminalRenderer& operator=(const TerminalRenderer&) = delete;

  // The bytes that clear the terminal and draw `screen` on it.
  std::string Render(const Framebuffer& screen, TerminalKind kind, const TerminalSize& size);

 private:
  std::string RenderPixels(const Framebuffer& screen, TerminalKind kind, const TerminalSize& size,
                           const CellArea& area);
  std::string RenderChafaSymbols(const Framebuffer& screen, TerminalKind kind,
                                 const CellArea& area);

  ChafaTermInfo* term_info_;
};

// Own renderer for 16-colour terminals: upper and lower half blocks in the
// 16 ANSI colours, the text layer as characters.  Bytes to draw `screen`
// into `area` (cursor moves included).
std::string RenderHalfBlocks16(const Framebuffer& screen, const CellArea& area);

}  // namespace tabview
