#include "text/cp437.h"

#include <algorithm>
#include <array>

#include "text/cp437_characters.h"

namespace base {
namespace {

// The UTF-8 of one character of the code page.
struct Glyph {
  char bytes[3];  // the code page has no character beyond U+FFFF
  unsigned char size;
};

constexpr Glyph Utf8(char32_t c) {
  if (c < 0x80) return {{static_cast<char>(c)}, 1};
  if (c < 0x800)
    return {{static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))}, 2};
  return {{static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))},
          3};
}

// The glyph of each byte, as kCp437Characters gives its character.
constexpr std::array<Glyph, 256> kGlyphs = [] {
  std::array<Glyph, 256> glyphs{};
  for (int i = 0; i < 256; ++i) glyphs[i] = Utf8(kCp437Characters[i]);
  return glyphs;
}();
static_assert(std::ranges::all_of(kCp437Characters, [](char32_t c) { return c < 0x10000; }));

}  // namespace

std::string_view Cp437Glyph(unsigned char byte) {
  return {kGlyphs[byte].bytes, kGlyphs[byte].size};
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) text.append(Cp437Glyph(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace base
