/*
 * Checks that the keys depend on the bytes and on pauses of the full gap, not on how the input was
 * cut into reads. Each table case runs through Keys four times with different chunk sizes and
 * delays, and must give the same codes every time. A separate test follows the gap timer step by
 * step. Time is passed in as numbers, so nothing here sleeps.
 */
#include "key_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keldro {
namespace {

constexpr int kGap = KeyParser::kSequenceGapMs;

struct KeyCase {
  const char* name;
  // Pieces of input with a pause longer than the sequence gap between them.
  std::vector<std::string> pieces;
  std::vector<int> keys;
};

// "\x1b" "a" is written as two literals because a hex escape takes in every hex digit after it,
// and the a would become part of the number.
const KeyCase kKeyCases[] = {
    {"Letter", {"a"}, {'a'}},
    {"HighByte", {"\xe9"}, {0xe9}},
    {"LoneEscape", {"\x1b"}, {kEscapeKey}},
    {"EscapeThenLetter", {"\x1b" "a"}, {kEscapeKey, 'a'}},
    {"TwoEscapes", {"\x1b\x1b"}, {kEscapeKey, kEscapeKey}},
    {"Cursor", {"\x1b[A"}, {kOtherKey}},
    {"FunctionKeyWithParameters", {"\x1b[15~"}, {kOtherKey}},
    {"ModifiedCursorBetweenLetters", {"x\x1b[1;5Cy"}, {'x', kOtherKey, 'y'}},
    {"Ss3FunctionKey", {"\x1bOP"}, {kOtherKey}},
    {"LinuxConsoleF1", {"\x1b[[A"}, {kOtherKey}},
    {"OneAfterTheOther",
     {"\x1b[A\x1b[15~\x1bOP\x1b[[A\x1b"},
     {kOtherKey, kOtherKey, kOtherKey, kOtherKey, kEscapeKey}},
    {"SequenceCutByAPause", {"\x1b[", "A"}, {kOtherKey, 'A'}},
    {"ConsoleKeyCutByAPause", {"\x1b[[", "A"}, {kOtherKey, 'A'}},
    {"Ss3CutByAPause", {"\x1bO"}, {kOtherKey}},
    {"EscapeThenPauseThenBracket", {"\x1b", "[A"}, {kEscapeKey, '[', 'A'}},
    {"LongSequenceIsOneKey", {"\x1b[" + std::string(20, '1') + "~"}, {kOtherKey}},
    {"Utf8CharacterByteByByte", {"\xc3\xa9"}, {0xc3, 0xa9}},
    {"ReportDropped", {"\x1b]11;rgb:0/0/0\aq"}, {'q'}},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Keys from the pieces, each fed in chunks of `chunk` bytes (0: whole) with
// `between_ms` (short of the gap) passing between chunks.
std::vector<int> Keys(const KeyCase& c, size_t chunk, int between_ms) {
  KeyParser parser;
  std::vector<int> keys;
  auto take = [&] {
    while (parser.HasKey()) keys.push_back(parser.TakeKey());
  };
  for (const std::string& piece : c.pieces) {
    // For a whole piece the step is its full size, so the inner loop runs once and no time passes
    // within the piece.
    const size_t step = chunk == 0 ? piece.size() : chunk;
    for (size_t at = 0; at < piece.size(); at += step) {
      if (at > 0) parser.Elapse(between_ms);
      parser.Feed(piece.substr(at, step));
      take();
    }
    EXPECT_LE(parser.GapLeftMs(), kGap);
    // The two steps add up to exactly the gap: a waiting sequence has to end on reaching 30 ms,
    // not only after passing it. This is also the pause that separates one piece from the next.
    parser.Elapse(kGap - 1);
    parser.Elapse(1);
    EXPECT_FALSE(parser.InSequence());
    EXPECT_EQ(parser.GapLeftMs(), -1);
    take();
  }
  EXPECT_EQ(parser.TakeKey(), -1);
  return keys;
}

class KeyParserTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyParserTest, WholeChunkedOrByteByByteGiveTheSameKeys) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(Keys(c, 0, 0), c.keys) << "whole";
  EXPECT_EQ(Keys(c, 2, 10), c.keys) << "in pairs";
  EXPECT_EQ(Keys(c, 3, 0), c.keys) << "in threes";
  // The longest delay that may not cut a sequence: the five bytes of "\x1b[15~" take 4 x 29 = 116
  // ms in all and are still one key, as each byte starts the gap anew.
  EXPECT_EQ(Keys(c, 1, kGap - 1), c.keys) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyParserTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return info.param.name; });

// The gap counts from the last byte: quiet time before it does not add up.
TEST(KeyParserGapTest, CountsFromTheLastByte) {
  KeyParser parser;
  parser.Feed("\x1b");
  EXPECT_EQ(parser.GapLeftMs(), kGap);
  parser.Elapse(kGap - 5);
  EXPECT_EQ(parser.GapLeftMs(), 5);
  // This byte comes with 5 ms left and restarts the gap. After the next 25 ms, 50 ms have passed
  // since the Escape, more than the gap, yet the sequence still waits.
  parser.Feed("[");
  parser.Elapse(kGap - 5);
  EXPECT_FALSE(parser.HasKey());
  EXPECT_TRUE(parser.InSequence());
  parser.Feed("B");
  EXPECT_EQ(parser.TakeKey(), kOtherKey);
  parser.Elapse(1000);
  EXPECT_FALSE(parser.HasKey()) << "time alone makes no key";
}

}  // namespace
}  // namespace keldro
