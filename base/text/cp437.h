// Code page 437, the PC character set of table header lines, shown as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace base {

// The UTF-8 glyph of one byte: 0x00 is a blank, every other byte its code
// page 437 glyph (0x01-0x1F and 0x7F included), never a control character.
std::string_view Cp437Glyph(unsigned char byte);

// Every byte of `bytes` as its glyph.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace base
