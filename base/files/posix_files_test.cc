#include "files/posix_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "testkit/scratch.h"

namespace base {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each way of renaming keeps an existing file and moves a new name's file.
TEST(RenameNoReplaceTest, NeverReplacesWhicheverWayItGoes) {
  const std::string dir = testkit::ScratchDir("rename");
  const RenameLimits ways[] = {{}, {true, false}, {true, true}};
  for (const RenameLimits& limits : ways) {
    SCOPED_TRACE(testing::Message() << limits.no_rename_noreplace << limits.no_hard_links);
    std::ofstream(dir + "/from") << "new";
    std::ofstream(dir + "/kept") << "old";
    EXPECT_EQ(RenameNoReplace(dir + "/from", dir + "/kept", limits), EEXIST);
    EXPECT_EQ(Contents(dir + "/kept"), "old");
    EXPECT_EQ(Contents(dir + "/from"), "new");
    EXPECT_EQ(RenameNoReplace(dir + "/from", dir + "/to", limits), 0);
    EXPECT_EQ(Contents(dir + "/to"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir + "/from"));
    std::filesystem::remove(dir + "/to");
  }
}

TEST(WriteAllTest, WritesEveryByteAndTellsTheFailure) {
  const std::string dir = testkit::ScratchDir("write");
  const int fd = open((dir + "/f").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteAll(fd, "abc"), 0);
  EXPECT_EQ(WriteAllAt(fd, "XY", 2, 1), 0);
  close(fd);
  EXPECT_EQ(Contents(dir + "/f"), "aXY");
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(WriteAll(full, "x"), ENOSPC);
  close(full);
}

// Larger than one read's buffer, so that the pieces must be joined; the
// limit holds at its very byte; a missing file or a directory is its errno.
TEST(ReadWholeFileTest, ReadsEveryByteUpToTheLimit) {
  const std::string dir = testkit::ScratchDir("read");
  std::string text(200000, 'a');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>(i % 251);
  std::ofstream(dir + "/f", std::ios::binary) << text;
  std::string bytes = "old";
  EXPECT_EQ(ReadWholeFile(dir + "/f", &bytes), 0);
  EXPECT_EQ(bytes, text);
  EXPECT_EQ(ReadWholeFile(dir + "/f", &bytes, text.size()), 0);
  EXPECT_EQ(ReadWholeFile(dir + "/f", &bytes, text.size() - 1), EFBIG);
  EXPECT_EQ(ReadWholeFile(dir + "/missing", &bytes), ENOENT);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ReadWholeFile(dir, &bytes), EISDIR);
}

TEST(HiddenTemporaryTest, BesideThePathWithItsName) {
  EXPECT_EQ(HiddenTemporaryPattern("x.tab", "part"), ".x.tab.part-XXXXXX");
  EXPECT_EQ(HiddenTemporaryPattern("runs/x.tab", "tabview"), "runs/.x.tab.tabview-XXXXXX");
  EXPECT_EQ(HiddenTemporaryPattern("/x.tab", "part"), "/.x.tab.part-XXXXXX");
}

// The real side answers the name rule as the ones in memory do: a name is
// taken by an entry of its directory up to case, the directory as written.
TEST(NameTakenTest, OnTheRealFileSystem) {
  const std::string dir = testkit::ScratchDir("taken");
  std::filesystem::create_directory(dir + "/runs");
  std::ofstream(dir + "/runs/x.tab") << "x";
  EXPECT_TRUE(NameTaken(dir + "/runs/x.tab", PosixNames()));
  EXPECT_TRUE(NameTaken(dir + "/runs/X.TAB", PosixNames()));
  EXPECT_FALSE(NameTaken(dir + "/Runs/x.tab", PosixNames()));
  EXPECT_FALSE(NameTaken(dir + "/runs/y.tab", PosixNames()));
}

}  // namespace
}  // namespace base
