/*
 * Checks the character table in two ways: a sweep over all 256 bytes for control characters, and
 * spot checks of the UTF-8 text.
 */
#include "cp437_utf8.h"

#include <gtest/gtest.h>

namespace tabview {
namespace {

TEST(Cp437Utf8, NoByteBecomesAControlCharacter) {
  for (int b = 0; b < 256; ++b) {
    char32_t cp = Cp437CodePoint(static_cast<uint8_t>(b));
    // Shuts out 0x00..0x1F, DEL and the second control range 0x80..0x9F.
    EXPECT_TRUE(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) << "byte " << b;
  }
}

TEST(Cp437Utf8, KnownCharacters) {
  EXPECT_EQ(Cp437ToUtf8("Rate 42"), "Rate 42");
  EXPECT_EQ(Cp437ToUtf8("\x1b"), "\u2190");       // ESC shows as an arrow
  EXPECT_EQ(Cp437ToUtf8("\x7f"), "\u2302");
  EXPECT_EQ(Cp437ToUtf8("\xb3\xc4\xdb"), "\u2502\u2500\u2588");
  EXPECT_EQ(Cp437ToUtf8("\xe6\xf8"), "\u00b5\u00b0");
  // The explicit length keeps the NUL, which would otherwise end the string.
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\0\xff", 2)), "  ");
}

}  // namespace
}  // namespace tabview
