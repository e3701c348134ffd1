#include "table/header_line.h"

#include <cstdint>

#include "table/cp437_characters.h"
#include "table/table_format.h"

namespace tabview {
namespace {

// The code page byte of `c`: ASCII as it is, else the byte the code page
// shows it for (the PC symbols of 0x01-0x1F and 0x7F as `low` says), else "?".
char Cp437Byte(char32_t c, LowSymbols low) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  for (int i = 0x80; i < 256; ++i) {
    if (kCp437Characters[i] == c) return static_cast<char>(i);
  }
  if (low == LowSymbols::kTheirBytes) {
    for (int i = 0x01; i < 0x80; ++i) {  // 0x20-0x7E took the ASCII path
      if (kCp437Characters[i] == c) return static_cast<char>(i);
    }
  }
  return '?';
}

// Decodes one UTF-8 character at `at`, advancing it; a byte that starts
// no valid sequence is taken alone and yields U+FFFD.
char32_t NextCharacter(std::string_view s, size_t& at) {
  const unsigned char lead = static_cast<unsigned char>(s[at++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (lead >= 0xF5) extra = -1;
  if (extra < 0 || at + static_cast<size_t>(extra) > s.size()) return 0xFFFD;
  char32_t c = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const unsigned char b = static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (b & 0x3F);
  }
  at += static_cast<size_t>(extra);
  return c;
}

}  // namespace

std::string EncodeHeaderLine(std::string_view text, LowSymbols low) {
  std::string line;
  size_t at = 0;
  while (at < text.size() && line.size() < kHeaderLineLength) {
    line.push_back(Cp437Byte(NextCharacter(text, at), low));
  }
  line.resize(kHeaderLineLength, ' ');
  return line;
}

}  // namespace tabview
