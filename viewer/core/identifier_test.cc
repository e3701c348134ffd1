/*
 * Checks the identifier from both sides: chosen inputs against the exact 80 bytes expected, then a
 * round trip in which the glyph shown for a byte, typed in again, must give that byte.
 */
#include "core/identifier.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp437.h"

namespace tabview {
namespace {

// Resizing would also cut a longer string, so the expected bytes passed in must number at most 80.
std::string Padded(std::string bytes) {
  bytes.resize(80, ' ');
  return bytes;
}

TEST(IdentifierTest, IsEightyCodePageBytes) {
  const std::string hundred(100, 'x');
  std::string eighty_umlauts;  // 80 characters, 160 bytes typed
  // One character of two UTF-8 bytes, which the code page holds as the single byte 0x81.
  for (int i = 0; i < 80; ++i) eighty_umlauts += "\xc3\xbc";
  // Some literals are split after a hex escape, because a following "b" or "A" would be read as
  // another of its digits.
  struct Case {
    const char* name;
    std::string typed;
    std::string bytes;
  } cases[] = {
      {"empty line gives blanks", "", std::string(80, ' ')},
      {"short line is padded", "Run 2, \"cold\" modem ", Padded("Run 2, \"cold\" modem ")},
      {"long line is cut", hundred, std::string(80, 'x')},
      {"characters, not bytes, count", eighty_umlauts + "zz", std::string(80, '\x81')},
      {"code page letters and signs", "\xc3\xa9t\xc3\xa9 \xc2\xb0 \xc2\xbd \xe2\x94\x80 \xe2\x98\xba",
       Padded("\x82t\x82 \xf8 \xab \xc4 \x01")},
      {"missing characters become ?", "\xe2\x82\xac 5 \xf0\x9f\x98\x80 \xc5\x93",
       Padded("? 5 ? ?")},
      {"bytes that are no UTF-8 become ?", "a\xff" "b\xc3", Padded("a?b?")},
      {"one ? per byte of a broken sequence", "\xe2\x82" "A\xc0\x80", Padded("??A??")},
      {"control characters become ?", "a\tb\x1b[2J\x7f", Padded("a?b?[2J?")},
  };
  for (const Case& c : cases) {
    std::string id = Identifier(c.typed);
    EXPECT_EQ(id.size(), 80u) << c.name;
    EXPECT_EQ(id, c.bytes) << c.name;
  }
}

// Every byte but 0x00 comes back from the glyph the viewer shows for it, so
// an identifier typed as the viewer shows one is saved as those bytes.
TEST(IdentifierTest, EachGlyphTheViewerShowsGivesItsByte) {
  // Covers the control range and 0x7F too, whose glyphs must turn back into the low bytes rather
  // than into "?".
  for (int byte = 1; byte < 256; ++byte) {
    const std::string glyph(base::Cp437Glyph(static_cast<unsigned char>(byte)));
    EXPECT_EQ(Identifier(glyph), Padded(std::string(1, static_cast<char>(byte))))
        << "byte " << byte << ", glyph " << glyph;
  }
}

}  // namespace
}  // namespace tabview
