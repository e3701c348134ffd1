/*
 * These tests write campaign lines with DescriptionLine and CallLine, parse them back with
 * ParseCampaignLog and compare the result. They also read a stored log with a damaged line and a
 * torn end, and check which texts are refused outright. One test runs the whole path on disk:
 * read, append at the reported length, read again.
 */
#include "campaign_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace linktest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Binary mode keeps the bytes as stored, since tests compare offsets in this text. A fixture that
// cannot be opened gives an empty string.
std::string Fixture(const char* name) {
  std::ifstream in(std::string(LINKTEST_TESTDATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fills the optional fields that the bare call in the round trip leaves unset, so that both forms
// are covered. The values need not fit the outcome.
CallRecord FullCall() {
  CallRecord c;
  c.arm = "good";
  c.call = 7;
  c.round = 7;
  c.started = "2026-12-25T22:30:01.000Z";
  c.ended = "2026-12-25T22:31:02.500Z";
  c.outcome = Outcome::kTurnaroundFailed;
  c.detail = "probe 3 did not come back within 3 s";
  c.handshake_ms = 12345;
  c.connect = "CONNECT 2400/ARQ/V42BIS";
  c.connect_rate = 2400;
  c.protocol = {"ARQ", "V42BIS"};
  c.table = "good-007.tab";
  c.compressible = TransferRates{1232.0, 1441.4, 8};
  c.incompressible = TransferRates{276.7, 280.1, 8};
  c.turnaround_ms = 186.25;
  StatsReply s;
  s.command = "ATI6";
  s.reply = "Retrains Granted  1\nTermination Reason  LOCAL REQUEST";
  s.shape = "usr";
  s.parsed.retrains_granted = 1;
  s.parsed.snr_db = 32.5;
  s.parsed.termination = "LOCAL REQUEST";
  c.stats = {s};
  return c;
}

TEST(CampaignLogTest, LinesReadBackAsTheyWereWritten) {
  CampaignDescription d;
  d.linktest = "1.0.0";
  d.started = "2026-12-25T22:30:00.123Z";
  d.port = "/dev/ttyUSB0";
  d.arms = {{"good", "5551234", "ATS7=60"}, {"bad", "9,5559876", std::nullopt}};
  d.stats = {"ATI6", "ATI11"};
  // This seed is above 2147483647, so it would not survive a trip through a signed 32-bit number.
  d.seed = 4000000000u;
  const CallRecord c = FullCall();
  CallRecord bare;  // a call that never connected: nulls and empty lists
  bare.arm = "bad";
  bare.call = 1000;
  bare.outcome = Outcome::kNoDialtone;
  const std::string text =
      DescriptionLine(d) + "\n" + CallLine(c) + "\n" + CallLine(bare) + "\n";
  EXPECT_THAT(CallLine(bare), HasSubstr("\"handshake_ms\":null,\"connect\":null,"
                                        "\"connect_rate\":null,\"protocol\":[],\"table\":null"));
  EXPECT_THAT(CallLine(c), HasSubstr("\"compressible\":{\"rate\":1232.0,\"mean_rate\":1441.4,"
                                     "\"records\":8}"));
  const LogRead read = ParseCampaignLog(text);
  ASSERT_EQ(read.error, "");
  const CampaignLog& log = read.log;
  // Records are compared through the lines they produce, so a field that is lost or changed in
  // parsing shows up as differing text.
  EXPECT_EQ(DescriptionLine(log.description), DescriptionLine(d));
  EXPECT_EQ(log.description.seed, 4000000000u);
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(CallLine(log.calls[0]), CallLine(c));
  EXPECT_EQ(CallLine(log.calls[1]), CallLine(bare));
  EXPECT_EQ(log.calls[0].stats[0].parsed.snr_db, 32.5);
  EXPECT_FALSE(log.calls[0].stats[0].parsed.tx_rate.has_value());
  EXPECT_FALSE(log.torn_tail);
  EXPECT_EQ(log.whole_bytes, text.size());
}

TEST(CampaignLogTest, ATornLastLineIsLeftOutAndADamagedLineSkipped) {
  const std::string text = Fixture("campaign_fixed.jsonl");
  const LogRead read = ParseCampaignLog(text);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.log.calls.size(), 9u);
  EXPECT_TRUE(read.log.torn_tail);
  // whole_bytes ends just after the last line end, which is the length to keep when the torn tail
  // is dropped.
  EXPECT_EQ(read.log.whole_bytes, text.rfind('\n') + 1);
  ASSERT_EQ(read.log.skipped.size(), 1u);
  // A damaged line inside the log costs only itself: it is reported with its line number and the
  // calls after it are still read.
  EXPECT_THAT(read.log.skipped[0], HasSubstr("line 6: "));
  // A whole line is not torn even without its line end.
  const std::string first_line = text.substr(0, text.find('\n'));
  EXPECT_FALSE(ParseCampaignLog(first_line).log.torn_tail);
  EXPECT_EQ(ParseCampaignLog(first_line).error, "");
}

TEST(CampaignLogTest, WithoutADescriptionNothingIsRead) {
  // Each text must fail with its own message. The last one is a description cut off midway: the
  // torn line is left out, so the log counts as empty.
  const struct { std::string text; const char* error; } cases[] = {
      {"", "empty"},
      {"{\"type\":\"call\",\"arm\":\"a\",\"call\":1,\"outcome\":\"busy\"}\n", "does not describe"},
      {"{\"type\":\"campaign\",\"format\":2,\"arms\":[{\"name\":\"a\"}]}\n", "format is 2"},
      {"{\"type\":\"campaign\",\"format\":1,\"arms\":[]}\n", "names no arm"},
      {"{\"type\":\"camp", "empty"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(ParseCampaignLog(c.text).error, HasSubstr(c.error)) << c.text;
  }
}

TEST(CampaignLogTest, AnAppendAfterATornTailDropsIt) {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char dir[] = "/tmp/campaign_log_test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/campaign.jsonl";
  const std::string text = Fixture("campaign_fixed.jsonl");
  { std::ofstream(path, std::ios::binary) << text; }
  LogRead read = ReadCampaignLog(path);
  ASSERT_EQ(read.error, "");
  ASSERT_TRUE(read.log.torn_tail);
  CallRecord c = FullCall();
  c.arm = "one";
  c.call = 2;
  // whole_bytes goes in as keep_bytes, which cuts off the torn tail first. The nine calls already
  // there and this one make the ten expected below.
  ASSERT_EQ(AppendLogLine(path, CallLine(c), static_cast<int64_t>(read.log.whole_bytes)).message(), "");
  read = ReadCampaignLog(path);
  ASSERT_EQ(read.error, "");
  EXPECT_FALSE(read.log.torn_tail);
  ASSERT_EQ(read.log.calls.size(), 10u);
  EXPECT_EQ(CallLine(read.log.calls.back()), CallLine(c));
  EXPECT_THAT(ReadCampaignLog(std::string(dir) + "/none.jsonl").error,
              HasSubstr("none.jsonl: No such file"));
  unlink(path.c_str());
  rmdir(dir);
}

TEST(CampaignLogTest, OutcomeNamesAndWhichAreConnected) {
  int connected = 0;
  for (Outcome o : kAllOutcomes) {
    EXPECT_EQ(OutcomeFromName(OutcomeName(o)), o);
    // The bool adds 0 or 1, so the sum counts the connected outcomes.
    connected += IsConnected(o);
  }
  EXPECT_EQ(connected, 4);
  EXPECT_FALSE(OutcomeFromName("lost").has_value());
}

}  // namespace
}  // namespace linktest
