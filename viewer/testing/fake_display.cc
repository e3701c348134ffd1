/*
 * Builds mode sets and reads a screen's text row back as a string.
 */
#include "testing/fake_display.h"

namespace tabview {

ModeSet Modes(std::initializer_list<int> list) {
  ModeSet modes;
  for (int m : list) modes.set(static_cast<size_t>(m));
  return modes;
}

std::string TextRow(const Framebuffer& fb, int row) {
  std::string s;
  for (int c = 0; c < fb.mode().text_cols; ++c) {
    const uint8_t ch = fb.CellAt(c, row).ch;
    // Empty cells become blanks, so the trim below removes them too.
    s.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace tabview
