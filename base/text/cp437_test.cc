#include "text/cp437.h"

#include <set>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Cp437Test, Glyphs) {
  const struct {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x07, "\u2022"}, {0x0A, "\u25D9"},
      {0x0D, "\u266A"}, {0x1B, "\u2190"}, {0x1F, "\u25BC"}, {0x20, " "},
      {'A', "A"},       {'~', "~"},       {0x7F, "\u2302"}, {0x80, "\u00C7"},
      {0x9B, "\u00A2"}, {0xB3, "\u2502"}, {0xC4, "\u2500"}, {0xDB, "\u2588"},
      {0xE1, "\u00DF"}, {0xF8, "\u00B0"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437Glyph(c.byte), c.utf8) << int(c.byte);
}

// No byte becomes a control character: neither a C0 byte, DEL, nor a C1
// control (U+0080-U+009F, UTF-8 C2 80-C2 9F); every byte has its own glyph.
TEST(Cp437Test, NoByteBecomesAControlCharacter) {
  std::set<std::string_view> seen;
  for (int b = 1; b < 256; ++b) {
    const std::string_view g = Cp437Glyph(static_cast<unsigned char>(b));
    ASSERT_FALSE(g.empty());
    for (unsigned char c : g) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << b;
    EXPECT_FALSE(g.size() == 2 && g[0] == '\xC2' &&
                 static_cast<unsigned char>(g[1]) < 0xA0) << b;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 255u);
  EXPECT_EQ(Cp437ToUtf8(std::string("\x1b[2J\0A\x9b", 7)), "\u2190[2J A\u00A2");
}

}  // namespace
}  // namespace base
