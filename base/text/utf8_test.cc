#include "text/utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Utf8Test, DecodesEachLengthAndRefusesWhatIsNoCharacter) {
  const struct {
    std::string bytes;
    Utf8State state;
    char32_t code_point;
    size_t length;
  } cases[] = {
      {"A", Utf8State::kValid, 'A', 1},
      {"\xC2\xA0x", Utf8State::kValid, 0xA0, 2},
      {"\xE2\x82\xAC", Utf8State::kValid, 0x20AC, 3},
      {"\xF0\x9F\x98\x80", Utf8State::kValid, 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", Utf8State::kValid, 0x10FFFF, 4},
      {"\xED\x9F\xBF", Utf8State::kValid, 0xD7FF, 3},
      // overlong forms
      {"\xC0\xAF", Utf8State::kInvalid, 0, 1},
      {"\xC1\xBF", Utf8State::kInvalid, 0, 1},
      {"\xE0\x80\xAF", Utf8State::kInvalid, 0, 1},
      {"\xF0\x8F\xBF\xBF", Utf8State::kInvalid, 0, 1},
      // surrogates, above U+10FFFF, no lead byte
      {"\xED\xA0\x80", Utf8State::kInvalid, 0, 1},
      {"\xF4\x90\x80\x80", Utf8State::kInvalid, 0, 1},
      {"\xF5\x80\x80\x80", Utf8State::kInvalid, 0, 1},
      {"\x80", Utf8State::kInvalid, 0, 1},
      {"\xFF", Utf8State::kInvalid, 0, 1},
      // a beginning broken off by a byte that cannot continue it
      {"\xE2\x82x", Utf8State::kInvalid, 0, 1},
      // a valid beginning the bytes end before
      {"\xE2\x82", Utf8State::kIncomplete, 0, 1},
      {"\xF0", Utf8State::kIncomplete, 0, 1},
  };
  for (const auto& c : cases) {
    const Utf8Char got = DecodeUtf8(c.bytes);
    EXPECT_EQ(got.state, c.state) << testing::PrintToString(c.bytes);
    if (c.state == Utf8State::kValid) {
      EXPECT_EQ(got.code_point, c.code_point) << testing::PrintToString(c.bytes);
    }
    EXPECT_EQ(got.length, c.length) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
// A refused character stands for the valid beginning that was broken off.
TEST(Utf8Test, ARefusedCharacterTakesTheBeginningThatWasBrokenOff) {
  const struct {
    const char* bytes;
    size_t length;
  } cases[] = {
      {"\xff", 1},          {"\x80\x80", 1},          {"\xc0\x80", 1},  // never a beginning
      {"\xe2\x82z", 2},     {"\xf0\x9f\x98z", 3},     {"\xe2z", 1},
      {"\xed\xa0\x80", 1},  // a surrogate's second byte already breaks it
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8RefusedLength(c.bytes), c.length) << c.bytes;
}

}  // namespace base
