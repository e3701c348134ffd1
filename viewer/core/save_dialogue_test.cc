/*
 * Runs SaveDialogue against a scripted console and files held in memory, then compares the status,
 * the remaining files and the transcript with what a case expects. Table builds the starting bytes
 * and Saved derives the bytes after a successful save, so a case fails if the move or the
 * identifier disturbs anything past byte 79. The table of cases covers the answers a user can
 * give; the last test makes the file operations fail.
 */
#include "core/save_dialogue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testing/fake_dialogue_console.h"
#include "testing/memory_files.h"

namespace tabview {
namespace {

const char kAsk[] = "Save results to file (Y/N)?";
const char kName[] = "Filename ( .TAB used as ext.) ?";
const char kId[] = "Enter an identifier, up to 80 characters.";

// A table whose every byte differs from its neighbours', so that any byte
// moved or lost shows.
std::string Table() {
  // 280 bytes, of which the first 80 are the header line to be overwritten. Values run 3, 10, 17
  // and so on modulo 256; as 7 is odd, none repeats within 256 bytes.
  std::string bytes;
  for (int i = 0; i < 240 + 8 * 5; ++i) bytes.push_back(static_cast<char>(i * 7 + 3));
  return bytes;
}

std::string Saved(const std::string& header) {
  std::string bytes = Table();
  std::string line = header;
  // Pads or cuts to 80, so the replacement keeps the file at 280 bytes: "first run" gets 71 blanks
  // after it, and a longer header loses its tail.
  line.resize(80, ' ');
  return bytes.replace(0, 80, line);
}

struct DialogueCase {
  const char* name;
  // Answers in the order they are read. Running out stands for the end of input, and a dialogue
  // that stops early may leave some unread.
  std::vector<std::string> script;
  StatusCode code;
  std::map<std::string, std::string> files_after;  // besides other.tab
  std::vector<std::string> shown;  // texts the transcript holds, in order
};

TEST(SaveDialogueTest, FollowsTheAnswers) {
  const std::string untouched = Table();
  const std::string hundred(100, 'h');
  // A lone y of either case means yes once blanks or quotes around it are dropped; yes, N and an
  // empty answer leave vantor.tab alone and still give kOk. A comma in the first answer or in the
  // filename asks again, whereas the identifier keeps commas, quotes and blanks as typed. A name
  // without a dot gains .tab, so run2 becomes run2.tab while run2.dat stays. An empty name ends
  // the dialogue without saving.
  const DialogueCase cases[] = {
      {"y", {"y", "run2", "first run"}, StatusCode::kOk, {{"run2.tab", Saved("first run")}}, {kId}},
      {"Y", {"Y", "run2", "x"}, StatusCode::kOk, {{"run2.tab", Saved("x")}}, {}},
      {"y with blanks", {" y ", "run2", "x"}, StatusCode::kOk, {{"run2.tab", Saved("x")}}, {}},
      {"y in quotes", {"\"y\"", "run2", "x"}, StatusCode::kOk, {{"run2.tab", Saved("x")}}, {}},
      {"yes", {"yes", "run2", "x"}, StatusCode::kOk, {{"vantor.tab", untouched}}, {}},
      {"N", {"N", "run2", "x"}, StatusCode::kOk, {{"vantor.tab", untouched}}, {}},
      {"empty answer", {"", "run2", "x"}, StatusCode::kOk, {{"vantor.tab", untouched}}, {}},
      {"comma, then y", {"a,b", "y", "run2", "x"}, StatusCode::kOk, {{"run2.tab", Saved("x")}},
       {kAsk, "a,b\nRedo from start\n", kAsk, kName}},
      {"comma in the name", {"y", "a,b", "run2", "x"}, StatusCode::kOk,
       {{"run2.tab", Saved("x")}}, {kName, "Redo from start\n", kName}},
      {"name with a dot", {"y", "run2.dat", "x"}, StatusCode::kOk, {{"run2.dat", Saved("x")}}, {}},
      {"name keeps its case", {"y", "Run2.TAB", "x"}, StatusCode::kOk,
       {{"Run2.TAB", Saved("x")}}, {}},
      {"quoted name keeps its blanks", {"y", "\" run 2\"", "x"}, StatusCode::kOk,
       {{" run 2.tab", Saved("x")}}, {}},
      {"existing name, then a new one", {"y", "other", "run3", "x"}, StatusCode::kOk,
       {{"run3.tab", Saved("x")}}, {"other\nfile already exists\n", kName, "run3\n", kId}},
      {"existing name in another case", {"y", "OTHER.tab", "run3", "x"}, StatusCode::kOk,
       {{"run3.tab", Saved("x")}}, {"file already exists\n"}},
      {"vantor exists", {"y", "vantor", ""}, StatusCode::kOk, {{"vantor.tab", untouched}},
       {"vantor\nfile already exists\n", kName}},
      {"empty name", {"y", "", "x"}, StatusCode::kOk, {{"vantor.tab", untouched}}, {}},
      {"identifier taken as typed", {"y", "run2", "  \"a, b\"  "}, StatusCode::kOk,
       {{"run2.tab", Saved("  \"a, b\"  ")}}, {}},
      {"100-character identifier", {"y", "run2", hundred}, StatusCode::kOk,
       {{"run2.tab", Saved(hundred.substr(0, 80))}}, {}},
      {"empty identifier", {"y", "run2", ""}, StatusCode::kOk, {{"run2.tab", Saved("")}}, {}},
      {"input ends at the first question", {}, StatusCode::kNoInput,
       {{"vantor.tab", untouched}}, {}},
      {"input ends at a redo", {","}, StatusCode::kNoInput, {{"vantor.tab", untouched}}, {}},
      {"input ends at the name", {"y"}, StatusCode::kNoInput, {{"vantor.tab", untouched}}, {}},
      {"input ends after file already exists", {"y", "vantor"}, StatusCode::kNoInput,
       {{"vantor.tab", untouched}}, {}},
      {"input ends at the identifier", {"y", "run2"}, StatusCode::kNoInput,
       {{"vantor.tab", untouched}}, {kId}},
  };
  for (const DialogueCase& c : cases) {
    FakeDialogueConsole console(c.script);
    MemoryFiles files;
    files.AddFile("vantor.tab", Table());
    // Supplies the name that the "other" cases clash with; it must survive with its contents
    // unchanged.
    files.AddFile("other.tab", "other");
    Status s = SaveDialogue(console, files, "vantor.tab");
    EXPECT_EQ(s.code(), c.code) << c.name << ": " << s.message();
    std::map<std::string, std::string> expected = c.files_after;
    expected["other.tab"] = "other";
    // Comparing the whole map also catches a leftover vantor.tab or a stray new file.
    EXPECT_EQ(files.files(), expected) << c.name;
    const std::string& shown = console.transcript();
    EXPECT_EQ(shown.rfind("<clear><discard>", 0), 0u) << c.name;
    size_t at = 0;
    for (const std::string& text : c.shown) {
      // Stepping past each match makes kAsk listed twice demand two separate prompts. The check
      // below is fatal because at would otherwise be npos and wrap round when the length is added.
      at = shown.find(text, at);
      ASSERT_NE(at, std::string::npos) << c.name << ": no [" << text << "] in order in\n" << shown;
      at += text.size();
    }
  }
}

TEST(SaveDialogueTest, ShowsTheQuestionsExactly) {
  FakeDialogueConsole console({"y", "run2", "id"});
  MemoryFiles files;
  files.AddFile("vantor.tab", Table());
  ASSERT_TRUE(SaveDialogue(console, files, "vantor.tab").ok());
  EXPECT_EQ(console.transcript(),
            "<clear><discard>Save results to file (Y/N)?y\n"
            "Filename ( .TAB used as ext.) ?run2\n"
            "Enter an identifier, up to 80 characters.\n"
            "id\n");
}

// The upper-case path shows that the table moved is the one passed in, not a fixed name.
TEST(SaveDialogueTest, MovesTheTableThatWasLoaded) {
  FakeDialogueConsole console({"y", "run2", "id"});
  MemoryFiles files;
  files.AddFile("VANTOR.TAB", Table());
  ASSERT_TRUE(SaveDialogue(console, files, "VANTOR.TAB").ok());
  EXPECT_EQ(files.files(), (std::map<std::string, std::string>{{"run2.tab", Saved("id")}}));
}

// The first two faults strike after the new name has passed its test, so the table must stay whole
// under its old name. The third strikes once the move is done, so run2.tab holds the old bytes and
// the message says which name the table now has.
TEST(SaveDialogueTest, AFailedMoveLeavesTheTableAndNamesBothFiles) {
  struct Fault {
    const char* name;
    void (*arrange)(MemoryFiles&);
    std::map<std::string, std::string> files_after;
    std::string message;
  } faults[] = {
      {"destination created before the move",
       [](MemoryFiles& f) { f.CreateBeforeMove("RUN2.TAB"); },
       {{"vantor.tab", Table()}, {"RUN2.TAB", "another file"}},
       "cannot rename vantor.tab to run2.tab: RUN2.TAB exists"},
      {"move refused", [](MemoryFiles& f) { f.FailMove("No such file or directory"); },
       {{"vantor.tab", Table()}},
       "cannot rename vantor.tab to run2.tab: No such file or directory"},
      {"identifier not written", [](MemoryFiles& f) { f.FailWrite("Input/output error"); },
       {{"run2.tab", Table()}},
       "cannot write the identifier into run2.tab: Input/output error "
       "(the table is now named run2.tab)"},
  };
  for (const Fault& fault : faults) {
    FakeDialogueConsole console({"y", "run2", "id"});
    MemoryFiles files;
    files.AddFile("vantor.tab", Table());
    fault.arrange(files);
    Status s = SaveDialogue(console, files, "vantor.tab");
    EXPECT_EQ(s.code(), StatusCode::kCannotWrite) << fault.name;
    EXPECT_EQ(s.message(), fault.message) << fault.name;
    EXPECT_EQ(files.files(), fault.files_after) << fault.name;
  }
}

}  // namespace
}  // namespace tabview
