/*
 * Feeds byte strings with made-up elapsed times to the parser and compares the keys, turned into
 * short texts, with tables of expected texts. Time is just a number passed to Feed, so nothing
 * sleeps and results don't depend on the machine's speed. The first test varies how the bytes are
 * cut, with no time between the pieces; the later ones let time pass between calls.
 */
#include "keys/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace keys {
namespace {

constexpr int kTimeOut = 40;

// What a key is, in one short text: "Up+5", "char 'a'", "Esc", ...
std::string Describe(const Key& k) {
  switch (k.kind) {
    case Kind::kEscape: return "Esc";
    case Kind::kInvalid: return "invalid " + std::to_string(k.bytes.size());
    case Kind::kCharacter:
      // The code point is printed in decimal: C3 A9 gives U+233, from 3 << 6 = 192 plus 0x29 = 41.
      return (k.modifiers & kAlt ? "Alt " : "") + std::string("U+") + std::to_string(k.character);
    case Kind::kSequence: {
      std::string text = k.name == Name::kNone ? "sequence" : std::string(NameText(k.name));
      // The modifiers are printed as their raw bit value, one less than the parameter in the
      // sequence: ESC [ 1 ; 5 C gives "Right+4".
      if (k.modifiers != 0) text += "+" + std::to_string(k.modifiers);
      return text;
    }
  }
  return "?";
}

// Feeds `bytes` `chunk` at a time (0: whole) with no time between, then lets
// the time-out pass.  Every byte is in exactly one key, in order, and
// nothing waits afterwards.
std::vector<std::string> Keys(const std::string& bytes, size_t chunk = 0) {
  Parser p(kTimeOut);
  std::vector<Key> keys;
  // A step longer than the input makes the loop run once, as substr stops at the end of the
  // string.
  const size_t step = chunk == 0 ? bytes.size() + 1 : chunk;
  for (size_t at = 0; at < bytes.size(); at += step) {
    for (Key& k : p.Feed(std::string_view(bytes).substr(at, step), 0)) keys.push_back(k);
  }
  // Waiting exactly the time-out is enough to end what is still incomplete.
  for (Key& k : p.Feed("", kTimeOut)) keys.push_back(k);
  EXPECT_FALSE(p.pending());
  std::vector<std::string> described;
  std::string joined;
  for (const Key& k : keys) {
    described.push_back(Describe(k));
    joined += k.bytes;
  }
  // Dropped reports are in no key, so the sum can't match for them. Only the two introducers used
  // in the table are looked for; a case with another kind of report needs its own here.
  if (bytes.find("\x1b]") == std::string::npos && bytes.find("\x1b_") == std::string::npos) {
    EXPECT_EQ(joined, bytes) << "no byte lost or doubled";
  }
  return described;
}

using V = std::vector<std::string>;

TEST(KeyParserTest, TheKeyTable) {
  struct Case {
    std::string bytes;
    V keys;
  };
  // The two long rows pin the limit: 64 digits and "~" are one sequence, while with 65 the
  // sequence ends after 64 and the last "1" and "~" are characters. In E2 82 z the first two bytes
  // could have begun a character, so they are refused together. The literal before "a" is split
  // because \xff would otherwise take the "a" as a hex digit.
  const Case cases[] = {
      {"a\r\x7f", {"U+97", "U+13", "U+127"}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {"Up", "Down", "Right", "Left"}},
      {"\x1bOA\x1bOH\x1bOF", {"Up", "Home", "End"}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {"Home", "End", "Home", "End", "Home", "End"}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {"Insert", "Delete", "PageUp", "PageDown"}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {"F1", "F2", "F3", "F4"}},
      {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {"F1", "F5", "F6", "F10", "F11", "F12"}},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {"F1", "F2", "F3", "F4", "F5"}},
      {"\x1b[1;5C\x1b[1;2A\x1b[3;3~\x1b[1;2P\x1b[Z", {"Right+4", "Up+1", "Delete+2", "F1+1", "Tab+1"}},
      {"\x1b[?1;2c\x1b[99~\x1b[1;2;3A\x1b[[F\x1bO5", {"sequence", "sequence", "sequence", "sequence", "sequence"}},
      {"\x1bx\x1b\xc3\xa9\x1b\r", {"Alt U+120", "Alt U+233", "Alt U+13"}},
      {"\x1b\x1b[A", {"Esc", "Up"}},
      {"\x1b", {"Esc"}},
      {"\x1b\xff" "a", {"Esc", "invalid 1", "U+97"}},
      // A byte of another kind breaks a sequence off and counts anew.
      {"\x1b[1\r", {"sequence", "U+13"}},
      {"\x1bO\r", {"sequence", "U+13"}},
      {"\x1b[[\r", {"sequence", "U+13"}},
      {"\x1b[" + std::string(Parser::kMaxSequence, '1') + "~", {"sequence"}},
      {"\x1b[" + std::string(Parser::kMaxSequence + 1, '1') + "~", {"sequence", "U+49", "U+126"}},
      // Reports are dropped.
      {"\x1b_Gi=1;OK\x1b\\q\x1b]11;rgb:0/0/0\aq", {"U+113", "U+113"}},
      // UTF-8: whole characters; overlong forms, surrogates and stray bytes
      // refused byte by byte, as far as they could have been a character.
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {"U+233", "U+8364", "U+128512"}},
      {"\xc2\x9b", {"U+155"}},
      {"\xc0\xaf\xe0\x80\xaf", {"invalid 1", "invalid 1", "invalid 1", "invalid 1", "invalid 1"}},
      {"\xed\xa0\x80\xf4\x90\x80\x80", {"invalid 1", "invalid 1", "invalid 1", "invalid 1",
                                        "invalid 1", "invalid 1", "invalid 1"}},
      {"\xe2\x82z\xf0\x9f", {"invalid 2", "U+122", "invalid 2"}},
  };
  // Cuts must not change the result. Threes also split characters unevenly: C3 A9 E2 | 82 AC F0 |
  // 9F 98 80.
  for (const Case& c : cases) {
    EXPECT_EQ(Keys(c.bytes), c.keys) << "whole: " << c.bytes;
    EXPECT_EQ(Keys(c.bytes, 1), c.keys) << "byte by byte: " << c.bytes;
    EXPECT_EQ(Keys(c.bytes, 3), c.keys) << "in threes: " << c.bytes;
  }
}

TEST(KeyParserTest, TheTimeOutCountsFromTheLastByte) {
  Parser p(kTimeOut);
  EXPECT_TRUE(p.Feed("\x1b", 0).empty());
  EXPECT_EQ(p.WaitLeftMs(), kTimeOut);
  EXPECT_TRUE(p.Feed("", kTimeOut - 5).empty());
  EXPECT_EQ(p.WaitLeftMs(), 5);
  // 35 + 4 = 39 ms since the Escape, one short of the limit.
  EXPECT_TRUE(p.Feed("[", 4).empty()) << "in time: the sequence goes on";
  EXPECT_TRUE(p.Feed("1", kTimeOut - 1).empty());
  EXPECT_TRUE(p.Feed("", kTimeOut - 1).empty()) << "quiet time before a byte does not add up";
  // The 40th quiet millisecond since the "1" completes the key.
  std::vector<Key> keys = p.Feed("", 1);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].bytes, "\x1b[1");
  EXPECT_EQ(keys[0].kind, Kind::kSequence);
  EXPECT_EQ(p.WaitLeftMs(), -1);
  EXPECT_TRUE(p.Feed("", 1000).empty()) << "time alone makes no key";
}

TEST(KeyParserTest, ABytePastTheTimeOutStartsAnew) {
  struct Case {
    std::vector<std::string> pieces;  // with the time-out between them
    V keys;
  };
  // Each piece comes with the full time-out already elapsed, so Feed has to end the waiting bytes
  // before it looks at the new ones; otherwise Escape and "[A" would join into Up.
  const Case cases[] = {
      {{"\x1b", "[A"}, {"Esc", "U+91", "U+65"}},
      {{"\x1b[", "A"}, {"sequence", "U+65"}},
      {{"\x1bO", "P"}, {"sequence", "U+80"}},
      {{"\x1b[[", "A"}, {"sequence", "U+65"}},
      {{"\xc3", "\xa9"}, {"invalid 1", "invalid 1"}},
      {{"\x1b\xe2\x82", "\xac"}, {"Esc", "invalid 2", "invalid 1"}},
      {{"\x1b]11;rgb", "q"}, {"U+113"}},
  };
  for (const Case& c : cases) {
    Parser p(kTimeOut);
    V keys;
    for (const std::string& piece : c.pieces)
      for (const Key& k : p.Feed(piece, kTimeOut)) keys.push_back(Describe(k));
    for (const Key& k : p.Feed("", kTimeOut)) keys.push_back(Describe(k));
    EXPECT_EQ(keys, c.keys) << c.pieces[0];
  }
}

TEST(KeyParserTest, EachCallerHasItsOwnTimeOut) {
  Parser quick(10), slow(100);
  quick.Feed("\x1b", 0);
  slow.Feed("\x1b", 0);
  EXPECT_EQ(quick.Feed("", 10).size(), 1u);
  // Elapsed times of empty calls add up: 99 ms is too little, and 1 more reaches 100.
  EXPECT_TRUE(slow.Feed("", 99).empty());
  EXPECT_EQ(slow.Feed("", 1).size(), 1u);
}

}  // namespace
}  // namespace keys
