#include "table/header_line.h"

#include <gtest/gtest.h>

#include "table/table_format.h"

namespace tabview {
namespace {

TEST(EncodeHeaderLineTest, CodePage437CutOrPaddedTo80) {
  const struct { const char* text; std::string line_start; } cases[] = {
      {"Run 1, modem B", "Run 1, modem B "},
      {"M\xC3\xBC" "ller \xE2\x96\x88 \xCF\x80", "M\x81ller \xDB \xE3 "},  // ü █ π
      {"\xE2\x82\xAC 5", "? 5 "},                    // € is not in the code page
      {"a\tb\x1b[2Jc", "a?b?[2Jc "},                 // control characters
      {"bad \xFF\xC3 utf", "bad ?? utf "},           // bytes that are no UTF-8
      {"\xE2\x98\xBA \xC2\xA7 \xE2\x8C\x82", "? ? ? "},  // ☺ § ⌂: symbols of low bytes
      {"", " "},
  };
  for (const auto& c : cases) {
    const std::string line = EncodeHeaderLine(c.text);
    EXPECT_EQ(line.size(), static_cast<size_t>(kHeaderLineLength)) << c.text;
    EXPECT_EQ(line.substr(0, c.line_start.size()), c.line_start) << c.text;
    EXPECT_EQ(line.find_last_not_of(' ') + 1,
              c.line_start.find_last_not_of(' ') + 1) << c.text;
  }
}

// With LowSymbols::kTheirBytes the PC symbols become their bytes; the
// rest is as above.
TEST(EncodeHeaderLineTest, LowSymbolsAsTheirBytesOnRequest) {
  const std::string line =
      EncodeHeaderLine("\xE2\x98\xBA\xC2\xA7\xE2\x96\xBC\xE2\x8C\x82 \t\xE2\x82\xAC",
                       LowSymbols::kTheirBytes);  // ☺ § ▼ ⌂, tab, €
  EXPECT_EQ(line.substr(0, 8), std::string("\x01\x15\x1F\x7F ??", 7) + " ");
}

TEST(EncodeHeaderLineTest, CutsAfter80Characters) {
  std::string text;
  for (int i = 0; i < 90; ++i) text += "\xC3\xA9";  // é, two bytes each
  EXPECT_EQ(EncodeHeaderLine(text), std::string(80, '\x82'));
}

}  // namespace
}  // namespace tabview
