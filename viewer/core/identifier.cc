#include "core/identifier.h"

#include <unordered_map>

#include "core/cp437.h"
#include "table/table_format.h"

namespace tabview {

namespace {

// Code page 437 byte for each glyph (as UTF-8).  0x00 is left out: it shows
// as a blank, and a typed blank is 0x20.
const std::unordered_map<std::string_view, char>& ByteForGlyph() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::string_view, char>;
    for (int byte = 1; byte < 256; ++byte) {
      m->emplace(Cp437Glyph(static_cast<unsigned char>(byte)), static_cast<char>(byte));
    }
    return m;
  }();
  return *map;
}

// Length of the UTF-8 character that starts at `text[at]`: its lead byte's
// length as far as continuation bytes follow, 1 for a stray byte.
size_t CharacterLength(std::string_view text, size_t at) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t need = lead >= 0xF0 && lead <= 0xF7 ? 3 : lead >= 0xE0 && lead <= 0xEF ? 2
              : lead >= 0xC0 && lead <= 0xDF ? 1 : 0;
  size_t length = 1;
  while (need-- > 0 && at + length < text.size() &&
         (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

}  // namespace

std::string Identifier(std::string_view typed) {
  const auto& byte_for = ByteForGlyph();
  std::string bytes;
  for (size_t at = 0; at < typed.size() && bytes.size() < kHeaderLineLength;) {
    size_t length = CharacterLength(typed, at);
    auto found = byte_for.find(typed.substr(at, length));
    bytes.push_back(found != byte_for.end() ? found->second : '?');
    at += length;
  }
  bytes.resize(kHeaderLineLength, ' ');
  return bytes;
}

}  // namespace tabview
