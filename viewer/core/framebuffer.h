// An emulated PC graphics screen: indexed-colour pixels and a palette, plus
// the character cells of its text layer.  Everything draws into it; the
// displays (window, terminal, PNG) only copy it out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/screen_mode.h"

namespace tabview {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// What the text layer holds at one character cell; ch 0 = nothing printed.
struct TextCell {
  uint8_t ch = 0;  // code page 437
  uint8_t fg = 0;  // colour index
  bool operator==(const TextCell&) const = default;
};

// Text drawn at a pixel position rather than in a character cell (chart
// titles and axis labels): glyphs 8 pixels wide and a cell high, side by
// side from (x, y), or, `upwards`, turned a quarter left and stacked upwards
// with the first character at the bottom.  Displays that draw with
// characters show it as text.
struct PixelLabel {
  int x = 0, y = 0;  // top left corner of the first glyph (of the whole run, upwards)
  std::string cp437;
  uint8_t colour = 0;
  bool upwards = false;
};

class Framebuffer {
 public:
  explicit Framebuffer(const ScreenMode& mode);

  const ScreenMode& mode() const { return mode_; }
  int width() const { return mode_.width; }
  int height() const { return mode_.height; }

  uint8_t At(int x, int y) const { return pixels_[y * mode_.width + x]; }
  // Pixels outside the screen are ignored.
  void Set(int x, int y, uint8_t colour) {
    if (x >= 0 && y >= 0 && x < mode_.width && y < mode_.height)
      pixels_[y * mode_.width + x] = colour;
  }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& pixels() { return pixels_; }

  const std::array<Rgb, 256>& palette() const { return palette_; }
  std::array<Rgb, 256>& palette() { return palette_; }

  TextCell& CellAt(int col, int row) { return cells_[row * mode_.text_cols + col]; }
  const TextCell& CellAt(int col, int row) const { return cells_[row * mode_.text_cols + col]; }
  const std::vector<TextCell>& cells() const { return cells_; }

  // Records a label whose glyphs were drawn into the pixels.
  void AddLabel(PixelLabel label) { labels_.push_back(std::move(label)); }
  const std::vector<PixelLabel>& labels() const { return labels_; }

  // All pixels to colour 0, all text cells empty, no labels.
  void Clear();

 private:
  ScreenMode mode_;
  std::vector<uint8_t> pixels_;
  std::array<Rgb, 256> palette_{};
  std::vector<TextCell> cells_;
  std::vector<PixelLabel> labels_;
};

}  // namespace tabview
