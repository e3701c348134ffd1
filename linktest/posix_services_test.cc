// The real table files in a temporary folder: the reserved file, the
// table given its name, and the results kept where tabview finds them.
#include "posix_services.h"

#include <dirent.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/fake_services.h"
#include "testing/processes.h"
#include "testkit/scratch.h"

namespace linktest {
namespace {

using ::testing::HasSubstr;
using testing::ReadFile;
using testing::TempDir;

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PosixTableFilesTest, TheReservedFileBecomesTheTable) {
  const std::string dir = TempDir("files-ok");
  PosixTableFiles files;
  ASSERT_TRUE(files.Reserve(dir + "/run1.tab", 640).ok());
  const std::vector<std::string> reserved = Listing(dir);
  ASSERT_EQ(reserved.size(), 1u);
  EXPECT_EQ(reserved[0].rfind(".run1.tab.part-", 0), 0u) << reserved[0];
  std::string kept;
  EXPECT_TRUE(files.WriteNew(dir + "/run1.tab", "the table", &kept).ok());
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"run1.tab"});
  EXPECT_EQ(ReadFile(dir + "/run1.tab"), "the table");  // cut to its length

  ASSERT_TRUE(files.Reserve(dir + "/run2.tab", 640).ok());
  files.Discard();  // a run without a table leaves nothing
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"run1.tab"});
}

// The name taken during the run: the results go to a name of their own
// that tabview opens (not hidden, ending in .tab), and nothing is replaced.
TEST(PosixTableFilesTest, ResultsThatCannotTakeTheirNameAreKept) {
  const std::string dir = TempDir("files-kept");
  PosixTableFiles files;
  ASSERT_TRUE(files.Reserve(dir + "/run1.tab", 640).ok());
  std::ofstream(dir + "/RUN1.TAB") << "someone else's";
  std::ofstream(dir + "/run1-kept1.tab") << "an earlier one";
  std::string kept;
  EXPECT_THAT(files.WriteNew(dir + "/run1.tab", "the table", &kept).message(), HasSubstr("appeared"));
  EXPECT_EQ(kept, dir + "/run1-kept2.tab");
  EXPECT_EQ(ReadFile(kept), "the table");
  EXPECT_EQ(ReadFile(dir + "/RUN1.TAB"), "someone else's");
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"RUN1.TAB", "run1-kept1.tab",
                                                     "run1-kept2.tab"}));
}

// The real table files and the fake answer Exists by one rule: a name is
// taken by an entry of its directory, as written, up to the case of ASCII
// letters; an existing runs/x.tab does not take Runs/x.tab.
TEST(TableFilesTest, TheFakeTakesNamesAsTheRealSideDoes) {
  const std::string dir = base::testkit::ScratchDir("table-files");
  std::filesystem::create_directory(dir + "/runs");
  std::ofstream(dir + "/runs/x.tab") << "x";
  PosixTableFiles real;
  testing::FakeTableFiles fake;
  fake.files[dir + "/runs/x.tab"] = "x";
  const struct {
    const char* name;
    bool taken;
  } cases[] = {
      {"/runs/x.tab", true}, {"/runs/X.TAB", true}, {"/Runs/x.tab", false},
      {"/runs/y.tab", false}, {"/x.tab", false},
  };
  for (const auto& c : cases) {
    const std::string name = dir + c.name;
    EXPECT_EQ(real.Exists(name), c.taken) << c.name;
    EXPECT_EQ(fake.Exists(name), c.taken) << c.name;
  }
}

// A new table is written whole under its name and never replaces a file.
TEST(TableFilesTest, WriteNewNeverReplaces) {
  const std::string dir = base::testkit::ScratchDir("write-new");
  PosixTableFiles real;
  std::string kept;
  ASSERT_TRUE(real.WriteNew(dir + "/a.tab", "table", &kept).ok());
  EXPECT_TRUE(kept.empty());
  const base::Status again = real.WriteNew(dir + "/A.TAB", "other", &kept);
  EXPECT_EQ(again.message(), "cannot write " + dir +
                                 "/A.TAB: it appeared during the run (or a name differing only "
                                 "in case did)");
  std::ifstream in(dir + "/a.tab");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "table");
  EXPECT_TRUE(std::filesystem::exists(kept)) << "the results are kept";
}

}  // namespace
}  // namespace linktest
