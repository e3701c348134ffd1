// The report in a real browser: headless chromium renders the page of a
// fixed campaign (three arms, one that never measured a call) once, and
// report_browser_check.py checks its DOM against `campaign --summary
// --json` and the log, its network log and its console.  Skipped where
// chromium is not installed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/processes.h"

namespace linktest {
namespace {

using testing::Child;

constexpr const char* kChromium = "/usr/bin/chromium";

TEST(ReportBrowserTest, ThePageInChromium) {
  if (access(kChromium, X_OK) != 0) GTEST_SKIP() << "chromium is not installed (setup.sh installs it)";
  const std::string dir = testing::TempDir("report-browser");
  Child make({MAKE_CAMPAIGN_BINARY, "fixed", "--arms", "3", "--calls", "6", "--unmeasured", "2",
              "--seed", "3"},
             dir);
  ASSERT_EQ(make.Wait(), 0) << make.err();
  Child report({LINKTEST_BINARY, "report", "fixed", "--html", "page.html"}, dir);
  ASSERT_EQ(report.Wait(), 0) << report.err();
  Child summary({LINKTEST_BINARY, "campaign", "--summary", "fixed", "--json"}, dir);
  ASSERT_EQ(summary.Wait(), 0) << summary.err();
  {
    FILE* f = std::fopen((dir + "/summary.json").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(summary.out().c_str(), f);
    std::fclose(f);
  }
  Child check({"/usr/bin/python3", std::string(LINKTEST_SOURCE_DIR) + "/report_browser_check.py",
               kChromium, "page.html", "summary.json", "fixed/campaign.jsonl", dir},
              dir);
  EXPECT_EQ(check.Wait(), 0) << check.out() << check.err();
  EXPECT_EQ(check.out(), "ok\n") << "the screenshot and the DOM are in " << dir;
}

}  // namespace
}  // namespace linktest
