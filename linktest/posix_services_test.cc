// The real table files in a temporary folder: the reserved file, the
// table given its name, and the results kept where tabview finds them.
#include "posix_services.h"

#include <dirent.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "testing/processes.h"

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
  ASSERT_EQ(files.Reserve(dir + "/run1.tab", 640), "");
  const std::vector<std::string> reserved = Listing(dir);
  ASSERT_EQ(reserved.size(), 1u);
  EXPECT_EQ(reserved[0].rfind(".run1.tab.part-", 0), 0u) << reserved[0];
  std::string kept;
  EXPECT_EQ(files.WriteNew(dir + "/run1.tab", "the table", &kept), "");
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"run1.tab"});
  EXPECT_EQ(ReadFile(dir + "/run1.tab"), "the table");  // cut to its length

  ASSERT_EQ(files.Reserve(dir + "/run2.tab", 640), "");
  files.Discard();  // a run without a table leaves nothing
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"run1.tab"});
}

// The name taken during the run: the results go to a name of their own
// that tabview opens (not hidden, ending in .tab), and nothing is replaced.
TEST(PosixTableFilesTest, ResultsThatCannotTakeTheirNameAreKept) {
  const std::string dir = TempDir("files-kept");
  PosixTableFiles files;
  ASSERT_EQ(files.Reserve(dir + "/run1.tab", 640), "");
  std::ofstream(dir + "/RUN1.TAB") << "someone else's";
  std::ofstream(dir + "/run1-kept1.tab") << "an earlier one";
  std::string kept;
  EXPECT_THAT(files.WriteNew(dir + "/run1.tab", "the table", &kept), HasSubstr("appeared"));
  EXPECT_EQ(kept, dir + "/run1-kept2.tab");
  EXPECT_EQ(ReadFile(kept), "the table");
  EXPECT_EQ(ReadFile(dir + "/RUN1.TAB"), "someone else's");
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"RUN1.TAB", "run1-kept1.tab",
                                                     "run1-kept2.tab"}));
}

}  // namespace
}  // namespace linktest
