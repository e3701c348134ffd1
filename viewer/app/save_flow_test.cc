// The save dialogue as the main flow reaches it: after the chart screens of
// the default table, with the path of the table actually loaded, and never
// when the command line names a table.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "core/save_dialogue.h"
#include "platform/terminal_text_out.h"
#include "testkit/child_process.h"
#include "testing/fake_display.h"
#include "testkit/scratch.h"
#include "testing/table_writer.h"
#include "app/viewer_app.h"
#include "app/run_save_dialogue.h"
#include "platform/posix_disk.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;
using base::testkit::RunOnPipes;
using base::testkit::ChildOutcome;

std::string Table() {
  return MakeTable({"Run of 22 December", "Modem A to modem B", "2400 bit/s"},
                   {{0, "BSI"}, {540, "CSI"}, {1134, "CSI"}, {1200, "ESI"},
                    {2000, "BSC"}, {2702, "CSC"}, {3404, "CSC"}, {3500, "ESC"},
                    {4000, "BJI"}, {4216, "EJI"}});
}

std::string Saved(std::string header) {
  header.resize(80, ' ');
  return Table().replace(0, 80, header);
}

TEST(SaveFlowTest, TheTableLoadedIsSavedOnlyWithoutATableName) {
  struct FlowCase {
    const char* name;
    const char* tail;
    std::map<std::string, std::string> after;
  } cases[] = {
      {"default table, found in another case", "", {{"run2.tab", Saved("by the flow")}}},
      {"table named", "vantor", {{"VANTOR.TAB", Table()}}},
      {"text only", "/T", {{"VANTOR.TAB", Table()}}},
  };
  for (const FlowCase& c : cases) {
    ScratchFolder dir;
    dir.Write("VANTOR.TAB", Table());
    std::string path = dir.path();
    std::string tail = c.tail;
    ChildOutcome run = RunOnPipes(
        [path, tail] {
          if (chdir(path.c_str()) != 0) return 99;
          TerminalTextOut out(stdout);
          FileByteOut document(stdout), errors(stderr);
          ViewerEnvironment env{PosixDisk(), out, document, errors,
                                [](std::unique_ptr<Display>* d) {
                                  // Every mode, no key waits: the chart
                                  // phase runs through to the main flow.
                                  *d = std::make_unique<FakeDisplay>(ModeSet().set());
                                  return Status::Ok();
                                },
                                [](const std::string& table) { return RunSaveDialogue(table); }};
          int status = RunViewer(tail, env);
          out.Finish();
          return status;
        },
        "y\nrun2\nby the flow\n");
    ASSERT_TRUE(run.finished) << c.name;
    EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.errors;
    EXPECT_EQ(dir.Files(), c.after) << c.name << "\n" << run.screen;
  }
}

// The built program, when this build has a display with graphics modes
// (TABVIEW_DISPLAY=png:DIR); skipped where it has none yet.
TEST(SaveFlowTest, TheProgramSavesTheDefaultTable) {
  ScratchFolder dir;
  dir.Write("Vantor.Tab", Table());
  std::string path = dir.path();
  ChildOutcome run = RunOnPipes(
      [path] {
        if (chdir(path.c_str()) != 0) return 99;
        setenv("TABVIEW_DISPLAY", ("png:" + path).c_str(), 1);
        execl(TABVIEW_BINARY, TABVIEW_BINARY, static_cast<char*>(nullptr));
        return 127;
      },
      "y\nrun2\nby the program\n");
  ASSERT_TRUE(run.finished);
  if (run.screen.find("Save results to file (Y/N)?") == std::string::npos) {
    GTEST_SKIP() << "no graphics display in this build: " << run.errors << run.screen;
  }
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  std::map<std::string, std::string> files = dir.Files();
  EXPECT_EQ(files.count("Vantor.Tab"), 0u);
  EXPECT_EQ(files["run2.tab"], Saved("by the program"));
}

}  // namespace
}  // namespace tabview
