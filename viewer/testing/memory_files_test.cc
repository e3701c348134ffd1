// The file system in memory follows the real side's name rule: the same
// tree, built on disk and in memory, answers every name the same way.
#include "testing/memory_files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix_disk.h"
#include "platform/posix_save_files.h"
#include "testkit/scratch.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;

// One tree: files (with bytes), directories, and FIFOs.
const std::vector<std::string> kFiles = {
    "run1.tab",     "Both.tab",       "both.tab",        "twice.TAB",    "Twice.tab",
    "Data/Sub/deep.tab", "Cases/one.tab", "cases/two.tab", "kind.tab/inner.tab", "KIND.TAB",
    "upper/RUN5.TAB"};
const std::vector<std::string> kDirectories = {"folder.tab", "empty"};
const std::vector<std::string> kFifos = {"pipe.tab"};

// Both file systems with the tree; paths below `root` ("" in memory).
struct Trees {
  Trees() {
    for (const std::string& f : kFiles) {
      for (size_t slash = f.find('/'); slash != std::string::npos; slash = f.find('/', slash + 1))
        mkdir(dir.At(f.substr(0, slash)).c_str(), 0755);
      dir.Write(f, f);
      memory.AddFile(f, f);
    }
    for (const std::string& d : kDirectories) {
      mkdir(dir.At(d).c_str(), 0755);
      memory.AddDirectory(d);
    }
    for (const std::string& p : kFifos) {
      mkfifo(dir.At(p).c_str(), 0644);
      memory.AddOther(p);
    }
  }
  ScratchFolder dir;
  MemoryFiles memory;
};

// Names and what they find (nullptr: nothing).
const struct {
  const char* name;
  const char* found;
} kFinds[] = {
    {"run1.tab", "run1.tab"},
    {"RUN1.TAB", "run1.tab"},
    {"./RUN1.TAB", "./run1.tab"},
    {"BOTH.tab", nullptr},        // two case-blind matches, none exact
    {"Both.tab", "Both.tab"},     // an exact match wins
    {"TWICE.TAB", nullptr},
    {"DATA/SUB/DEEP.TAB", "Data/Sub/deep.tab"},  // directories in another case
    {"data//sub/deep.tab", "Data/Sub/deep.tab"},
    {"CASES/one.tab", nullptr},   // the directory is ambiguous, though one holds it
    {"Cases/one.tab", "Cases/one.tab"},
    {"kind.tab", "KIND.TAB"},     // the directory of that name is no ordinary file
    {"KIND.TAB/INNER.TAB", "kind.tab/inner.tab"},  // nor the file a directory
    {"FOLDER.tab", nullptr},
    {"PIPE.tab", nullptr},        // a FIFO is no ordinary file
    {"EMPTY/x.tab", nullptr},
    {"NOWHERE/RUN1.tab", nullptr},
    {"RUN1.tab/X.tab", nullptr},
    {"", nullptr},
};

TEST(MemoryFilesTest, FindsWhatTheRealSideFinds) {
  Trees trees;
  for (const auto& c : kFinds) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> real = PosixDisk().FindOrdinaryFile(trees.dir.At(c.name));
    const std::optional<std::string> memory = trees.memory.FindOrdinaryFile(c.name);
    if (c.found == nullptr) {
      EXPECT_FALSE(real.has_value()) << *real;
      EXPECT_FALSE(memory.has_value()) << *memory;
    } else {
      EXPECT_EQ(real, trees.dir.At(c.found));
      EXPECT_EQ(memory, c.found);
    }
  }
}

TEST(MemoryFilesTest, ExistenceAndMovesFollowTheRealSide) {
  const struct {
    const char* name;
    bool exists;         // OrdinaryFileExists
    const char* refusal;  // a move onto it: the end of the failure, "" when it goes
  } cases[] = {
      {"run1.tab", true, "File exists"},
      {"RUN1.TAB", true, "run1.tab exists"},
      {"both.TAB", true, " exists"},      // two variants: either is named
      {"folder.TAB", false, "folder.tab exists"},  // no file, yet a move would replace it
      {"pipe.tab", false, "File exists"},
      {"upper/run5.tab", true, "RUN5.TAB exists"},
      {"UPPER/run5.tab", true, "No such file or directory"},  // found by the rule, moved to literally
      {"new.tab", false, ""},
      {"nowhere/new.tab", false, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Trees trees;
    PosixSaveFiles real;
    EXPECT_EQ(real.OrdinaryFileExists(trees.dir.At(c.name)), c.exists);
    EXPECT_EQ(trees.memory.OrdinaryFileExists(c.name), c.exists);
    const Status moved_real = real.Move(trees.dir.At("run1.tab"), trees.dir.At(c.name));
    const Status moved_memory = trees.memory.Move("run1.tab", c.name);
    if (std::string(c.refusal).empty()) {
      EXPECT_TRUE(moved_real.ok()) << moved_real.message();
      EXPECT_TRUE(moved_memory.ok()) << moved_memory.message();
    } else {
      EXPECT_TRUE(moved_real.message().ends_with(c.refusal)) << moved_real.message();
      EXPECT_TRUE(moved_memory.message().ends_with(c.refusal)) << moved_memory.message();
    }
  }
}

}  // namespace
}  // namespace tabview
