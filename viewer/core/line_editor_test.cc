/*
 * Feeds byte sequences to LineEditor and checks the resulting line, the echo and whether the line
 * ended. The table of cases goes through the Type helper, which uses a fresh editor each time and
 * leaves no time between bytes. Tests about the escape time-out and Reset drive an editor
 * directly, since they need their own timing or a second line.
 */
#include "core/line_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace tabview {
namespace {

struct Typed {
  std::string line;
  std::string echo;
  bool ended = false;
  std::string rest;  // bytes after the end of the line, not fed
};

// Stops at the byte that ends the line, as a caller of Feed would. With 0 ms between bytes an
// Escape is joined to what follows it.
Typed Type(const std::string& bytes) {
  LineEditor editor;
  Typed typed;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (editor.Feed(static_cast<unsigned char>(bytes[i]), 0, &typed.echo)) {
      typed.ended = true;
      typed.rest = bytes.substr(i + 1);
      break;
    }
  }
  typed.line = editor.line();
  return typed;
}

struct EditCase {
  const char* name;
  std::string bytes;
  std::string line;
  std::string echo;
};

// Since no time passes, Escape followed by x counts as Alt and x and types an x, and Escape
// followed by 0x7F deletes. Some literals are split in two because a hex escape takes in every hex
// digit after it: "\x08d" would be one escape.
TEST(LineEditorTest, EditsAsTyped) {
  const EditCase cases[] = {
      {"plain", "run2\r", "run2", "run2"},
      {"line feed ends too", "ab\ncd", "ab", "ab"},
      {"backspace and delete", "abc\x7f\x08" "d\r", "ad", "abc\b \b\b \bd"},
      {"backspace on empty line", "\x7f\x08x\r", "x", "x"},
      {"backspace removes a whole character", "a\xc3\xa9\x7f\r", "a", "a\xc3\xa9\b \b"},
      {"four-byte character", "\xf0\x9f\x98\x80\x7f" "z\r", "z", "\xf0\x9f\x98\x80\b \bz"},
      {"control characters ignored", "a\tb\x01\x04\x1a" "c\r", "abc", "abc"},
      {"arrow keys ignored", "a\x1b[D\x1b[1;5Cb\x1bOAc\r", "abc", "abc"},
      {"function keys ignored", "ab\x1b[[Ac\x1b[15~\x1bOPd\r", "abcd", "abcd"},
      {"Alt and a character", "a\x1b\xc3\xa9\x1b\x7f\r", "a", "a\xc3\xa9\b \b"},
      {"lone escape", "a\x1bxb\r", "axb", "axb"},
      {"C1 control ignored", "a\xc2\x9b" "b\r", "ab", "ab"},
      {"invalid bytes ignored", "a\xff\x80\xc0\xaf" "b\xed\xa0\x80" "c\r", "abc", "abc"},
      {"cut-off character dropped", "a\xc3" "b\r", "ab", "ab"},
      {"empty line", "\r", "", ""},
  };
  for (const EditCase& c : cases) {
    Typed typed = Type(c.bytes);
    EXPECT_TRUE(typed.ended) << c.name;
    EXPECT_EQ(typed.line, c.line) << c.name;
    EXPECT_EQ(typed.echo, c.echo) << c.name;
  }
}

TEST(LineEditorTest, TakesAtMost255CharactersAndRingsForMore) {
  // 255 two-byte characters fill the line; bytes do not count.
  std::string full;
  for (int i = 0; i < 255; ++i) full += "\xc3\xa9";
  // The x, the y and the last two-byte character are each refused with one bell, hence three.
  Typed typed = Type(full + "xy\xc3\xa9\r");
  EXPECT_EQ(typed.line, full);
  EXPECT_EQ(typed.echo, full + "\a\a\a");

  // After a backspace there is room for one again.
  typed = Type(full + "x\x7fy\r");
  // Two bytes are cut from the expected text because the removed character is two bytes long. The
  // bell is for the refused x, which never entered the line.
  EXPECT_EQ(typed.line, full.substr(0, full.size() - 2) + "y");
  EXPECT_EQ(typed.echo, full + "\a\b \by");
}

// Escape typed alone, then after a pause the rest: the rest is typed text.
TEST(LineEditorTest, AfterTheTimeOutEscapeStandsAlone) {
  // The limit itself counts as a time-out: '[' after 50 ms is typed text, as is the 'A' after it.
  // The second '[' comes after 49 ms, so Escape, '[' and 'B' form one cursor key and add nothing.
  LineEditor editor;
  std::string echo;
  editor.Feed(0x1b, 0, &echo);
  editor.Feed('[', LineEditor::kEscapeTimeoutMs, &echo);
  editor.Feed('A', 1, &echo);
  editor.Feed(0x1b, 1000, &echo);
  editor.Feed('[', LineEditor::kEscapeTimeoutMs - 1, &echo);
  editor.Feed('B', 0, &echo);
  EXPECT_TRUE(editor.Feed('\r', 1000, &echo));
  EXPECT_EQ(editor.line(), "[A");
  EXPECT_EQ(echo, "[A");
}

TEST(LineEditorTest, ResetStartsAFreshLine) {
  LineEditor editor;
  std::string echo;
  // C3 opens a two-byte character that A9 would complete. After Reset, A9 stands alone, is invalid
  // and is dropped, so only z remains.
  for (char c : std::string("ab\xc3")) editor.Feed(static_cast<unsigned char>(c), 0, &echo);
  editor.Reset();
  for (char c : std::string("\xa9z")) editor.Feed(static_cast<unsigned char>(c), 0, &echo);
  EXPECT_EQ(editor.line(), "z");
  EXPECT_EQ(editor.characters(), 1u);
}

}  // namespace
}  // namespace tabview
