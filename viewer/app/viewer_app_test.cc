#include "app/viewer_app.h"

#include <algorithm>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "table/table_format.h"
#include "testing/memory_files.h"
#include "testing/fake_display.h"
#include "testing/table_writer.h"

namespace tabview {
namespace {

const std::string kTable = MakeTable(
    {"Head one", "Head two", "Head three"},
    PaddedTo({{0, "BSI"}, {500, "CSI"}, {750, "CSI"}, {750, "CSI"}, {1250, "CSI"},
              {2000, "BSC"}, {3026, "CSC"}, {4106, "CSC"}, {5132, "CSC"}, {6266, "CSC"},
              {1000, "BJI"}, {5000, "EJI"}}, 16));

const std::string kSummary =
    HeaderLine("Head one") + "\n" + HeaderLine("Head two") + "\n" + HeaderLine("Head three") + "\n" +
    "1K recs:   4   Compr: 3,793; 2,949.8;  33     un-cmp:   998;   961.8;   5\n"
    " Line turnaround time:  40.0 msec or up to  230.4 chars at 14,400 baud\n";

struct Viewer {
  MemoryFiles disk;
  StringTextOut out;
  StringByteOut document;
  StringByteOut errors;
  ModeSet graphics;  // modes the display offers
  int displays_made = 0;
  int dialogues = 0;
  std::string dialogue_table;  // the path the dialogue was given

  int operator()(const std::string& tail) {
    ViewerEnvironment env{disk, out, document, errors,
                          [this](std::unique_ptr<Display>* d) {
                            ++displays_made;
                            *d = std::make_unique<FakeDisplay>(graphics);
                            return Status::Ok();
                          },
                          [this](const std::string& table_path) {
                            ++dialogues;
                            dialogue_table = table_path;
                            return Status::Ok();
                          }};
    return RunViewer(tail, env);
  }
};

TEST(ViewerFlowTest, PhasesByCommandLine) {
  const struct {
    const char* tail;
    const char* file;
    std::set<int16_t> graphics;
    std::string out;
    int displays, dialogues;
  } cases[] = {
      {"/T", "vantor.tab", {}, kSummary, 0, 0},
      {"/t", "VANTOR.TAB", {12}, kSummary, 0, 0},
      {"run1 /t", "run1.tab", {}, kSummary, 0, 0},
      {"", "vantor.tab", {}, "Graphics screenmode required to display charts.\n", 1, 0},
      {"", "vantor.tab", {5, 6}, "Graphics screenmode required to display charts.\n", 1, 0},
      {"run1", "run1.tab", {}, "Graphics screenmode required to display charts.\n", 1, 0},
      // a display with graphics: the charts, the summary on the text screen
      // once they are gone, then the save dialogue for the default table
      // only
      {"", "vantor.tab", {12, 13}, kSummary, 1, 1},
      {"", "VANTOR.TAB", {12, 13}, kSummary, 1, 1},  // the table as it was found
      {"run1", "RUN1.tab", {12, 13}, kSummary, 1, 0},
      {"vantor", "vantor.tab", {1}, kSummary, 1, 0},
  };
  for (const auto& c : cases) {
    Viewer run;
    run.disk.AddFile(c.file, kTable);
    for (int16_t m : c.graphics) run.graphics.set(static_cast<size_t>(m));
    EXPECT_EQ(run(c.tail), 0) << c.tail;
    EXPECT_EQ(run.out.text(), c.out) << c.tail;
    // The table's third compressed record is within its second's
    // millisecond: too fast for the grid, said once on standard error.
    EXPECT_EQ(run.errors.str(), std::string("tabview: ") + c.file +
                                    ": records faster than the 54 ms grid can time count as 0 s; "
                                    "their times in milliseconds: linktest report " +
                                    c.file + "\n")
        << c.tail;
    EXPECT_EQ(run.displays_made, c.displays) << c.tail;
    EXPECT_EQ(run.dialogues, c.dialogues) << c.tail;
    if (c.dialogues > 0) {
      EXPECT_EQ(run.dialogue_table, c.file) << c.tail;
    }
  }
}

TEST(ViewerFlowTest, MissingTables) {
  const struct {
    const char* tail;
    const char* message;
  } cases[] = {
      {"", "Can't open file VANTOR.TAB.\n"},
      {"/T", "Can't open file VANTOR.TAB.\n"},
      {"run1", "Can't open file RUN1.tab\n"},
      {"run1.dat /t", "Can't open file RUN1.DAT.tab\n"},
      {"/T/T", "Can't open file /T.tab\n"},
  };
  for (const auto& c : cases) {
    Viewer run;
    run.disk.AddFile("other.tab", kTable);
    EXPECT_EQ(run(c.tail), 0);
    EXPECT_EQ(run.out.text(), c.message);
    EXPECT_EQ(run.errors.str(), "");
    EXPECT_EQ(run.disk.reads(), 0);
    EXPECT_EQ(run.displays_made, 0);
  }
}

TEST(ViewerFlowTest, FailuresAreOneLineOnStandardErrorAndEndTheRun) {
  const struct {
    std::string bytes;
    bool unreadable;
    std::string out;
    std::string error;
    int status;
  } cases[] = {
      {kTable, true, "", "tabview: vantor.tab: cannot read it: Input/output error\n",
       kExitCannotRead},
      {std::string(100, 'x'), false, "",
       "tabview: vantor.tab: not a results table: 100 bytes is shorter than its 240-byte header\n",
       kExitNotATable},
      {std::string(262380, 'x'), false, "",
       "tabview: vantor.tab: not a results table: 262380 bytes is longer than the largest "
       "table (262379 bytes, 32767 records)\n",
       kExitNotATable},
      {MakeTable({}, {{0, "BSI"}, {9, "AB\x1b"}, {54, "CSI"}, {108, "CSI"}, {162, "CSI"}}), false,
       "Unknown vantor.tab item:\n    0.01  AB\x1b\n",
       "tabview: vantor.tab: record 5 of 5 (CSI): sample 3 exceeds the capacity of the "
       "compressed series (2, half the record count)\n",
       kExitNotATable},
  };
  for (const auto& c : cases) {
    Viewer run;
    run.disk.AddFile("vantor.tab", c.bytes);
    if (c.unreadable) run.disk.FailReading("vantor.tab");
    run.graphics = Modes({12});
    EXPECT_EQ(run(""), c.status);
    EXPECT_EQ(run.out.text(), c.out);
    EXPECT_EQ(run.errors.str(), c.error);
    EXPECT_EQ(run.displays_made, 0);  // nothing after the failure runs
    EXPECT_EQ(run.dialogues, 0);
  }
}

// A name in an error line cannot steer the terminal: control characters,
// C1 controls (raw or as UTF-8) and bytes that are no UTF-8 show as '?'
// each, other UTF-8 stands.
TEST(ViewerFlowTest, ErrorLinesCarryNoControlOfTheTerminal) {
  const std::string name = "A\x1b[2JB\xC2\x9B" "C\x9B" "D\xFF" "E\xE2\x82" "F\xC3\xA9.tab";
  Viewer run;
  run.disk.AddFile(name, kTable);
  run.disk.FailReading(name);
  EXPECT_EQ(run("a\x1b[2Jb\xC2\x9B" "c\x9B" "d\xFF" "e\xE2\x82" "f\xC3\xA9"), kExitCannotRead);
  EXPECT_EQ(run.errors.str(),
            "tabview: A?[2JB?C?D?E??F\xC3\xA9.tab: cannot read it: Input/output error\n");
}

// Every short length of a table cut off: either loaded (exit 0, the summary
// after any unknown-item reports) or refused with one error line.
TEST(ViewerFlowTest, EveryLengthUpTo300Bytes) {
  const std::string full = MakeTable(
      {"\x1b]0;title\x07", "h2", "h3"},
      {{0, "BSI"}, {540, "CSI"}, {1080, "CSI"}, {1200, "ESI"}, {1300, "BJI"}, {5300, "EJI"},
       {0, "ESC"}, {0, "ESC"}});
  for (size_t length = 0; length <= 300; ++length) {
    Viewer run;
    run.disk.AddFile("vantor.tab", WithLength(full, length));
    const int status = run("/T");
    const std::string& out = run.out.text();
    const std::string& err = run.errors.str();
    if (length < 240) {
      EXPECT_EQ(status, kExitNotATable) << length;
      EXPECT_EQ(out, "") << length;
      EXPECT_EQ(err, "tabview: vantor.tab: not a results table: " + std::to_string(length) +
                         " bytes is shorter than its 240-byte header\n");
      continue;
    }
    if (status != 0) {
      // a begin record with no room for a sample, or a sample beyond it
      EXPECT_EQ(status, kExitNotATable) << length;
      EXPECT_EQ(err.rfind("tabview: vantor.tab: record ", 0), 0u) << length << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << length;
      EXPECT_EQ(out.find("1K recs"), std::string::npos) << length;
      continue;
    }
    EXPECT_EQ(err, "") << length;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n') % 2, 1) << length;  // 5 + 2 per report
    EXPECT_NE(out.find(HeaderLine("\x1b]0;title\x07") + "\nh2"), std::string::npos) << length;
  }
  // whole records: 1 (BSI, no room), 2 (one sample), 3 (a second sample
  // with room for one), 8 (all)
  const struct { size_t length; int status; } whole[] = {
      {248, kExitNotATable}, {256, 0}, {264, kExitNotATable}, {304, 0}};
  for (const auto& c : whole) {
    Viewer run;
    run.disk.AddFile("vantor.tab", WithLength(full, c.length));
    EXPECT_EQ(run("/T"), c.status) << c.length;
  }
}

// The largest table loads; one byte more is refused before any record.
TEST(ViewerFlowTest, LargestTable) {
  const std::string largest = WithLength(MakeTable({}, PaddedTo({}, 32767)), 262379);
  Viewer run;
  run.disk.AddFile("vantor.tab", largest);
  EXPECT_EQ(run("/T"), 0);
  EXPECT_EQ(run.errors.str(), "");
  EXPECT_EQ(run.out.text().substr(3 * 81, 16), "1K recs:   0   C");
}

}  // namespace
}  // namespace tabview
