// linktest report through the built program: what it prints, writes and
// refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testing/processes.h"

namespace linktest {
namespace {

using testing::Child;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Ran {
  int status;
  std::string out, err;
};

Ran Linktest(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> argv = {LINKTEST_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  Child c(argv, dir);
  const int status = c.Wait();
  return {status, c.out(), c.err()};
}

TEST(ReportCliTest, TheSummaryTheCampaignGivesAndThePage) {
  const std::string dir = testing::TempDir("report-cli");
  Child make({MAKE_CAMPAIGN_BINARY, "c", "--arms", "2", "--calls", "4", "--seed", "5"}, dir);
  ASSERT_EQ(make.Wait(), 0) << make.err();
  // Without --html: the campaign's own summary, as text and as JSON.
  const Ran text = Linktest({"report", "c"}, dir);
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, Linktest({"campaign", "--summary", "c"}, dir).out);
  const Ran json = Linktest({"report", "c", "--json"}, dir);
  EXPECT_EQ(json.out, Linktest({"campaign", "--summary", "c", "--json"}, dir).out);
  // With --html: the page, and one line naming it.
  const Ran page = Linktest({"report", "c", "--html", "c.html"}, dir);
  EXPECT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(page.out.rfind("Report: c.html, 8 calls of 2 arms, ", 0), 0u) << page.out;
  const std::string html = Read(dir + "/c.html");
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("</html>"), std::string::npos);
  // A campaign stopped while a line was written: the line is left out and
  // said so, the calls before it are shown.
  std::ofstream(dir + "/c/campaign.jsonl", std::ios::app) << "{\"type\":\"call\",\"arm\":\"g7";
  const Ran torn = Linktest({"report", "c", "--html", "c.html"}, dir);
  EXPECT_EQ(torn.status, 0);
  EXPECT_NE(torn.err.find("its last line was cut short"), std::string::npos) << torn.err;
  EXPECT_EQ(torn.out.rfind("Report: c.html, 8 calls of 2 arms, ", 0), 0u) << torn.out;
  EXPECT_NE(Read(dir + "/c.html").find("its last line was cut short"), std::string::npos);
}

TEST(ReportCliTest, TablesUnreadableOnesNamedAndWhatIsRefused) {
  const std::string dir = testing::TempDir("report-tables");
  Child make({MAKE_CAMPAIGN_BINARY, "c", "--arms", "1", "--calls", "3", "--seed", "2"}, dir);
  ASSERT_EQ(make.Wait(), 0) << make.err();
  std::ofstream(dir + "/short.tab") << "too short";
  // A table that cannot be read is named and left out; the others make
  // one arm with --arm.
  const Ran run = Linktest({"report", "short.tab", "missing.tab", "--arm",
                            "g=c/g711-001.tab,c/g711-002.tab", "--html", "t.html"},
                           dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("linktest: report: short.tab: shorter than a table's header\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("linktest: report: missing.tab: "), std::string::npos) << run.err;
  EXPECT_NE(Read(dir + "/t.html").find("missing.tab: "), std::string::npos);
  const struct {
    std::vector<std::string> args;
    int status;
  } refused[] = {
      {{"report", "nothing.tab"}, 3},               // no table could be read
      {{"report", "nowhere/"}, 3},                  // no campaign log there
      {{"report", "c", "--arm", "g=c/g711-001.tab"}, 99},  // --arm is for tables
      {{"report", "c/g711-001.tab", "--arm", "bad"}, 99},
      {{"report", "c", "--html", "no/such/dir/x.html"}, 3},
  };
  for (const auto& r : refused) {
    const Ran result = Linktest(r.args, dir);
    EXPECT_EQ(result.status, r.status) << r.args[1] << " " << result.err;
    EXPECT_EQ(result.err.rfind("linktest: ", 0), 0u) << result.err;
  }
}

}  // namespace
}  // namespace linktest
