#include "core/save_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "table/table_format.h"
#include "testing/temp_dir.h"
#include "platform/posix_disk.h"
#include "platform/posix_save_files.h"

namespace tabview {
namespace {

std::string Table() {
  std::string bytes;
  for (int i = 0; i < 240 + 8 * 40; ++i) bytes.push_back(static_cast<char>(i * 13 + 5));
  return bytes;
}

struct LimitsCase {
  const char* name;
  PosixSaveFilesLimits limits;
};

// Every way of renaming the real side has: renameat2, link and unlink, and
// the placeholder.
const LimitsCase kAllWays[] = {
    {"renameat2", {}},
    {"link and unlink", {.no_rename_noreplace = true}},
    {"placeholder", {.no_rename_noreplace = true, .no_hard_links = true}},
};

TEST(PosixSaveFilesTest, MovesWithoutLosingAByte) {
  for (const LimitsCase& way : kAllWays) {
    TempDir dir;
    dir.Write("VANTOR.TAB", Table());
    mkdir(dir.At("sub").c_str(), 0755);
    PosixSaveFiles files(PosixDisk(), way.limits);
    Status s = files.Move(dir.At("VANTOR.TAB"), dir.At("sub/run2.tab"));
    ASSERT_TRUE(s.ok()) << way.name << ": " << s.message();
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"sub"})) << way.name;
    EXPECT_EQ(dir.Read("sub/run2.tab"), Table()) << way.name;
  }
}

TEST(PosixSaveFilesTest, RefusesWhatWouldReplaceOrCannotBe) {
  struct Refusal {
    const char* name;
    std::string destination;
    const char* reason;
  } refusals[] = {
      {"destination exists", "run2.tab", "File exists"},
      {"destination exists in another case", "Run2.Tab", "run2.tab exists"},
      {"destination is a directory", "dir.tab", "File exists"},
      {"directory missing", "nodir/run2.tab", "No such file or directory"},
      {"parent is a file", "run2.tab/x.tab", "Not a directory"},
      {"name too long", std::string(300, 'n') + ".tab", "File name too long"},
  };
  for (const LimitsCase& way : kAllWays) {
    for (const Refusal& r : refusals) {
      TempDir dir;
      dir.Write("vantor.tab", Table());
      dir.Write("run2.tab", "keep me");
      mkdir(dir.At("dir.tab").c_str(), 0755);
      const std::set<std::string> before = dir.Names();
      PosixSaveFiles files(PosixDisk(), way.limits);
      Status s = files.Move(dir.At("vantor.tab"), dir.At(r.destination));
      const std::string what = std::string(way.name) + ", " + r.name;
      EXPECT_EQ(s.code(), StatusCode::kCannotWrite) << what;
      EXPECT_EQ(s.message(), "cannot rename " + dir.At("vantor.tab") + " to " +
                                 dir.At(r.destination) + ": " + r.reason)
          << what;
      EXPECT_EQ(dir.Names(), before) << what;
      EXPECT_EQ(dir.Read("vantor.tab"), Table()) << what;
      EXPECT_EQ(dir.Read("run2.tab"), "keep me") << what;
    }
  }
}

// /dev/shm is a memory file system on Linux: another file system than the
// temporary directory, unless both are the same here.
bool OnAnotherFileSystem(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev != sb.st_dev;
}

TEST(PosixSaveFilesTest, MovesToAnotherFileSystemByCopying) {
  TempDir here;
  TempDir there("/dev/shm");
  if (!OnAnotherFileSystem(here.path(), there.path())) GTEST_SKIP() << "no second file system";
  for (const LimitsCase& way : kAllWays) {
    here.Write("vantor.tab", Table());
    PosixSaveFiles files(PosixDisk(), way.limits);
    Status s = files.Move(here.At("vantor.tab"), there.At("run2.tab"));
    ASSERT_TRUE(s.ok()) << way.name << ": " << s.message();
    EXPECT_EQ(here.Names(), std::set<std::string>{}) << way.name;
    EXPECT_EQ(there.Names(), std::set<std::string>{"run2.tab"}) << way.name;  // no copy left over
    EXPECT_EQ(there.Read("run2.tab"), Table()) << way.name;
    std::remove(there.At("run2.tab").c_str());
  }
}

TEST(PosixSaveFilesTest, AMoveToAnotherFileSystemNeverReplaces) {
  TempDir here;
  TempDir there("/dev/shm");
  if (!OnAnotherFileSystem(here.path(), there.path())) GTEST_SKIP() << "no second file system";
  for (const LimitsCase& way : kAllWays) {
    for (const char* taken : {"run2.tab", "RUN2.tab"}) {
      here.Write("vantor.tab", Table());
      there.Write(taken, "keep me");
      PosixSaveFiles files(PosixDisk(), way.limits);
      Status s = files.Move(here.At("vantor.tab"), there.At("run2.tab"));
      EXPECT_EQ(s.code(), StatusCode::kCannotWrite) << way.name << " " << taken;
      EXPECT_EQ(here.Read("vantor.tab"), Table()) << way.name;
      EXPECT_EQ(there.Names(), std::set<std::string>{taken}) << way.name;
      EXPECT_EQ(there.Read(taken), "keep me") << way.name;
      std::remove(there.At(taken).c_str());
    }
  }
}

TEST(PosixSaveFilesTest, WritesTheIdentifierInPlace) {
  TempDir dir;
  dir.Write("run2.tab", Table());
  PosixSaveFiles files(PosixDisk());
  const std::string identifier(80, 'I');
  ASSERT_TRUE(files.WriteIdentifier(dir.At("run2.tab"), identifier).ok());
  EXPECT_EQ(dir.Read("run2.tab"), Table().replace(0, 80, identifier));
}

TEST(PosixSaveFilesTest, NeverCreatesTheFileForTheIdentifier) {
  TempDir dir;
  mkdir(dir.At("dir.tab").c_str(), 0755);
  PosixSaveFiles files(PosixDisk());
  const std::string identifier(80, 'I');
  const std::pair<const char*, const char*> cases[] = {
      {"gone.tab", "No such file or directory"},
      {"nodir/gone.tab", "No such file or directory"},
      {"dir.tab", "Is a directory"},
  };
  for (const auto& [name, reason] : cases) {
    Status s = files.WriteIdentifier(dir.At(name), identifier);
    EXPECT_EQ(s.code(), StatusCode::kCannotWrite) << name;
    EXPECT_EQ(s.message(), "cannot write the identifier into " + dir.At(name) + ": " + reason);
  }
  EXPECT_EQ(dir.Names(), std::set<std::string>{"dir.tab"});
  EXPECT_EQ(files.WriteIdentifier(dir.At("dir.tab"), "short").code(), StatusCode::kInternal);
}

TEST(PosixSaveFilesTest, ExistenceIsTheViewersNameMatching) {
  TempDir dir;
  dir.Write("RUN2.TAB", "x");
  dir.Write("Run3.tab", "x");
  dir.Write("RUN3.TAB", "x");
  mkdir(dir.At("dir.tab").c_str(), 0755);
  PosixSaveFiles files(PosixDisk());
  EXPECT_TRUE(files.OrdinaryFileExists(dir.At("RUN2.TAB")));
  EXPECT_TRUE(files.OrdinaryFileExists(dir.At("run2.tab")));
  EXPECT_TRUE(files.OrdinaryFileExists(dir.At("run3.tab")));  // two in other cases
  EXPECT_FALSE(files.OrdinaryFileExists(dir.At("dir.tab")));
  EXPECT_FALSE(files.OrdinaryFileExists(dir.At("run4.tab")));
  EXPECT_FALSE(files.OrdinaryFileExists(dir.At("DIR.TAB")));
}

}  // namespace
}  // namespace tabview
