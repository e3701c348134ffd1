// One table of what terminals send, and the key each user of the key
// parser gets from it: the viewer's terminal keys (any key is a key press),
// the save dialogue's line editor (the text it adds to the line) and
// KELDRO's key reader (character codes, 27 for Escape, 0 for a sequence).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/line_editor.h"
#include "display/terminal_keys.h"
#include "key_parser.h"

namespace {

// The bytes come at once; then nothing for longer than the time-out.
std::vector<std::string> ViewerKeys(const std::string& bytes) {
  tabview::KeyParser parser;
  std::vector<std::string> keys;
  for (const tabview::Key& k : parser.Feed(bytes, 0)) keys.push_back(k.bytes);
  for (const tabview::Key& k : parser.Feed("", tabview::KeyParser::kEscapeTimeoutMs))
    keys.push_back(k.bytes);
  return keys;
}

// The line typed: the bytes, then Enter after the time-out.
std::string DialogueLine(const std::string& bytes) {
  tabview::LineEditor editor;
  std::string echo;
  for (char c : bytes) EXPECT_FALSE(editor.Feed(static_cast<unsigned char>(c), 0, &echo));
  EXPECT_TRUE(editor.Feed('\r', tabview::LineEditor::kEscapeTimeoutMs, &echo));
  return editor.line();
}

std::vector<int> KeldroKeys(const std::string& bytes) {
  keldro::KeyParser parser;
  parser.Feed(bytes);
  parser.Elapse(keldro::KeyParser::kSequenceGapMs);
  std::vector<int> keys;
  while (parser.HasKey()) keys.push_back(parser.TakeKey());
  return keys;
}

constexpr int kEsc = keldro::kEscapeKey;
constexpr int kOther = keldro::kOtherKey;

struct KeyRow {
  const char* what;
  std::string bytes;
  std::vector<std::string> viewer;
  std::string dialogue;
  std::vector<int> keldro;
};

const KeyRow kRows[] = {
    {"letter", "a", {"a"}, "a", {'a'}},
    {"cursor up", "\x1b[A", {"\x1b[A"}, "", {kOther}},
    {"cursor up (SS3)", "\x1bOA", {"\x1bOA"}, "", {kOther}},
    {"F1 of the Linux console", "\x1b[[A", {"\x1b[[A"}, "", {kOther}},
    {"F5 of the Linux console", "\x1b[[E", {"\x1b[[E"}, "", {kOther}},
    {"F1 (SS3)", "\x1bOP", {"\x1bOP"}, "", {kOther}},
    {"F5", "\x1b[15~", {"\x1b[15~"}, "", {kOther}},
    {"Ctrl+Right", "\x1b[1;5C", {"\x1b[1;5C"}, "", {kOther}},
    {"Shift+Tab", "\x1b[Z", {"\x1b[Z"}, "", {kOther}},
    {"keys between letters", "a\x1b[[Bb\x1b[3~c", {"a", "\x1b[[B", "b", "\x1b[3~", "c"}, "abc",
     {'a', kOther, 'b', kOther, 'c'}},
    {"Escape", "\x1b", {"\x1b"}, "", {kEsc}},
    {"Escape, then cursor down", "\x1b\x1b[B", {"\x1b", "\x1b[B"}, "", {kEsc, kOther}},
    {"Alt+x", "\x1bx", {"\x1bx"}, "x", {kEsc, 'x'}},
    {"UTF-8 character", "\xc3\xa9", {"\xc3\xa9"}, "\xc3\xa9", {0xc3, 0xa9}},
    {"Backspace", "ab\x7f", {"a", "b", "\x7f"}, "a", {'a', 'b', 0x7f}},
    {"control character", "\x01", {"\x01"}, "", {1}},
    {"surrogate", "\xed\xa0\x80", {"\xed", "\xa0", "\x80"}, "", {0xed, 0xa0, 0x80}},
    {"sequence broken off", "\x1b[1\x01", {"\x1b[1", "\x01"}, "", {kOther, 1}},
    {"graphics answer", "\x1b_Gi=1;OK\x1b\\", {}, "", {}},
};

TEST(KeyUsersTest, EachUserGetsItsKeyFromTheSameTable) {
  for (const KeyRow& row : kRows) {
    EXPECT_EQ(ViewerKeys(row.bytes), row.viewer) << "viewer: " << row.what;
    EXPECT_EQ(DialogueLine(row.bytes), row.dialogue) << "save dialogue: " << row.what;
    EXPECT_EQ(KeldroKeys(row.bytes), row.keldro) << "KELDRO: " << row.what;
  }
}

}  // namespace
