// "/J" through the built program: the document parsed by a real JSON
// parser (Python's json module, app/json_output_check.py) and its figures
// checked against what "/T" prints for the same table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/run_process.h"
#include "testing/table_writer.h"
#include "testkit/scratch.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;

ProcessResult Tabview(const ScratchFolder& dir, std::vector<std::string> args) {
  args.insert(args.begin(), TABVIEW_BINARY);
  return RunProcess(args, dir.path(), {"TABVIEW_DISPLAY=text"});
}

TEST(JsonOutputTest, TheDocumentHoldsTheFiguresOfTheSummary) {
  ScratchFolder dir;
  const std::string examples = std::string(VIEWER_SOURCE_DIR) + "/../examples/example.tab";
  const struct {
    const char* name;
    std::string table;  // empty: the bundled example
  } tables[] = {
      {"example", ""},
      // quotes, a backslash and control bytes in the header, unknown records
      {"hostile", MakeTable({"say \"hi\" \\ \x1b[2J", "\x81\x9a\xfe", ""},
                            PaddedTo({{1000, "BSI"}, {1540, "CSI"}, {2080, "CSI"},
                                      {3000, "BSC"}, {4026, "CSC"}, {7000, "Q\"\\"},
                                      {100, "BJI"}, {1334, "EJI"}}, 10))},
      // no timed record and no jitter measurement: the special values
      {"untimed", MakeTable({"untimed", "", ""}, PaddedTo({{1000, "BSI"}, {1000, "ESI"}}, 4))},
      // the largest table: counts beyond the summary's fields
      {"largest", WithLength(MakeTable({}, PaddedTo({}, 32767)), 262379)},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    const std::string table = std::string(t.name) + ".tab";
    if (t.table.empty())
      ASSERT_EQ(RunProcess({"/bin/cp", examples, table}, dir.path()).exit_status, 0);
    else
      dir.Write(table, t.table);
    const ProcessResult json = Tabview(dir, {t.name, "/J"});
    const ProcessResult text = Tabview(dir, {t.name, "/T"});
    EXPECT_EQ(json.exit_status, 0);
    EXPECT_EQ(json.err, "");
    ASSERT_EQ(text.exit_status, 0);
    dir.Write("doc.json", json.out);
    dir.Write("summary.txt", text.out);
    const ProcessResult check = RunProcess(
        {"/usr/bin/python3", std::string(VIEWER_SOURCE_DIR) + "/app/json_output_check.py", "doc.json",
         "summary.txt"},
        dir.path());
    EXPECT_EQ(check.exit_status, 0) << check.out << check.err << json.out;
    EXPECT_EQ(check.out, "ok\n") << check.err;
    // "/T" beside "/J" changes nothing: the document.
    EXPECT_EQ(Tabview(dir, {t.name, "/T/J"}).out, json.out);
  }
}

TEST(JsonOutputTest, StandardOutputHoldsTheDocumentOrNothing) {
  ScratchFolder dir;
  dir.Write("short.tab", std::string(239, ' '));
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"short", "/J"}, 2,
       "tabview: short.tab: not a results table: 239 bytes is shorter than its 240-byte header\n"},
      // no document: a status a script can tell from a document's 0
      {{"missing", "/J"}, 1, "tabview: Can't open file MISSING.tab\n"},
      {{"/J"}, 1, "tabview: Can't open file VANTOR.TAB.\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = Tabview(dir, c.args);
    EXPECT_EQ(r.exit_status, c.status) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
}

// Records faster than the 54 ms grid: the document gives their times from
// the stamps, the whole-transfer rates and the turnaround as linktest
// measures them; every way of running says so once on standard error, and
// standard output is what it was.
TEST(JsonOutputTest, RecordsTooFastForTheGridAtFullResolution) {
  ScratchFolder dir;
  dir.Write("fast.tab", MakeTable({"fast", "", ""},
                                  PaddedTo({{1000, "BSI"}, {1003, "CSI"}, {1004, "CSI"}, {1004, "ESI"},
                                            {1004, "BSC"}, {1012, "CSC"}, {1070, "CSC"},
                                            {1070, "ESC"}, {2000, "BJI"}, {8482, "EJI"}},
                                           10)));
  const ProcessResult json = Tabview(dir, {"fast", "/J"});
  EXPECT_EQ(json.exit_status, 0);
  EXPECT_NE(json.out.find("\"times\": [0, 0],\n    \"times_ms\": [3, 1],\n    \"rate\": 512000\n"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"times_ms\": [8, 58],\n    \"rate\": 31030.303030303032\n"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"turnaround_ms\": 64.82,"), std::string::npos) << json.out;
  const std::string note =
      "tabview: fast.tab: records faster than the 54 ms grid can time count as 0 s; their times "
      "in milliseconds: linktest report fast.tab\n";
  EXPECT_EQ(json.err, note);
  const ProcessResult text = Tabview(dir, {"fast", "/T"});
  EXPECT_EQ(text.exit_status, 0);
  EXPECT_EQ(text.err, note);
  EXPECT_NE(text.out.find("1K recs:   2   Compr:%-99,999;"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace tabview
