// Draws a finished screen as terminal output: a sixel or kitty picture
// (encoded exactly in display/pixel_pictures.h), or coloured symbols with
// the text layer and the labels as real characters (libchafa picks the
// symbols in true colour and 256 colours; 16 colours have their own
// half-block renderer, display/terminal_picture.h).  Pure apart from the
// memory it allocates: the bytes are returned, the caller writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/framebuffer.h"
#include "core/terminal_io.h"
#include "display/png_image.h"
#include "display/terminal_kind.h"
#include "display/terminal_picture.h"

typedef struct ChafaTermInfo ChafaTermInfo;

namespace tabview {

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
  PngEncoder png_;  // kitty pictures, one after another
};

}  // namespace tabview
