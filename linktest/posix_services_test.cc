#include "posix_services.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "testing/fake_services.h"
#include "testkit/scratch.h"

namespace linktest {
namespace {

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
