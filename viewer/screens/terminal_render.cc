/*
 * Builds, as one string, the bytes that clear the terminal and draw a screen in the cells
 * PlacePicture assigns to it. Render sends the two picture kinds to the pixel encoders, true
 * colour and 256 colours through a libchafa canvas, and 16 colours to the half-block renderer. The
 * control sequences gathered at construction serve the libchafa path, while the PNG encoder is
 * kept from one kitty picture to the next.
 */
#include "screens/terminal_render.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "display/pixel_pictures.h"
#include "display/symbol_layout.h"
#include "display/terminal_picture.h"

namespace tabview {
namespace {

// Gives 0xRRGGBB, the form libchafa takes colours in: {255, 128, 0} becomes 0xFF8000.
uint32_t Packed(Rgb c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

}  // namespace

TerminalRenderer::TerminalRenderer(char** envp) {
  ChafaTermDb* db = chafa_term_db_get_default();
  term_info_ = chafa_term_db_detect(db, envp);
  // A forced kind needs sequences the detection may not have found.
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
  // Only gaps are filled, so detected sequences win; they are copied, so the fallback can be
  // released at once.
  chafa_term_info_supplement(term_info_, fallback);
  chafa_term_info_unref(fallback);
}

TerminalRenderer::~TerminalRenderer() { chafa_term_info_unref(term_info_); }

std::string TerminalRenderer::Render(const Framebuffer& screen, TerminalKind kind,
                                     const TerminalSize& size) {
  CellArea area = PlacePicture(screen.mode(), size, kind);
  // Colours are reset first because many terminals clear to the current background colour.
  std::string out = "\x1b[0m\x1b[2J";
  switch (kind) {
    case TerminalKind::kSixel:
    case TerminalKind::kKitty:
      out += RenderPixels(screen, kind, size, area);
      break;
    case TerminalKind::kTrueColor:
    case TerminalKind::k256:
      out += RenderChafaSymbols(screen, kind, area);
      break;
    case TerminalKind::k16:
      out += RenderHalfBlocks16(screen, area);
      break;
  }
  out += "\x1b[0m";
  return out;
}

std::string TerminalRenderer::RenderPixels(const Framebuffer& screen, TerminalKind kind,
                                           const TerminalSize& size, const CellArea& area) {
  int cw, ch;
  CellPixels(size, cw, ch);
  // The picture covers whole cells: 80x30 cells of 8x16 pixels give 640x480.
  const int w = area.cols * cw, h = area.rows * ch;
  std::string out;
  // A kitty picture stays until deleted, also across a clear of the screen.
  if (kind == TerminalKind::kKitty) out += "\x1b_Ga=d,d=a,q=2\x1b\\";
  AppendCursorTo(area.row, area.col, out);
  // Kitty is also told how many cells to fill, since its PNG may hold fewer pixels than w by h on
  // a very large terminal.
  out += kind == TerminalKind::kSixel ? EncodeSixel(screen, w, h)
                                      : EncodeKitty(screen, w, h, area.cols, area.rows, &png_);
  return out;
}

std::string TerminalRenderer::RenderChafaSymbols(const Framebuffer& screen, TerminalKind kind,
                                                 const CellArea& area) {
  SymbolLayout layout = LayOutSymbols(screen, area.cols, area.rows);
  const ScreenMode& m = screen.mode();
  std::vector<uint8_t> rgba(layout.pixels.size() * 4);
  for (size_t i = 0; i < layout.pixels.size(); ++i) {
    Rgb c = screen.palette()[layout.pixels[i]];
    rgba[i * 4] = c.r;
    rgba[i * 4 + 1] = c.g;
    rgba[i * 4 + 2] = c.b;
    rgba[i * 4 + 3] = 0xFF;
  }
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(
      CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER | CHAFA_SYMBOL_TAG_SPACE |
      CHAFA_SYMBOL_TAG_SOLID));
  // A glyph two columns wide would push the rest of its row out of place.
  chafa_symbol_map_remove_by_tags(symbols, CHAFA_SYMBOL_TAG_WIDE);
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
  // The 240-colour mode leaves out the first 16 palette entries, which users often redefine.
  chafa_canvas_config_set_canvas_mode(config, kind == TerminalKind::kTrueColor
                                                  ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                  : CHAFA_CANVAS_MODE_INDEXED_240);
  chafa_canvas_config_set_geometry(config, area.cols, area.rows);
  chafa_canvas_config_set_symbol_map(config, symbols);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_work_factor(config, 0.3f);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), m.width,
                               m.height, m.width * 4);
  // Text goes in after the pixels, which would otherwise overwrite its cells; positions count from
  // the area's corner, not the terminal's.
  for (const PlacedChar& t : layout.text) {
    chafa_canvas_set_char_at(canvas, t.col, t.row, g_utf8_get_char(t.glyph.data()));
    chafa_canvas_set_colors_at(canvas, t.col, t.row, Packed(screen.palette()[t.fg]),
                               Packed(screen.palette()[t.bg]));
  }
  GString* printed = chafa_canvas_print(canvas, term_info_);
  std::string out;
  // One printed line per row; each is put at its place.
  std::string_view all(printed->str, printed->len);
  int row = 0;
  while (!all.empty() && row < area.rows) {
    size_t nl = all.find('\n');
    // The line feeds are dropped, as they would not lead back to the area's left edge: mode 12 on
    // a 200x60 terminal starts at column 20, so each row needs its own cursor move.
    AppendCursorTo(area.row + row, area.col, out);
    out.append(all.substr(0, nl));
    if (nl == std::string_view::npos) break;
    all.remove_prefix(nl + 1);
    ++row;
  }
  // Frees the characters too, so the view into them must not be used from here on; out holds
  // copies.
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  chafa_symbol_map_unref(symbols);
  return out;
}

}  // namespace tabview
