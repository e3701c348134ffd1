// Runs the built tabview on tables in a fresh directory and compares what
// it prints, byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "display/screen_entries.h"
#include "testing/run_process.h"
#include "testing/table_writer.h"
#include "testkit/scratch.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;

ProcessResult Tabview(const ScratchFolder& dir, std::vector<std::string> args,
                      std::vector<std::string> env = {}) {
  args.insert(args.begin(), TABVIEW_BINARY);
  // The display with only the text screen, unless a case names another:
  // a desktop or terminal around the test must not change what it sees.
  env.insert(env.begin(), "TABVIEW_DISPLAY=text");
  return RunProcess(args, dir.path(), env);
}

// A header line that tries to clear the screen, colour text, retitle the
// window and ring the bell, and one in the PC character set.
const std::string kHostileHeader = "\x1b[2J\x1b[31mred\x1b]0;owned\x07\r\n\x7f";
const std::string kPcHeader = "\xc9\xcd\xbb Gr\x81\x9a" "e \xfe\xff";

const std::string kTable = MakeTable(
    {kHostileHeader, kPcHeader, ""},
    PaddedTo({{1000, "BSI"}, {1540, "CSI"}, {2080, "CSI"}, {2700, "CSI"}, {2710, "ESI"},
              {3000, "BSC"}, {4026, "CSC"}, {5052, "CSC"}, {6186, "CSC"}, {7000, "Q\x1b[H"},
              {100, "BJI"}, {1334, "EJI"}},
             16));

const std::string kSummary =
    "\u2190[2J\u2190[31mred\u2190]0;owned\u2022\u266a\u25d9\u2302" +
    std::string(80 - kHostileHeader.size(), ' ') + "\n" +
    "\u2554\u2550\u2557 Gr\u00fc\u00dce \u25a0\u00a0" + std::string(80 - kPcHeader.size(), ' ') +
    "\n" +
    std::string(80, ' ') + "\n" +
    "1K recs:   3   Compr: 1,896; 1,838.8;   5     un-cmp:   998;   966.4;   6\n"
    " Line turnaround time:  12.3 msec or up to   71.1 chars at 14,400 baud\n";

const std::string kUnknown = "Unknown vantor.tab item:\n    7.00  Q\u2190[\n";

TEST(EndToEndTest, TextOnlySummaryByteForByte) {
  ScratchFolder dir;
  dir.Write("Run1.TAB", kTable);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"run1", "/t"}, {"/T", "RUN1"}, {"run1/T"}, {"RUN1.TAB", "/T"}}) {
    const ProcessResult r = Tabview(dir, args);
    EXPECT_EQ(r.exit_status, 0) << args[0];
    EXPECT_EQ(r.out, kUnknown + kSummary) << args[0];
    EXPECT_EQ(r.err, "");
  }
}

TEST(EndToEndTest, PathsWithSlashTAreNames) {
  ScratchFolder dir;
  ASSERT_EQ(mkdir((dir / "tests").c_str(), 0755), 0);
  dir.Write("tests/t1.tab", kTable);
  const ProcessResult r = Tabview(dir, {"Tests/T1", "/T"});
  EXPECT_EQ(r.out, kUnknown + kSummary);
  const ProcessResult absolute = Tabview(dir, {dir / "tests/t1.tab", "/t"});
  EXPECT_EQ(absolute.out, kUnknown + kSummary);
}

TEST(EndToEndTest, WithoutGraphicsTheDefaultTableEndsWithTheMessage) {
  ScratchFolder dir;
  dir.Write("vantor.tab", kTable);
  const ProcessResult r = Tabview(dir, {});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, kUnknown + "Graphics screenmode required to display charts.\n");
  EXPECT_EQ(r.err, "");
}

// The window and terminal displays are a module beside the program, loaded
// only when a screen goes there: a program without it still does every
// other kind of run, and says clearly what is missing when it is needed.
class DisplayModuleTest : public ::testing::Test {
 protected:
  DisplayModuleTest() {
    dir_.Write("vantor.tab", kTable);
    std::filesystem::copy_file(TABVIEW_BINARY, alone_);
    EXPECT_EQ(chmod(alone_.c_str(), 0755), 0);
  }
  ProcessResult Run(std::vector<std::string> args, std::vector<std::string> env) {
    args.insert(args.begin(), alone_);
    return RunProcess(args, dir_.path(), env);
  }
  ScratchFolder dir_;
  const std::string alone_ = dir_ / "tabview";
};

TEST_F(DisplayModuleTest, WithoutTheModuleAutoGivesTheSummary) {
  const ProcessResult text = Run({"/T"}, {"TABVIEW_DISPLAY=auto", "DISPLAY=:0"});
  EXPECT_EQ(text.exit_status, 0);
  EXPECT_EQ(text.out, kUnknown + kSummary);
  const ProcessResult no_screen = Run({}, {"TABVIEW_DISPLAY=auto", "DISPLAY=", "WAYLAND_DISPLAY="});
  EXPECT_EQ(no_screen.out, kUnknown + "Graphics screenmode required to display charts.\n");
  EXPECT_EQ(no_screen.err, "");
  // A desktop is named, so a window was possible: the summary, as "/T"
  // gives it, and one line naming the package.
  const ProcessResult fallback = Run({}, {"TABVIEW_DISPLAY=auto", "DISPLAY=:0"});
  EXPECT_EQ(fallback.exit_status, 0);
  EXPECT_EQ(fallback.out, kUnknown + kSummary);
  EXPECT_EQ(fallback.err.rfind("tabview: ", 0), 0u) << fallback.err;
  EXPECT_NE(fallback.err.find("package tabview-screens"), std::string::npos) << fallback.err;
  EXPECT_EQ(fallback.err.find('\n'), fallback.err.size() - 1) << fallback.err;
  for (const char* kind : {"TABVIEW_DISPLAY=terminal", "TABVIEW_DISPLAY=window"}) {
    const ProcessResult forced = Run({}, {kind, "DISPLAY=:0"});
    EXPECT_EQ(forced.exit_status, 5) << kind;
    EXPECT_EQ(forced.err.rfind("tabview: cannot load the window and terminal displays: ", 0), 0u)
        << forced.err;
    EXPECT_NE(forced.err.find("tabview-screens.so"), std::string::npos) << forced.err;
    EXPECT_EQ(forced.out, kUnknown);
  }
}

#ifdef OTHER_BUILD_MODULE
// A module of another build is refused before anything of it but its
// identity is called (its entry point would abort).
TEST_F(DisplayModuleTest, AModuleOfAnotherBuildIsRefused) {
  std::filesystem::copy_file(OTHER_BUILD_MODULE, dir_ / "tabview-screens.so");
  for (const char* kind : {"TABVIEW_DISPLAY=terminal", "TABVIEW_DISPLAY=auto"}) {
    const ProcessResult r = Run({}, {kind, "DISPLAY=:0", "TABVIEW_TERMINAL=16"});
    EXPECT_EQ(r.exit_status, 5) << kind;
    EXPECT_EQ(r.err.rfind("tabview: " + (dir_ / "tabview-screens.so") +
                              ": the display module of another build (tabview 0.0.0, build other",
                          0),
              0u)
        << r.err;
    EXPECT_TRUE(r.err.ends_with(std::string("), not of this ") + BuildIdentity() + "\n")) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}
#endif

// Names of the table that are no ordinary file: missing, never opened, so
// a FIFO cannot make the run wait (the child is killed after a deadline).
TEST(EndToEndTest, DirectoryOrFifoNamedLikeATable) {
  ScratchFolder dir;
  ASSERT_EQ(mkfifo((dir / "vantor.tab").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir / "RUN1.tab").c_str(), 0755), 0);
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{}, "Can't open file VANTOR.TAB.\n"},
      {{"/T"}, "Can't open file VANTOR.TAB.\n"},
      {{"vantor.tab"}, "Can't open file VANTOR.TAB\n"},
      {{"run1", "/t"}, "Can't open file RUN1.tab\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = Tabview(dir, c.args);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(EndToEndTest, FailuresAndTheirExitStatuses) {
  ScratchFolder dir;
  dir.Write("short.tab", std::string(239, ' '));
  dir.Write("long.tab", std::string(262380, ' '));
  dir.Write("largest.tab", WithLength(MakeTable({}, PaddedTo({}, 32767)), 262379));
  dir.Write("ones.tab", std::string(240 + 8, '\xff'));
  dir.Write("zeros.tab", std::string(240 + 8, '\0'));
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    std::string out_start, err;
  } cases[] = {
      {{"short", "/T"}, {}, 2, "",
       "tabview: short.tab: not a results table: 239 bytes is shorter than its 240-byte header\n"},
      {{"long", "/T"}, {}, 2, "",
       "tabview: long.tab: not a results table: 262380 bytes is longer than the largest table "
       "(262379 bytes, 32767 records)\n"},
      {{"largest", "/T"}, {}, 0, std::string(80, ' ') + "\n", ""},
      {{"ones", "/T"}, {}, 0,
       "Unknown vantor.tab item:\n   -0.00  \u00a0\u00a0\u00a0\n"
       "\u00a0\u00a0\u00a0\u00a0\u00a0", ""},
      {{"zeros", "/T"}, {}, 0, "Unknown vantor.tab item:\n    0.00     \n" + std::string(80, ' '), ""},
      {{"largest"}, {"TABVIEW_DISPLAY=hologram"}, 5, "",
       "tabview: TABVIEW_DISPLAY=hologram: no such display (known: auto, window, terminal, text, png:DIR)\n"},
      {{"largest"}, {"TABVIEW_DISPLAY=png:"}, 5, "",
       "tabview: TABVIEW_DISPLAY=png: names no folder for the pictures (png:DIR)\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = Tabview(dir, c.args, c.env);
    EXPECT_EQ(r.exit_status, c.status) << c.args[0];
    EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start) << c.args[0];
    if (c.out_start.empty()) {
      EXPECT_EQ(r.out, "") << c.args[0];
    }
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
}

// --help, -h and --version only as the sole argument; any other command
// line names a table as before.
TEST(EndToEndTest, HelpAndVersionAsTheSoleArgument) {
  ScratchFolder dir;
  dir.Write("-h.tab", kTable);
  const ProcessResult help = Tabview(dir, {"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.out.rfind("Usage: tabview [NAME] [/T] [/J]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("TABVIEW_DISPLAY"), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(Tabview(dir, {"-h"}).out, help.out);
  const ProcessResult version = Tabview(dir, {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, "tabview 1.0.0\n");
  EXPECT_EQ(version.err, "");
  // Not alone: a table name and the switch, read as always.
  EXPECT_EQ(Tabview(dir, {"-h", "/T"}).out, kUnknown + kSummary);
  EXPECT_EQ(Tabview(dir, {"--version", "/T"}).out, "Can't open file --VERSION.tab\n");
}

TEST(EndToEndTest, LostStandardOutputIsAnError) {
  ScratchFolder dir;
  dir.Write("vantor.tab", kTable);
  const ProcessResult r =
      RunProcess({"/bin/sh", "-c", std::string(TABVIEW_BINARY) + " /T >/dev/full"}, dir.path());
  EXPECT_EQ(r.exit_status, 4);
  EXPECT_EQ(r.err, "tabview: cannot write to standard output\n");
}

// The bundled example is made from its record list by make_table.
TEST(EndToEndTest, MakeTableRebuildsTheExample) {
  ScratchFolder dir;
  const std::string examples = std::string(VIEWER_SOURCE_DIR) + "/../examples";
  const ProcessResult made = RunProcess(
      {MAKE_TABLE_BINARY, examples + "/example.txt", dir / "example.tab"}, dir.path());
  ASSERT_EQ(made.exit_status, 0) << made.err;
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(slurp(dir / "example.tab"), slurp(examples + "/example.tab"));

  dir.Write("bad.txt", "header1 fine\n100 CSI\nnot a record\n");
  const ProcessResult bad = RunProcess({MAKE_TABLE_BINARY, "bad.txt", "bad.tab"}, dir.path());
  EXPECT_EQ(bad.exit_status, 1);
  EXPECT_EQ(bad.err, "make_table: bad.txt:3: expected STAMP ITEM\n");
}

// The README's first command.
TEST(EndToEndTest, BundledExample) {
  const ProcessResult r = RunProcess({TABVIEW_BINARY, "examples/example", "/T"},
                                     std::string(VIEWER_SOURCE_DIR) + "/..");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5);
  EXPECT_NE(r.out.find("1K recs:  60   Compr:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Line turnaround time:"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tabview
