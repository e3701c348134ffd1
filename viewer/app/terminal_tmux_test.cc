// The terminal display for real: programs run in a tmux pane, keys are
// sent with send-keys and the screen is read back with capture-pane.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "core/framebuffer.h"
#include "screens/terminal_render.h"
#include "testing/run_process.h"
#include "testkit/scratch.h"
#include "testing/test_screen.h"
#include "testing/tmux_session.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;

constexpr int kCols = 80, kRows = 30;

std::string Visible(const CapturedScreen& s, int row) {
  std::string line;
  if (row < static_cast<int>(s.size()))
    for (const CapturedCell& c : s[row]) line += c.text;
  return line;
}

// The colour a symbol cell shows for a screen colour, as tmux reports it.
std::string Expected(TerminalKind kind, Rgb c) {
  if (kind == TerminalKind::k16) return std::to_string(NearestAnsiColour(c));
  return "2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b);
}

// The lines the text screen shows for `table` (a /T run).
void ReadTextScreen(const std::string& table, std::vector<std::string>* lines) {
  ProcessResult text = RunProcess({TABVIEW_BINARY, table, "/T"}, "/", {"TABVIEW_DISPLAY=text"});
  ASSERT_EQ(text.exit_status, 0) << text.err;
  for (size_t at = 0, nl; (nl = text.out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines->push_back(text.out.substr(at, nl - at));
}

class TerminalInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    tmux = TmuxSession::Start(kCols, kRows);
    ASSERT_TRUE(tmux) << "tmux did not start";
    ASSERT_TRUE(tmux->Type("echo before-the-charts"));
    ASSERT_TRUE(tmux->SendKey("Enter"));
    ASSERT_TRUE(tmux->WaitForText("before-the-charts\n" + std::string(TmuxSession::kPrompt)));
  }

  // Checks the terminal is as before the run: main screen with the earlier
  // text and a fresh prompt, cursor visible, typed keys echoed.
  void ExpectRestored() {
    // The earlier text is back and the shell waits at a fresh prompt.
    ASSERT_TRUE(tmux->WaitUntil([](const std::string& c) {
      size_t end = c.find_last_not_of(" \n");
      size_t start = c.rfind('\n', end);
      std::string last = c.substr(start == std::string::npos ? 0 : start + 1,
                                  end == std::string::npos ? 0 : end + 1 - (start + 1));
      return c.find("before-the-charts") != std::string::npos &&
             last + " " == TmuxSession::kPrompt;
    })) << tmux->last_capture();
    EXPECT_EQ(tmux->Query("#{alternate_on}"), "0");
    EXPECT_EQ(tmux->Query("#{cursor_flag}"), "1");
    ASSERT_TRUE(tmux->Type("echo-is-on"));
    EXPECT_TRUE(tmux->WaitForText(std::string(TmuxSession::kPrompt) + "echo-is-on", 3000))
        << tmux->last_capture();
    tmux->SendKey("C-u");
  }

  void Run(const std::string& command) {
    ASSERT_TRUE(tmux->Type(command));
    ASSERT_TRUE(tmux->SendKey("Enter"));
  }

  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(TerminalInTmux, SymbolScreensShowTextAndColumnsThenTheTerminalComesBack) {
  for (TerminalKind kind : {TerminalKind::kTrueColor, TerminalKind::k16}) {
    SCOPED_TRACE(TerminalKindName(kind));
    Run(std::string("TABVIEW_DISPLAY=terminal TABVIEW_TERMINAL=") + TerminalKindName(kind) + " " +
        SHOW_SCREENS_BINARY);
    ASSERT_TRUE(tmux->WaitForText(kTestSummary[4])) << tmux->last_capture();
    EXPECT_EQ(tmux->Query("#{alternate_on}"), "1");
    EXPECT_EQ(tmux->Query("#{cursor_flag}"), "0");

    CapturedScreen screen = ParseCapture(tmux->Capture(true));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Visible(screen, i).rfind(kTestSummary[i], 0), 0u) << i;
    Framebuffer fb(*FindScreenMode(12));
    std::vector<TestColumn> columns;
    FillTestScreen(fb, 1, &columns);
    for (const TestColumn& c : columns) {
      // A cell in the middle of the column, well below its top.
      int col = (c.x1 + c.x2) / 2 * kCols / 640;
      int row = (c.top + 470) / 2 * kRows / 480 - 1;
      ASSERT_LT(row, static_cast<int>(screen.size()));
      ASSERT_LT(col, static_cast<int>(screen[row].size()));
      const CapturedCell& cell = screen[row][col];
      std::string want = Expected(kind, fb.palette()[c.colour]);
      EXPECT_TRUE(cell.bg == want || (cell.fg == want && cell.text == "\u2588"))
          << "column at x=" << c.x1 << ": cell " << col << "," << row << " '" << cell.text
          << "' fg " << cell.fg << " bg " << cell.bg << ", want " << want;
    }

    if (kind == TerminalKind::k16) {
      // A larger terminal: the screen is drawn again, a 4:3 picture of
      // 107x40 cells from column 6.
      ASSERT_TRUE(tmux->Resize(120, 40));
      ASSERT_TRUE(tmux->WaitForText(std::string(6, ' ') + kTestSummary[0])) << tmux->last_capture();
    }
    ASSERT_TRUE(tmux->SendKey("Space"));
    ASSERT_TRUE(tmux->WaitForText("Screen two")) << tmux->last_capture();
    ASSERT_TRUE(tmux->SendKey("F5"));  // one function key: one screen
    ASSERT_TRUE(tmux->WaitForText("screens done")) << tmux->last_capture();
    ExpectRestored();
  }
}

TEST_F(TerminalInTmux, SignalsAndCrashesRestoreTheTerminal) {
  ScratchFolder dir;
  const std::string pid_file = dir / "pid";
  for (std::string how : {"C-c", "SIGTERM", "SIGHUP", "abort", "segv"}) {
    SCOPED_TRACE(how);
    unlink(pid_file.c_str());
    // A fresh screen with the earlier text, as a crash report may scroll.
    Run("printf '\\033[H\\033[2J'; echo before-the-charts");
    ASSERT_TRUE(tmux->WaitUntil([](const std::string& c) {
      return c.rfind("before-the-charts\n" + std::string(TmuxSession::kPrompt), 0) == 0;
    })) << tmux->last_capture();
    const bool crash = how == "abort" || how == "segv";
    // In sanitizer builds a crash goes on to the sanitizer's report, whose
    // length depends on the build; the crash itself is what counts here.
    Run("sh -c 'echo $$ > " + pid_file + "; exec env TABVIEW_DISPLAY=terminal TABVIEW_TERMINAL=16 " +
        "ASAN_OPTIONS=handle_segv=0 " + SHOW_SCREENS_BINARY + (crash ? " --crash=" + how : "") + "'");
    ASSERT_TRUE(tmux->WaitForText(kTestSummary[4])) << tmux->last_capture();
    if (how == "C-c" || crash) {
      tmux->SendKey(how == "C-c" ? "C-c" : "Space");
    } else {
      pid_t pid = 0;
      std::ifstream(pid_file) >> pid;
      ASSERT_GT(pid, 0);
      kill(pid, how == "SIGTERM" ? SIGTERM : SIGHUP);
    }
    ExpectRestored();
    EXPECT_EQ(tmux->last_capture().find("screens done"), std::string::npos);
  }
}

TEST_F(TerminalInTmux, ViewerChartScreensInTheTerminal) {
  const std::string table = std::string(VIEWER_SOURCE_DIR) + "/../examples/example.tab";
  std::vector<std::string> summary;
  ASSERT_NO_FATAL_FAILURE(ReadTextScreen(table, &summary));
  ASSERT_GE(summary.size(), 5u);
  while (!summary[3].empty() && summary[3].back() == ' ') summary[3].pop_back();

  Run(std::string("TABVIEW_DISPLAY=terminal TABVIEW_TERMINAL=truecolor ") + TABVIEW_BINARY + " " + table);
  ASSERT_TRUE(tmux->WaitForText(summary[3])) << tmux->last_capture();
  CapturedScreen screen = ParseCapture(tmux->Capture(true));
  for (int i = 0; i < 5; ++i) {
    std::string line = summary[i];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_EQ(Visible(screen, i).rfind(line, 0), 0u) << "'" << Visible(screen, i) << "'";
  }
  // Histogram columns: runs of at least three cells one above the other in
  // one colour that is neither black nor white, below the summary.
  int columns = 0;
  for (int col = 0; col < kCols; ++col) {
    int run = 0;
    std::string last;
    for (int row = 6; row < static_cast<int>(screen.size()); ++row) {
      const CapturedCell* cell = col < static_cast<int>(screen[row].size()) ? &screen[row][col] : nullptr;
      std::string bg = cell ? cell->bg : "";
      bool coloured = !bg.empty() && bg != "2;0;0;0" && bg != "2;255;255;255";
      run = coloured && (bg == last || run == 0) ? run + 1 : (coloured ? 1 : 0);
      last = bg;
      if (run == 3) ++columns;
    }
  }
  EXPECT_GE(columns, 4) << tmux->Capture(true);
  const std::string first = tmux->Capture();
  ASSERT_TRUE(tmux->SendKey("Space"));
  ASSERT_TRUE(tmux->WaitUntil([&](const std::string& c) {
    return c.find(summary[3]) != std::string::npos && c != first;  // screen 2
  })) << tmux->last_capture();
  ASSERT_TRUE(tmux->SendKey("Space"));
  ExpectRestored();
}

// The words of `line`, split at blanks.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  for (size_t at = 0; at < line.size();) {
    const size_t start = line.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const size_t end = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// A 60x20 terminal for a mode of 80x30 characters: each summary row shows
// the summary's words and figures whole, in order, with nothing run into
// them, up to where the row ends; one line says a larger terminal shows
// every label.  Arrow keys advance and are taken whole, and afterwards the
// summary stands on the normal screen.
TEST_F(TerminalInTmux, ASmallTerminalShowsTheSummaryWholeAndKeepsItAfterwards) {
  const std::string table = std::string(VIEWER_SOURCE_DIR) + "/../examples/example.tab";
  std::vector<std::string> summary;
  ASSERT_NO_FATAL_FAILURE(ReadTextScreen(table, &summary));
  ASSERT_EQ(summary.size(), 5u);

  ASSERT_TRUE(tmux->Resize(60, 20));
  Run(std::string("TABVIEW_DISPLAY=terminal TABVIEW_TERMINAL=truecolor ") + TABVIEW_BINARY + " " +
      table);
  const std::string notice = "A larger terminal (80x30 or more) shows every label.";
  for (int screen = 1; screen <= 2; ++screen) {
    SCOPED_TRACE(screen);
    ASSERT_TRUE(tmux->WaitUntil([&](const std::string& c) {
      return c.find(notice) != std::string::npos && c.find(screen == 1 ? "Milliseconds" : "Bytes") !=
                                                         std::string::npos;
    })) << tmux->last_capture();
    const CapturedScreen shown = ParseCapture(tmux->Capture(true));
    for (int row = 0; row < 5; ++row) {
      const std::vector<std::string> want = Words(summary[row]);
      const std::vector<std::string> got = Words(Visible(shown, row));
      ASSERT_GE(got.size(), 3u) << Visible(shown, row);
      ASSERT_LE(got.size(), want.size()) << Visible(shown, row);
      EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin())) << Visible(shown, row);
    }
    EXPECT_EQ(Visible(shown, 19).rfind(notice, 0), 0u) << Visible(shown, 19);
    ASSERT_TRUE(tmux->SendKey(screen == 1 ? "Down" : "Up"));
  }
  // Back at a fresh prompt, with nothing of the arrow keys left on its line.
  ExpectRestored();
  std::string after = tmux->Capture();
  // The summary on the normal screen, wrapped at 60 columns by the terminal.
  after.erase(std::remove(after.begin(), after.end(), '\n'), after.end());
  for (std::string line : summary) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_NE(after.find(line), std::string::npos) << line << "\nin\n" << tmux->Capture();
  }
}

}  // namespace
}  // namespace tabview
