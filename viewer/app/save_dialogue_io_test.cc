// The save dialogue through its real input paths: a pseudo-terminal and a
// pipe, on real files in a scratch directory, run in a child process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "core/save_dialogue.h"
#include "core/status.h"
#include "testkit/child_process.h"
#include "testing/table_writer.h"
#include "testkit/scratch.h"
#include "app/run_save_dialogue.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;
using base::testkit::RunOnTerminal;
using base::testkit::RunOnPipes;
using base::testkit::TerminalStep;
using base::testkit::ChildOutcome;

// The prompts must match the dialogue's wording exactly: the terminal steps wait for them and the
// screen checks search for them.
const char kAsk[] = "Save results to file (Y/N)?";
const char kName[] = "Filename ( .TAB used as ext.) ?";
const char kId[] = "Enter an identifier, up to 80 characters.";
// Cursor home, then erase the display. Expected at the very start of a terminal run; on a pipe no
// escape byte may appear at all.
const char kClear[] = "\x1b[H\x1b[2J";
const char kInputEnded[] =
    "tabview: the input ended while a question waited; nothing was saved\n";

// A 240-byte header and 30 records of 8 bytes, 480 in all. As 11 is odd, i * 11 + 1 takes all 256
// byte values before repeating (1, 12, 23, ...), so a shifted, dropped or translated byte shows up
// in a comparison.
std::string Table() {
  std::string bytes;
  for (int i = 0; i < 240 + 8 * 30; ++i) bytes.push_back(static_cast<char>(i * 11 + 1));
  return bytes;
}

// The table as it should be after a save: the identifier, cut or padded with blanks to 80 bytes,
// replaces the first 80, and the other 400 stay as they were.
std::string Saved(std::string header) {
  header.resize(80, ' ');
  return Table().replace(0, 80, header);
}

// What the program does after the chart screens, in the scratch directory.
std::function<int()> Dialogue(const ScratchFolder& dir) {
  // The closure takes its own copy of the path, so it does not refer back to the folder object.
  std::string path = dir.path();
  return [path] {
    if (chdir(path.c_str()) != 0) return 99;
    Status s = RunSaveDialogue("vantor.tab");
    if (!s.ok()) {
      std::string line = "tabview: " + s.message() + "\n";
      // Written straight to descriptor 2, so no buffer needs flushing before the child ends.
      ssize_t ignored = write(2, line.data(), line.size());
      (void)ignored;
    }
    return ExitCodeFor(s);
  };
}

// One scripted dialogue and its expected outcome, run by both the pipe and the terminal test.
// Shows, EndsAt and Fails each return a changed copy, so they can be chained onto Case() inside
// the list.
struct IoCase {
  std::string name;
  std::vector<std::string> lines;             // typed, each ended by Enter
  std::map<std::string, std::string> after;   // besides other.tab
  std::vector<std::string> shown;             // on the screen, in this order
  const char* waits_at = nullptr;  // the input ends while this question
  int times = 0;                   //   waits for the `times`th time
  int exit_code = 0;
  std::string error;               // standard error

  IoCase Shows(std::vector<std::string> texts) const {
    IoCase c = *this;
    c.shown = std::move(texts);
    return c;
  }
  // Leaves exit_code at 0: input that runs out is reported on standard error, yet the run still
  // counts as a success.
  IoCase EndsAt(const char* question, int nth) const {
    IoCase c = *this;
    c.waits_at = question;
    c.times = nth;
    c.error = kInputEnded;
    return c;
  }
  // Builds the line just as Dialogue() prints a failed Status, prefix and newline included.
  IoCase Fails(std::string message) const {
    IoCase c = *this;
    c.exit_code = kExitCannotWrite;
    c.error = "tabview: " + message + "\n";
    return c;
  }
};

IoCase Case(std::string name, std::vector<std::string> lines,
            std::map<std::string, std::string> after) {
  IoCase c;
  c.name = std::move(name);
  c.lines = std::move(lines);
  c.after = std::move(after);
  return c;
}

std::vector<IoCase> Cases() {
  const std::string untouched = Table();
  // Two letters make the cut visible: the first 80 characters are 50 a's and 30 b's.
  const std::string hundred = std::string(50, 'a') + std::string(50, 'b');
  // The dialogue takes 255 of these characters; with ".tab" the name has 259, more than the 255
  // bytes a Linux file name may have.
  const std::string too_long(300, 'n');
  // For runs that save nothing. A successful save renames vantor.tab, so those cases list only the
  // new file.
  const std::map<std::string, std::string> kept = {{"vantor.tab", untouched}};
  return {
      Case("y", {"y", "run2", "first run"}, {{"run2.tab", Saved("first run")}})
          .Shows({kAsk, kName, kId}),
      Case("Y", {"Y", "run2", "x"}, {{"run2.tab", Saved("x")}}),
      Case("y with blanks", {" y ", "run2", "x"}, {{"run2.tab", Saved("x")}}),
      Case("y in quotes", {"\"y\"", "run2", "x"}, {{"run2.tab", Saved("x")}}),
      Case("yes", {"yes"}, kept),
      Case("N", {"N"}, kept),
      Case("empty answer", {""}, kept),
      Case("comma", {"a,b", "y", "run2", "x"}, {{"run2.tab", Saved("x")}})
          .Shows({kAsk, "Redo from start", kAsk, kName}),
      Case("name with a dot", {"y", "run2.dat", "x"}, {{"run2.dat", Saved("x")}}),
      Case("file already exists, then a new name", {"y", "other", "run3", "x"},
           {{"run3.tab", Saved("x")}})
          .Shows({kName, "file already exists", kName, kId}),
      Case("exists in another case", {"y", "OTHER", "run3", "x"}, {{"run3.tab", Saved("x")}})
          .Shows({"file already exists"}),
      Case("vantor", {"y", "vantor", ""}, kept).Shows({"file already exists", kName}),
      Case("empty name", {"y", ""}, kept),
      Case("100-character identifier", {"y", "run2", hundred},
           {{"run2.tab", Saved(hundred.substr(0, 80))}}),
      Case("empty identifier", {"y", "run2", ""}, {{"run2.tab", Saved("")}}),
      Case("identifier in UTF-8",
           {"y", "run2", "Pr\xc3\xbc" "fung 5\xc2\xb0" "C \xe2\x98\xba \xe2\x82\xac"},
           {{"run2.tab", Saved("Pr\x81" "fung 5\xf8" "C \x01 ?")}}),
      Case("input ends at the first question", {}, kept).EndsAt(kAsk, 1),
      Case("input ends after a redo", {","}, kept).EndsAt(kAsk, 2),
      Case("input ends at the name", {"y"}, kept).EndsAt(kName, 1),
      Case("input ends after file already exists", {"y", "other"}, kept).EndsAt(kName, 2),
      Case("input ends at the identifier", {"y", "run2"}, kept).EndsAt(kId, 1),
      Case("directory missing", {"y", "nodir/run2", "x"}, kept)
          .Fails("cannot rename vantor.tab to nodir/run2.tab: No such file or directory"),
      Case("name refused", {"y", too_long, "x"}, kept)
          .Fails("cannot rename vantor.tab to " + too_long.substr(0, 255) +
                 ".tab: File name too long"),
  };
}

// other.tab is the name already taken in the "file already exists" cases, and a bystander that
// must come through every run unchanged.
void Prepare(const ScratchFolder& dir) {
  dir.Write("vantor.tab", Table());
  dir.Write("other.tab", "other");
}

// Each search starts behind the previous match, so a text listed twice must appear twice: kAsk,
// "Redo from start", kAsk needs a second question after the redo. A failed ASSERT leaves only this
// helper, not the calling test.
void ExpectShown(const std::string& screen, const IoCase& c, const char* path) {
  size_t at = 0;
  for (const std::string& text : c.shown) {
    at = screen.find(text, at);
    ASSERT_NE(at, std::string::npos) << path << ", " << c.name << ": no [" << text
                                     << "] in order in\n" << screen;
    at += text.size();
  }
}

TEST(SaveDialogueIoTest, ScriptedInputThroughAPipe) {
  for (const IoCase& c : Cases()) {
    ScratchFolder dir;
    Prepare(dir);
    std::string input;
    // A case without lines gives empty input, so the first question already meets the end; an
    // empty line still sends its newline.
    for (const std::string& line : c.lines) input += line + "\n";
    ChildOutcome run = RunOnPipes(Dialogue(dir), input);
    ASSERT_TRUE(run.finished) << c.name << ": still running";
    EXPECT_TRUE(run.exited) << c.name;
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(run.errors, c.error) << c.name;
    auto expected = c.after;
    expected["other.tab"] = "other";
    // The whole folder is compared, so a leftover temporary file or a surviving vantor.tab fails
    // the case too.
    EXPECT_EQ(dir.Files(), expected) << c.name;
    ExpectShown(run.screen, c, "pipe");
    EXPECT_EQ(run.screen.find('\x1b'), std::string::npos) << c.name << ": no screen to clear";
    if (c.waits_at != nullptr) {
      // The question's line is ended, so the error line on a shared
      // terminal stands on its own line.
      const std::string question = c.waits_at;
      EXPECT_EQ(run.screen.substr(run.screen.rfind(question)), question + "\n") << c.name;
    }
  }
}

TEST(SaveDialogueIoTest, TypedAtATerminal) {
  for (const IoCase& c : Cases()) {
    ScratchFolder dir;
    Prepare(dir);
    std::string keys;
    // The Enter key sends a carriage return, not a newline.
    for (const std::string& line : c.lines) keys += line + "\r";
    // All the answers go in at the first question, so later ones wait as type-ahead and must
    // survive until their question is asked.
    std::vector<TerminalStep> steps = {{kAsk, 1, keys}};
    // For input that ends, a further step waits until the question has appeared the given number
    // of times and then hangs up.
    if (c.waits_at != nullptr) steps.push_back({c.waits_at, c.times, "", 0, true});
    ChildOutcome run = RunOnTerminal(Dialogue(dir), steps);
    ASSERT_TRUE(run.finished) << c.name << ": still running";
    auto expected = c.after;
    expected["other.tab"] = "other";
    EXPECT_EQ(dir.Files(), expected) << c.name;
    ExpectShown(run.screen, c, "terminal");
    EXPECT_EQ(run.screen.rfind(kClear, 0), 0u) << c.name << ": screen cleared first";
    if (c.waits_at != nullptr) continue;  // hung up: no settings left to compare
    EXPECT_TRUE(run.exited) << c.name;
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(run.errors, c.error) << c.name;
    ASSERT_TRUE(run.have_settings) << c.name;
    EXPECT_EQ(run.after.c_lflag, run.before.c_lflag) << c.name << ": terminal restored";
    // Every line as the program echoes it.
    for (const std::string& line : c.lines) {
      // Characters beyond the 255th are refused with one bell each: the 300-character name echoes
      // 255 letters and 45 bells.
      const size_t bells = line.size() > 255 ? line.size() - 255 : 0;  // ASCII lines
      const std::string echoed = line.substr(0, 255) + std::string(bells, '\a') + "\r\n";
      EXPECT_NE(run.screen.find(echoed), std::string::npos) << c.name << ": " << line;
    }
  }
}

TEST(SaveDialogueIoTest, SavesToAnotherFileSystem) {
  ScratchFolder dir;
  ScratchFolder there("/dev/shm");
  struct stat a, b;
  // rename() cannot cross file systems, so this case only means something when the two folders are
  // on different devices.
  if (stat(dir.path().c_str(), &a) != 0 || stat(there.path().c_str(), &b) != 0 ||
      a.st_dev == b.st_dev) {
    GTEST_SKIP() << "no second file system";
  }
  Prepare(dir);
  ChildOutcome run = RunOnPipes(Dialogue(dir), "y\n" + there.At("run2") + "\nmoved\n");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  // The table must be gone from its old folder: a save moves it rather than leaving a copy.
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"other.tab", "other"}}));
  EXPECT_EQ(there.Files(), (std::map<std::string, std::string>{{"run2.tab", Saved("moved")}}));
}

TEST(SaveDialogueIoTest, TerminalLineEditing) {
  ScratchFolder dir;
  Prepare(dir);
  // The identifier's edits leave two accented letters and a blank, so 252 L's fit before the limit
  // of 255 and the other 8 ring the bell. The header then keeps 80 characters: those 3 and 77 L's.
  const std::string long_line(260, 'L');
  // Backspace in both forms, an arrow key, a tab, then a line too long.
  ChildOutcome run = RunOnTerminal(
      Dialogue(dir), {{kAsk, 1, "n\x7fy\r"}, {kName, 1, "rum\x08n\x1b[D\t" "2\r"},
                      {kId, 1, "\xc3\xa9" "t\xc3\xa9\x7f\x7f" "\xc3\xa9 " + long_line + "\r"}});
  ASSERT_TRUE(run.finished);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{
                              {"other.tab", "other"},
                              {"run2.tab", Saved("\x82\x82 " + long_line.substr(0, 77))}}));
  // Erasing echoes backspace, blank, backspace. In the name below, the arrow key and the tab leave
  // no echo and no character.
  EXPECT_NE(run.screen.find("?n\b \by\r\n"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("?rum\b \bn2\r\n"), std::string::npos) << run.screen;
  // 255 characters taken, 7 more ring the bell.
  EXPECT_NE(run.screen.find(long_line.substr(0, 252) + "\a\a\a\a\a\a\a\a\r\n"),
            std::string::npos);
  // One set of terminal settings is recorded for each of the three steps, taken while the dialogue
  // is waiting for keys.
  ASSERT_EQ(run.at_steps.size(), 3u);
  for (const struct termios& t : run.at_steps) {
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "no canonical mode, no terminal echo";
  }
}

// The built program after its chart screens (drawn to pictures, which wait
// for no key): function keys typed into the file name are no part of it,
// whichever form the terminal sends them in.
TEST(SaveDialogueIoTest, TheProgramLeavesFunctionKeysOutOfTheName) {
  // The Linux console form has a second '[', itself a valid final byte of an escape sequence; a
  // reader stopping there would leave the 'A' in the name.
  const struct {
    const char* name;
    const char* keys;
  } cases[] = {
      {"F1 of the Linux console", "\x1b[[A"},
      {"cursor up", "\x1b[A"},
      {"F1 as SS3", "\x1bOP"},
      {"F5 with parameters", "\x1b[15~"},
      {"Ctrl+Right", "\x1b[1;5C"},
  };
  const std::string table =
      MakeTable({"Keys", "Modem A to modem B", "2400 bit/s"},
                {{0, "BSI"}, {540, "CSI"}, {1200, "ESI"}, {2000, "BSC"}, {2702, "CSC"}, {3500, "ESC"}});
  // Only the first 80 bytes change; the other two header lines and the records stay.
  const std::string saved = std::string("x") + std::string(79, ' ') + table.substr(80);
  for (const auto& c : cases) {
    for (bool terminal : {true, false}) {
      // The pictures get a folder of their own, so that dir.Files() holds nothing but the table.
      ScratchFolder dir, pictures;
      dir.Write("vantor.tab", table);
      std::string path = dir.path(), display = "png:" + pictures.path();
      // Runs in the child, so the changed directory, environment and program image do not touch
      // the test process. Without arguments the program opens vantor.tab.
      auto program = [path, display] {
        if (chdir(path.c_str()) != 0) return 99;
        setenv("TABVIEW_DISPLAY", display.c_str(), 1);
        execl(TABVIEW_BINARY, TABVIEW_BINARY, static_cast<char*>(nullptr));
        // Reached only when execl fails, as a successful call does not return.
        return 127;
      };
      // Letters on both sides show a sequence that is cut short as well as one that swallows too
      // much: only "abcd" passes.
      const std::string name = std::string("ab") + c.keys + "cd";
      ChildOutcome run = terminal ? RunOnTerminal(program, {{kAsk, 1, "y\r" + name + "\rx\r"}})
                                  : RunOnPipes(program, "y\n" + name + "\nx\n");
      const std::string where = std::string(c.name) + (terminal ? ", terminal" : ", pipe");
      ASSERT_TRUE(run.finished) << where;
      EXPECT_EQ(run.exit_code, 0) << where << ": " << run.errors << run.screen;
      EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"abcd.tab", saved}})) << where;
    }
  }
}

TEST(SaveDialogueIoTest, SignalsRestoreTheTerminal) {
  struct SignalCase {
    const char* name;
    TerminalStep step;
    int signal;
  } cases[] = {
      {"Ctrl-C at the first question", {kAsk, 1, "\x03"}, SIGINT},
      {"Ctrl-C at the name", {kName, 1, "\x03"}, SIGINT},
      {"Ctrl-\\ at the identifier", {kId, 1, "\x1c"}, SIGQUIT},
      {"SIGTERM at the identifier", {kId, 1, "", SIGTERM}, SIGTERM},
      {"SIGHUP at the name", {kName, 1, "", SIGHUP}, SIGHUP},
  };
  for (const SignalCase& c : cases) {
    ScratchFolder dir;
    Prepare(dir);
    ChildOutcome run = RunOnTerminal(Dialogue(dir), {{kAsk, 1, "y\rrun2\r"}, c.step});
    ASSERT_TRUE(run.finished) << c.name;
    // The child must die of the signal itself, not exit with a code, so that its parent can see
    // what ended it.
    EXPECT_FALSE(run.exited) << c.name;
    EXPECT_EQ(run.signal, c.signal) << c.name;
    ASSERT_TRUE(run.have_settings) << c.name;
    EXPECT_EQ(run.after.c_lflag, run.before.c_lflag) << c.name << ": terminal restored";
    // Even at the identifier, the last question, nothing has been renamed or rewritten yet.
    EXPECT_EQ(dir.Files(),
              (std::map<std::string, std::string>{{"other.tab", "other"}, {"vantor.tab", Table()}}))
        << c.name;
  }
}

}  // namespace
}  // namespace tabview
