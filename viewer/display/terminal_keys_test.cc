/*
 * Feeds byte strings and invented elapsed times to a KeyParser and compares the raw bytes of the
 * keys that come out, so no test waits on a real clock. Within a test the Feed calls must stay in
 * order, because unfinished bytes and the time they have waited carry over from one call to the
 * next.
 */
#include "display/terminal_keys.h"

#include <gtest/gtest.h>

namespace tabview {
namespace {

std::vector<std::string> Bytes(const std::vector<Key>& keys) {
  std::vector<std::string> out;
  for (const Key& k : keys) out.push_back(k.bytes);
  return out;
}

using V = std::vector<std::string>;

TEST(KeyParser, WholeSequencesAreOneKey) {
  struct Case { std::string in; V keys; };
  const Case cases[] = {
      {"a", {"a"}},
      {"ab\r", {"a", "b", "\r"}},
      {"\x1b[A", {"\x1b[A"}},                    // cursor up
      {"\x1b[15~", {"\x1b[15~"}},                // F5
      {"\x1b[1;5C", {"\x1b[1;5C"}},              // Ctrl+Right
      {"\x1bOP", {"\x1bOP"}},                    // F1 (SS3)
      {"\x1b[[A", {"\x1b[[A"}},                  // F1 on the Linux console
      {"\x1bx", {"\x1bx"}},                      // Alt+x
      {"\x1b\x1b[B", {"\x1b", "\x1b[B"}},        // Escape, then cursor down
      {"\xc3\xa9z", {"\xc3\xa9", "z"}},          // UTF-8 character
      {"\x1b_Gi=1;OK\x1b\\q", {"q"}},            // graphics answer dropped
      {"\x1b]11;rgb:0/0/0\aq", {"q"}},           // OSC answer dropped
  };
  for (const Case& c : cases) {
    KeyParser p;
    EXPECT_EQ(Bytes(p.Feed(c.in, 0)), c.keys) << c.in;
    EXPECT_FALSE(p.pending()) << c.in;
  }
}

TEST(KeyParser, SequenceSplitAcrossReadsIsOneKey) {
  KeyParser p;
  EXPECT_TRUE(p.Feed("\x1b", 0).empty());
  EXPECT_TRUE(p.Feed("[1", 5).empty());
  // The waits add up to 10 ms, below the limit of 50, so the three pieces still join.
  EXPECT_EQ(Bytes(p.Feed("5~", 5)), V{"\x1b[15~"});
  EXPECT_TRUE(p.Feed("\xe2\x82", 0).empty());
  EXPECT_EQ(Bytes(p.Feed("\xac", 1)), V{"\xe2\x82\xac"});
}

TEST(KeyParser, LoneEscapeIsAKeyAfterTheTimeOut) {
  KeyParser p;
  EXPECT_TRUE(p.Feed("\x1b", 0).empty());
  // 49 ms is one short of the limit; the next call's 1 ms reaches it, and reaching it is enough.
  // Empty input still lets time pass.
  EXPECT_TRUE(p.Feed("", KeyParser::kEscapeTimeoutMs - 1).empty());
  EXPECT_TRUE(p.pending());
  EXPECT_EQ(Bytes(p.Feed("", 1)), V{"\x1b"});
  EXPECT_FALSE(p.pending());
}

TEST(KeyParser, ByteAfterTheTimeOutIsAKeyOfItsOwn) {
  KeyParser p;
  p.Feed("\x1b", 0);
  // The wait is charged to the held Escape before x is added; otherwise both would read as Alt+x.
  // The extra parentheses keep the macro from splitting at the comma.
  EXPECT_EQ(Bytes(p.Feed("x", KeyParser::kEscapeTimeoutMs)), (V{"\x1b", "x"}));
}

TEST(KeyParser, TimeOutCountsFromTheLeftOverEscape) {
  KeyParser p;
  EXPECT_EQ(Bytes(p.Feed("a", 0)), V{"a"});
  // 'b' then a new Escape: the Escape starts its own wait.
  EXPECT_EQ(Bytes(p.Feed("b\x1b", 1000)), V{"b"});
  EXPECT_TRUE(p.Feed("", KeyParser::kEscapeTimeoutMs - 1).empty());
  EXPECT_EQ(Bytes(p.Feed("", 1)), V{"\x1b"});
}

TEST(KeyParser, BrokenOffSequencesEndAtTheTimeOut) {
  KeyParser p;
  p.Feed("\x1b[1", 0);
  // The three bytes so far come out as one key, not as three.
  EXPECT_EQ(Bytes(p.Feed("", KeyParser::kEscapeTimeoutMs)), V{"\x1b[1"});
  p.Feed("\x1b_Gi=1;OK", 0);  // a report that never ends is no key
  EXPECT_TRUE(p.Feed("", KeyParser::kEscapeTimeoutMs).empty());
  EXPECT_FALSE(p.pending());
}

}  // namespace
}  // namespace tabview
