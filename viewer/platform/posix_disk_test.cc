/*
 * Checks the real disk against a scratch folder that is filled anew for each test. SetUp lays out
 * files, nested folders, links and a FIFO, and the tests look them up or read them by name.
 * Lookups are expected to answer with the spelling stored on disk, failed reads with a Status
 * whose message starts with the path.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/disk.h"
#include "testkit/scratch.h"
#include "platform/posix_disk.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;

class PosixDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    dir_.Write("run1.tab", "one");
    // Each of the next two pairs differs only in case, so the file system must tell case apart.
    // TWICE.TAB matches both names of its pair and neither exactly, which is what makes it
    // ambiguous.
    dir_.Write("Both.tab", "upper");
    dir_.Write("both.tab", "lower");
    dir_.Write("twice.TAB", "a");
    dir_.Write("Twice.tab", "b");
    ASSERT_EQ(mkdir((dir_ / "Data").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ / "Data/Sub").c_str(), 0755), 0);
    dir_.Write("Data/Sub/deep.tab", "deep");
    ASSERT_EQ(mkdir((dir_ / "folder.tab").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir_ / "pipe.tab").c_str(), 0644), 0);
    // Link targets are relative to the link's own folder, so these work wherever the test is run
    // from.
    ASSERT_EQ(symlink("run1.tab", (dir_ / "link.tab").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.tab", (dir_ / "dangling.tab").c_str()), 0);
    ASSERT_EQ(symlink("Data", (dir_ / "dlink").c_str()), 0);
  }

  ScratchFolder dir_;
};

TEST_F(PosixDiskTest, FindsOrdinaryFilesWithoutRegardToCase) {
  const struct {
    const char* name;
    const char* found;  // nullptr: missing
  } cases[] = {
      {"run1.tab", "run1.tab"},
      {"RUN1.tab", "run1.tab"},
      {"RUN1.TAB", "run1.tab"},
      {"BOTH.tab", nullptr},          // two case-blind matches, none exact: refused
      {"Both.tab", "Both.tab"},       // an exact match wins
      {"both.tab", "both.tab"},
      {"TWICE.TAB", nullptr},
      {"DATA/SUB/DEEP.tab", "Data/Sub/deep.tab"},
      {"DLINK/SUB/DEEP.tab", "dlink/Sub/deep.tab"},
      {"LINK.tab", "link.tab"},       // a link to an ordinary file counts
      {"DANGLING.tab", nullptr},
      {"FOLDER.tab", nullptr},        // a directory is no ordinary file
      {"PIPE.tab", nullptr},          // nor is a FIFO, and it is never opened
      {"NOWHERE/RUN1.tab", nullptr},  // a directory that does not exist
      {"RUN1.tab/X.tab", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> found =
        PosixDisk().FindOrdinaryFile(dir_.path() + "/" + c.name);
    if (c.found == nullptr) {
      EXPECT_FALSE(found) << c.name << " -> " << found.value_or("");
    } else {
      EXPECT_EQ(found.value_or("(missing)"), dir_.path() + "/" + c.found) << c.name;
    }
  }
}

TEST_F(PosixDiskTest, RelativeNamesResolveFromTheCurrentDirectory) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  const auto found = PosixDisk().FindOrdinaryFile("DATA/SUB/DEEP.TAB");
  const auto missing = PosixDisk().FindOrdinaryFile("vantor.tab");
  // The current directory belongs to the whole process, so it is put back before the results are
  // checked.
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(found.value_or(""), "Data/Sub/deep.tab");
  EXPECT_FALSE(missing);
}

TEST_F(PosixDiskTest, ReadsWholeFileUpToTheLimit) {
  std::string bytes;
  int64_t length = 0;
  ASSERT_TRUE(PosixDisk().ReadFile(dir_ / "Both.tab", 100, &bytes, &length).ok());
  EXPECT_EQ(bytes, "upper");
  EXPECT_EQ(length, 5);
  // With a limit of 2 only "up" arrives, yet the length is still the file's full 5, which shows
  // the caller that the text was cut.
  ASSERT_TRUE(PosixDisk().ReadFile(dir_ / "Both.tab", 2, &bytes, &length).ok());
  EXPECT_EQ(bytes, "up");
  EXPECT_EQ(length, 5);
}

// Nothing ever writes to the FIFO, so an open that waited for a writer would hang this test
// instead of failing it.
TEST_F(PosixDiskTest, ReadFailuresAreStatusesAndNeverBlock) {
  const struct {
    const char* name;
    const char* message_end;
  } cases[] = {
      {"missing.tab", ": cannot open it: No such file or directory"},
      {"pipe.tab", ": cannot read it: not an ordinary file"},  // opened without waiting
      {"folder.tab", ": cannot read it: not an ordinary file"},
  };
  for (const auto& c : cases) {
    // Filled beforehand, so the check for an empty string proves that a failed read clears old
    // contents.
    std::string bytes = "stale";
    int64_t length = 7;
    const Status s = PosixDisk().ReadFile(dir_ / c.name, 100, &bytes, &length);
    EXPECT_EQ(s.code(), StatusCode::kCannotRead);
    EXPECT_EQ(s.message(), (dir_ / c.name) + c.message_end);
    EXPECT_EQ(bytes, "");
  }
}

}  // namespace
}  // namespace tabview
