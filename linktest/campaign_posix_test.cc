// The real campaign folder: what each step does, and a failure's one line
// naming its file once.
#include "campaign_posix.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/processes.h"

namespace linktest {
namespace {

using testing::ReadFile;
using testing::TempDir;

// Takes one log through the store's whole life, and sets it aside twice to reach the numbered
// name.
TEST(PosixCampaignStoreTest, MakesAppendsReadsAndSetsAside) {
  const std::string dir = TempDir("campaign_store") + "/c";
  PosixCampaignStore store;
  ASSERT_TRUE(store.MakeFolder(dir).ok());
  const std::string log = dir + "/campaign.jsonl";
  ASSERT_TRUE(store.Append(log, "one", -1).ok());
  ASSERT_TRUE(store.Append(log, "two", 2).ok());  // cut to "on" first
  // The old content must be replaced by Read, not added to.
  std::string text = "old";
  ASSERT_TRUE(store.Read(log, &text).ok());
  EXPECT_EQ(text, "ontwo\n");
  std::string moved;
  ASSERT_TRUE(store.SetAside(log, &moved).ok());
  EXPECT_EQ(moved, log + ".interrupted");
  // The log was moved away, so this append creates it anew.
  ASSERT_TRUE(store.Append(log, "three", -1).ok());
  ASSERT_TRUE(store.SetAside(log, &moved).ok());
  EXPECT_EQ(moved, log + ".interrupted-2");
  EXPECT_EQ(ReadFile(moved), "three\n");
  EXPECT_FALSE(std::filesystem::exists(log));
}

TEST(PosixCampaignStoreTest, EachFailureIsOneLineNamingItsFileOnce) {
  const std::string dir = TempDir("campaign_store_fails");
  // The folder "none" does not exist, and neither open nor rename makes folders, so each step on
  // this path fails with ENOENT.
  const std::string gone = dir + "/none/campaign.jsonl";
  PosixCampaignStore store;
  std::string text, moved;
  EXPECT_EQ(store.MakeFolder(dir).message(),
            "cannot make the campaign folder " + dir + ": it exists already (give another --dir, "
            "or --resume " + dir + ")");
  EXPECT_EQ(store.Append(gone, "x", -1).message(),
            "cannot write " + gone + ": No such file or directory");
  EXPECT_EQ(store.Read(gone, &text).message(),
            "cannot read " + gone + ": No such file or directory");
  // ENOENT is not a taken name, so the search stops at the first try instead of going through all
  // the numbers.
  EXPECT_EQ(store.SetAside(gone, &moved).message(),
            "cannot set " + gone + " aside: No such file or directory");
  // A failed SetAside leaves the caller's string alone.
  EXPECT_EQ(moved, "");
}

}  // namespace
}  // namespace linktest
