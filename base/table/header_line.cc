#include "table/header_line.h"

#include <cstdint>

#include "table/table_format.h"
#include "text/cp437_characters.h"
#include "text/utf8.h"

namespace tabview {
namespace {

// The code page byte of `c`: ASCII as it is, else the byte the code page
// shows it for (the PC symbols of 0x01-0x1F and 0x7F as `low` says), else "?".
char Cp437Byte(char32_t c, LowSymbols low) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  for (int i = 0x80; i < 256; ++i) {
    if (base::kCp437Characters[i] == c) return static_cast<char>(i);
  }
  if (low == LowSymbols::kTheirBytes) {
    for (int i = 0x01; i < 0x80; ++i) {  // 0x20-0x7E took the ASCII path
      if (base::kCp437Characters[i] == c) return static_cast<char>(i);
    }
  }
  return '?';
}

// Decodes one UTF-8 character at `at`, advancing it; a byte that starts
// no character is taken alone and yields U+FFFD.
char32_t NextCharacter(std::string_view s, size_t& at) {
  const base::Utf8Char c = base::DecodeUtf8(s.substr(at));
  at += c.length;
  return c.state == base::Utf8State::kValid ? c.code_point : 0xFFFD;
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
