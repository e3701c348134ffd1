/*
 * Checks the percentile rule on small lists, then reads one stored log and compares its summary
 * with figures worked out by hand. The same summary is then written as table and JSON, and both
 * must show those figures. The log's four arms cover a mixed result, a single measured call, no
 * measured call and no finished call.
 */
#include "campaign_summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace linktest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

// The check is an EXPECT because ASSERT macros return without a value and cannot stand in a
// function that returns one. A parse error is thus reported, but the summary is still made.
CampaignSummary FixedSummary() {
  std::ifstream in(std::string(LINKTEST_TESTDATA) + "/campaign_fixed.jsonl", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const LogRead read = ParseCampaignLog(s.str());
  EXPECT_EQ(read.error, "");
  return Summarize(read.log);
}

TEST(CampaignSummaryTest, NearestRankOnTheSortedValues) {
  EXPECT_FALSE(NearestRank({}, 50).has_value());
  // For one value, 5 / 100 * 1 is 0.05, which rounds up to rank 1, so every percentile is that
  // value.
  EXPECT_EQ(NearestRank({7}, 5), 7);
  EXPECT_EQ(NearestRank({7}, 95), 7);
  EXPECT_EQ(NearestRank({4, 1, 3, 2}, 50), 2);  // the lower middle value
  // 0.95 * 4 is 3.8, so the rank is 4, the largest value.
  EXPECT_EQ(NearestRank({4, 1, 3, 2}, 95), 4);
  std::vector<double> twenty;
  // Filled from 20 down to 1, so the results are right only if the values are sorted first.
  for (int i = 20; i >= 1; --i) twenty.push_back(i);
  EXPECT_EQ(NearestRank(twenty, 95), 19);  // rank 19 of 20
  EXPECT_EQ(NearestRank(twenty, 5), 1);
  EXPECT_EQ(NearestRank(twenty, 50), 10);
}

// The figures of testdata/campaign_fixed.jsonl, worked out by hand.
TEST(CampaignSummaryTest, TheFixedLogsFiguresByHand) {
  const CampaignSummary s = FixedSummary();
  ASSERT_EQ(s.arms.size(), 4u);
  const ArmSummary& good = s.arms[0];
  EXPECT_EQ(good.arm, "good");
  EXPECT_EQ(good.planned, 5);
  EXPECT_EQ(good.calls, 5);
  EXPECT_EQ(good.connected, 4);
  EXPECT_EQ(good.connected_pct, 80.0);
  EXPECT_EQ(good.measured, 3);
  EXPECT_EQ(good.measured_pct, 60.0);
  // Four of the five calls have a handshake time: the median is rank 2, and p95 is rank 4 (3.8
  // rounded up).
  EXPECT_EQ(good.handshake_median_ms, 12000);  // of 11, 12, 13, 14 s
  EXPECT_EQ(good.handshake_p95_ms, 14000);
  EXPECT_EQ(good.compressible_median, 1100);   // of the measured calls only
  // Of three measured calls, p5 is rank 1 (0.15 rounded up), the smallest value, and the median is
  // rank 2.
  EXPECT_EQ(good.compressible_p5, 1000);
  EXPECT_EQ(good.incompressible_median, 280);
  EXPECT_EQ(good.incompressible_p5, 260);
  EXPECT_EQ(good.turnaround_median_ms, 190);
  EXPECT_EQ(good.retrains, 3);  // 1 + 2: a call's first reply with the figure
  EXPECT_EQ(good.calls_with_retrains, 2);
  // The counts are equal, so the names decide the order.
  EXPECT_THAT(good.other_outcomes, ElementsAre(Pair("busy", 1), Pair("carrier_lost", 1)));

  const ArmSummary& one = s.arms[1];  // one measured call: every figure is its own
  EXPECT_EQ(one.calls, 1);
  EXPECT_EQ(one.measured_pct, 100.0);
  EXPECT_EQ(one.handshake_median_ms, 9000);
  EXPECT_EQ(one.handshake_p95_ms, 9000);
  EXPECT_EQ(one.compressible_p5, 1500);
  EXPECT_EQ(one.incompressible_median, 290);
  // No reply gave a count, so the figure is absent and not 0.
  EXPECT_FALSE(one.retrains.has_value());
  EXPECT_TRUE(one.other_outcomes.empty());

  const ArmSummary& none = s.arms[2];  // no call measured
  EXPECT_EQ(none.calls, 3);
  // Three calls without a connection give a real 0 percent, unlike the absent share of the arm
  // with no calls below.
  EXPECT_EQ(none.connected_pct, 0.0);
  EXPECT_FALSE(none.handshake_median_ms.has_value());
  EXPECT_FALSE(none.compressible_median.has_value());
  EXPECT_FALSE(none.turnaround_median_ms.has_value());
  EXPECT_THAT(none.other_outcomes, ElementsAre(Pair("busy", 2), Pair("no_answer", 1)));

  const ArmSummary& empty = s.arms[3];  // described, no call finished
  EXPECT_EQ(empty.calls, 0);
  EXPECT_FALSE(empty.connected_pct.has_value());
}

TEST(CampaignSummaryTest, TheTableAndTheJsonShowTheSameFigures) {
  const CampaignSummary s = FixedSummary();
  const std::string table = SummaryTable(s);
  std::vector<std::string> lines;
  std::stringstream in(table);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Two heading rows and one row for each of the four arms.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_THAT(lines[0], HasSubstr("handshake s"));
  // The cells of a row, apart where two blanks or more stand.
  auto cells = [](const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < line.size()) {
      size_t end = line.find("  ", at);
      if (end == std::string::npos) end = line.size();
      out.push_back(line.substr(at, end - at));
      at = line.find_first_not_of(' ', end);
    }
    return out;
  };
  EXPECT_THAT(cells(lines[2]), ElementsAre("good", "5/5", "4 80%", "3 60%", "12.0", "14.0",
                                           "1,100", "1,000", "280", "260", "190.0", "3",
                                           "busy 1, carrier_lost 1"));
  EXPECT_THAT(cells(lines[3]), ElementsAre("one", "1/5", "1 100%", "1 100%", "9.0", "9.0",
                                           "1,500", "1,500", "290", "290", "150.0", "-", "-"));
  // With no calls there is nothing to take a share of, so the count stands beside a "-" instead of
  // a percentage.
  EXPECT_THAT(cells(lines[5]), ElementsAre("empty", "0/5", "0 -", "0 -", "-", "-", "-", "-",
                                           "-", "-", "-", "-", "-"));
  // Columns line up: every row's calls end where the heading's do.
  for (size_t i = 2; i < lines.size(); ++i) {
    // Each arm has 5 planned calls, so "/5" marks the end of its right-aligned cell. That end must
    // match the last letter of "calls", the widest cell in the column.
    EXPECT_EQ(lines[i].find("/5") + 2, lines[0].find("calls") + 5) << lines[i];
  }

  const std::string doc = json::Write(SummaryJson(s));
  // This fixes the order of the keys and the form of the numbers: counts are written plain, shares
  // and times with a decimal point.
  EXPECT_THAT(doc, HasSubstr("{\"arm\":\"good\",\"planned\":5,\"calls\":5,\"connected\":4,"
                             "\"connected_pct\":80.0,\"measured\":3,\"measured_pct\":60.0,"
                             "\"handshake_ms\":{\"median\":12000.0,\"p95\":14000.0},"
                             "\"compressible_rate\":{\"median\":1100.0,\"p5\":1000.0},"
                             "\"incompressible_rate\":{\"median\":280.0,\"p5\":260.0},"
                             "\"turnaround_ms\":{\"median\":190.0},\"retrains\":3,"
                             "\"calls_with_retrains\":2,\"other_outcomes\":"
                             "[{\"outcome\":\"busy\",\"calls\":1},"
                             "{\"outcome\":\"carrier_lost\",\"calls\":1}]}"));
  // An arm without calls keeps its keys: the counts are 0 and the figures are null.
  EXPECT_THAT(doc, HasSubstr("{\"arm\":\"empty\",\"planned\":5,\"calls\":0,\"connected\":0,"
                             "\"connected_pct\":null,\"measured\":0,\"measured_pct\":null,"
                             "\"handshake_ms\":{\"median\":null,\"p95\":null}"));
}

}  // namespace
}  // namespace linktest
