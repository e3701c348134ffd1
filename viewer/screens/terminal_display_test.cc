/*
 * Plays scripted keys and resizes to a TerminalDisplay over a fake terminal with its own clock,
 * then judges it by the bytes recorded, the counts of starts and restores, and the time at which
 * waits come back. The fixture's terminal is exactly as large as its screen's text grid, so no
 * small-terminal notice mixes with the drawn output. That notice is checked separately, from a
 * table of sizes.
 */
#include "screens/terminal_display.h"

#include <gtest/gtest.h>

#include "testing/fake_terminal.h"
#include "testing/test_screen.h"

namespace tabview {
namespace {

char* kEnv[] = {const_cast<char*>("TERM=xterm-256color"), nullptr};

// The text of `out` with every CSI sequence taken out.
std::string WithoutCsi(std::string_view out) {
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      // For ESC [ 0 m A the scan starts at the 0 and stops on the final byte m, which the outer
      // loop's step then passes, leaving A. An ESC without a bracket stays in the text, where a
      // test can find it.
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
      continue;
    }
    text.push_back(out[i]);
  }
  return text;
}

class TerminalDisplayTest : public ::testing::Test {
 protected:
  TerminalDisplayTest() : screen(*FindScreenMode(12)) {
    term.size = {80, 30, 0, 0};
    FillTestScreen(screen);
  }
  FakeTerminal term;
  Framebuffer screen;
};

TEST_F(TerminalDisplayTest, AlternateScreenAroundTheChartScreensOnly) {
  TerminalDisplay d(term, TerminalKind::kTrueColor, kEnv);
  EXPECT_TRUE(d.Offers(12));
  EXPECT_TRUE(d.Offers(13));
  EXPECT_FALSE(d.Offers(5));
  ASSERT_TRUE(d.Show(screen, "screen-1").ok());
  ASSERT_TRUE(d.Show(screen, "screen-2").ok());
  d.LeaveGraphics();
  d.LeaveGraphics();
  EXPECT_EQ(term.starts, 1);
  EXPECT_EQ(term.restores, 1);
  EXPECT_EQ(term.written.rfind(TerminalDisplay::kEnter, 0), 0u);
  EXPECT_TRUE(term.written.ends_with(TerminalDisplay::kLeave));
}

TEST_F(TerminalDisplayTest, TextLayerNeverSendsControlCharacters) {
  const std::string hostile = "\x1b]0;owned\x07\r\n\x08\x9b\x7f";
  PrintTestText(screen, 0, 6, hostile, 15);
  for (TerminalKind kind : {TerminalKind::kTrueColor, TerminalKind::k256, TerminalKind::k16}) {
    FakeTerminal t;
    t.size = {80, 30, 0, 0};
    TerminalDisplay d(t, kind, kEnv);
    ASSERT_TRUE(d.Show(screen, "screen-1").ok());
    std::string text = WithoutCsi(t.written.substr(t.draws.back()));
    // Unsigned, or UTF-8 bytes from 0x80 up could count as negative and fail the check below 0x20.
    for (unsigned char c : text)
      ASSERT_FALSE(c < 0x20 || c == 0x7F) << TerminalKindName(kind) << " byte " << int(c);
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);  // no C1 CSI either
    // Control bytes show as their code page 437 glyphs: ESC as a left arrow, CR and LF as a note
    // and an inverse circle, 0x9B as a cent sign.
    EXPECT_NE(text.find("\u2190]0;owned\u2022\u266a\u25d9\u25d8\u00a2\u2302"), std::string::npos)
        << TerminalKindName(kind);
  }
}

TEST_F(TerminalDisplayTest, FunctionKeyAdvancesOnceWhenDrained) {
  TerminalDisplay d(term, TerminalKind::k16, kEnv);
  ASSERT_TRUE(d.Show(screen, "screen-1").ok());
  term.KeysAt(100, "\x1b[");   // F5 arrives in two reads
  term.KeysAt(101, "15~");
  term.KeysAt(5000, "x");
  d.WaitForKey(true);
  // The whole of F5 counts as one key, and draining must not wait for the x, which the next wait
  // needs.
  EXPECT_LT(term.now, 5000);
  d.WaitForKey(false);
  EXPECT_EQ(term.now, 5000);
}

TEST_F(TerminalDisplayTest, LoneEscapeIsAKey) {
  TerminalDisplay d(term, TerminalKind::k16, kEnv);
  ASSERT_TRUE(d.Show(screen, "screen-1").ok());
  term.KeysAt(100, "\x1b");
  term.KeysAt(9000, "x");
  d.WaitForKey(true);
  // An ESC may begin a longer sequence, so it counts as a key only once the timeout has passed
  // without more bytes.
  EXPECT_GE(term.now, 100 + KeyParser::kEscapeTimeoutMs);
  EXPECT_LT(term.now, 9000);
}

TEST_F(TerminalDisplayTest, ResizeDrawsTheScreenAgainAtTheNewSize) {
  TerminalDisplay d(term, TerminalKind::k16, kEnv);
  ASSERT_TRUE(d.Show(screen, "screen-1").ok());
  term.ResizeAt(50, {120, 40, 0, 0});
  term.KeysAt(100, " ");
  d.WaitForKey(true);
  // One draw comes from Show and one from the resize, which does not end the wait; the space does.
  ASSERT_EQ(term.draws.size(), 2u);
  std::string second = term.written.substr(term.draws[1]);
  // 120x40 cells: a 4:3 picture of 107x40 cells, centred from column 7.
  EXPECT_NE(second.find("\x1b[40;7H"), std::string::npos);
  EXPECT_EQ(second.find("\x1b[41;"), std::string::npos);
}

TEST_F(TerminalDisplayTest, WithoutKeyboardTheWaitReturnsAtOnce) {
  term.has_keyboard = false;
  TerminalDisplay d(term, TerminalKind::k16, kEnv);
  ASSERT_TRUE(d.Show(screen, "screen-1").ok());
  d.WaitForKey(true);
  d.WaitForKey(false);
  EXPECT_EQ(term.now, 0);
}

// The line under a small terminal's symbols: the sentence where the row
// holds it, else its short form, so that the size needed is never cut off.
TEST(SmallTerminalNoticeTest, TheSizeNeededIsShownWhole) {
  const ScreenMode& mode = *FindScreenMode(12);  // a grid of 80x30
  // The sentence has 52 characters, so 52 columns hold it and 51 bring the 24-character short
  // form. A picture kind gets no notice even at 40x12.
  const struct {
    int cols, rows;
    TerminalKind kind;
    const char* notice;
  } cases[] = {
      {80, 30, TerminalKind::kTrueColor, ""},
      {60, 20, TerminalKind::kTrueColor, "A larger terminal (80x30 or more) shows every label."},
      {52, 20, TerminalKind::k16, "A larger terminal (80x30 or more) shows every label."},
      {51, 20, TerminalKind::k16, "Every label needs 80x30."},
      {40, 12, TerminalKind::kTrueColor, "Every label needs 80x30."},
      {40, 12, TerminalKind::kSixel, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cols);
    EXPECT_EQ(TerminalDisplay::SmallTerminalNotice(mode, c.kind, {c.cols, c.rows, 0, 0}),
              c.notice);
  }
}

}  // namespace
}  // namespace tabview
