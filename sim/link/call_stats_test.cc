#include "sim/link/call_stats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace sim {
namespace {

std::string Sample(const std::string& name) {
  std::ifstream in(std::string(SIM_TESTDATA_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The call of the samples in sim/testdata/: 14400 falling to 9600 after
// two retrains, ended by the caller.
CallStats SampleCall() {
  CallStats s;
  s.connected = true;
  s.initial_rate = 14400;
  s.final_rate = 9600;
  s.retrains_requested = s.retrains_granted = 2;
  s.snr_tenths_db = 325;
  s.round_trip_ms = 40;
  s.blocks_resent = 3;
  s.chars_sent = 18471;
  s.chars_received = 17520;
  s.octets_sent = 9310;
  s.octets_received = 8921;
  s.blocks_sent = 90;
  s.blocks_received = 86;
  s.online_s = 83;
  s.termination = Termination::kLocalRequest;
  return s;
}

// Each reply is the sample kept for the parsers' tests, byte for byte
// (CR LF line ends).
TEST(CallStatsTest, RepliesHaveTheShapesOfTheSamples) {
  const struct {
    const char* command;
    const char* sample;
  } kShapes[] = {{"I6", "usr_ati6.txt"},
                 {"I11", "usr_ati11.txt"},
                 {"#UD", "conexant_at_ud.txt"},
                 {"&V1", "multitech_at_v1.txt"}};
  for (const auto& shape : kShapes) {
    const std::optional<std::string> reply = StatsReply(shape.command, SampleCall());
    ASSERT_TRUE(reply.has_value()) << shape.command;
    EXPECT_EQ(*reply, Sample(shape.sample)) << shape.command;
  }
  EXPECT_FALSE(StatsReply("I4", SampleCall()).has_value());
}

// Cleared counters report no call in every shape.
TEST(CallStatsTest, ClearedCountersReportNoCall) {
  const CallStats cleared;
  EXPECT_NE(StatsReply("I6", cleared)->find("Disconnect Reason is None"), std::string::npos);
  EXPECT_NE(StatsReply("I11", cleared)->find("Final Transmit Carrier Rate         0\r\n"),
            std::string::npos);
  EXPECT_NE(StatsReply("#UD", cleared)->find("DIAG <2A4D3263 0=10 1=0>"), std::string::npos);
  EXPECT_NE(StatsReply("&V1", cleared)->find("TERMINATION REASON.......... NONE\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace sim
