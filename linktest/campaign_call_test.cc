/*
 * Runs the dialogues that dial, query and hang up a modem against a fake modem on a virtual clock,
 * and checks how CONNECT lines are taken apart. Line ties clock, modem and port together; Run
 * drives one dialogue to its end, and the test then reads the dialogue's results and the commands
 * the modem received. Run is expected to return true for failed dialogues too, so busy, silence or
 * a refused hang-up shows only in the dialogue's own accessors.
 */
#include "campaign_call.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/fake_link.h"
#include "testing/fake_modem.h"

namespace linktest {
namespace {

using ::testing::ElementsAre;
using namespace linktest::testing;

TEST(CampaignCallTest, ConnectLinesGiveTheRateAndTheProtocolWords) {
  // Space and slash both separate words, so "14400 /V42" yields no empty word. "FAST" is not a
  // number: the rate stays unset and the word is kept.
  const struct { const char* line; std::optional<int64_t> rate; std::vector<std::string> words; } cases[] = {
      {"CONNECT 2400/ARQ/V42BIS", 2400, {"ARQ", "V42BIS"}},
      {"CONNECT 33600/REL/LAPM/V42BIS", 33600, {"REL", "LAPM", "V42BIS"}},
      {"CONNECT 14400 /V42", 14400, {"V42"}},
      {"CONNECT", std::nullopt, {}},
      {"CONNECT FAST", std::nullopt, {"FAST"}},
  };
  for (const auto& c : cases) {
    const ConnectInfo info = ParseConnect(c.line);
    EXPECT_EQ(info.rate, c.rate) << c.line;
    EXPECT_EQ(info.protocol, c.words) << c.line;
  }
}

struct Line {
  // The port is built from the clock and the modem, so both must stay declared before it: members
  // are constructed in the order of declaration.
  Line() : port(clock, &modem, LineModel{}, LineModel{}) {}
  bool Run(Role& role) { return RunToEnd(role, port, clock); }
  VirtualClock clock;
  FakeModem modem;
  FakeLinkPort port;
};

TEST(CampaignCallTest, TheDialsOutcomesAndTheHandshakeTime) {
  const struct { FakeCall call; Outcome outcome; bool connected; } cases[] = {
      {{"CONNECT 9600/ARQ", 7000, -1}, Outcome::kMeasured, true},
      {{"BUSY", 400, -1}, Outcome::kBusy, false},
      {{"NO CARRIER", 400, -1}, Outcome::kNoCarrier, false},
      {{"NO DIALTONE", 400, -1}, Outcome::kNoDialtone, false},
      {{"NO ANSWER", 400, -1}, Outcome::kNoAnswer, false},
      {{"ERROR", 400, -1}, Outcome::kError, false},
      {{"CONNECT 9600", 70000, -1}, Outcome::kConnectTimeout, false},
  };
  for (const auto& c : cases) {
    // A fresh line for each case, so the command list checked below holds this dial alone.
    Line line;
    line.modem.calls = {c.call};
    CallDialogue dial({"ATS7=60"}, "5551234", CallTimes{});
    ASSERT_TRUE(line.Run(dial));
    EXPECT_EQ(dial.connected(), c.connected) << c.call.result;
    if (c.connected) {
      // 7 s at the modem and the line around it (5 ms each way, 31 bytes
      // of echo and CONNECT line at 1 byte/ms), nothing of the commands before.
      EXPECT_EQ(*dial.handshake_ms(), 7000 + 5 + 5 + 31);
      EXPECT_EQ(dial.connect_line(), "CONNECT 9600/ARQ");
    } else {
      EXPECT_EQ(dial.outcome(), c.outcome) << c.call.result;
      EXPECT_FALSE(dial.handshake_ms().has_value());
    }
    // Only the timeout leaves a call to be hung up; its CONNECT would come after 70 s.
    EXPECT_EQ(dial.needs_hang_up(), c.outcome == Outcome::kConnectTimeout);
    EXPECT_THAT(line.modem.commands, ElementsAre("ATE0Q0V1", "ATS7=60", "ATD5551234"));
  }
  Line silent;
  silent.modem.silent = true;
  CallDialogue dial({}, "1", CallTimes{});
  ASSERT_TRUE(silent.Run(dial));
  EXPECT_TRUE(dial.silent());
}

TEST(CampaignCallTest, AReplyIsKeptWholeWithoutTheEchoAndTheOk) {
  Line line;
  // Trailing spaces and the outer line ends go, the inner blank line and the indent stay, and the
  // Latin-1 byte e9 becomes UTF-8 c3 a9.
  line.modem.replies["ATI6"] = "\r\nLine one   \r\n\r\n  indented \xe9\r\n";
  CommandQuery query("ATI6", 5000);
  ASSERT_TRUE(line.Run(query));
  EXPECT_TRUE(query.answered());
  EXPECT_EQ(query.reply(), "Line one\n\n  indented \xc3\xa9");
  // No final word within the time: what came is the reply.
  Line silent;
  silent.modem.silent = true;
  CommandQuery none("ATI6", 5000);
  ASSERT_TRUE(silent.Run(none));
  EXPECT_FALSE(none.answered());
  EXPECT_EQ(none.reply(), "");
}

TEST(CampaignCallTest, TheHangUpEscapesOnlyFromDataMode) {
  Line line;
  line.modem.calls = {{"CONNECT 2400", 100, -1}};
  CallDialogue dial({}, "1", CallTimes{});
  ASSERT_TRUE(line.Run(dial));
  // The escape below proves something only if the modem really is in data mode here.
  ASSERT_TRUE(line.modem.data_mode());
  HangUpCall escape(true, CallTimes{});
  ASSERT_TRUE(line.Run(escape));
  EXPECT_TRUE(escape.succeeded());
  EXPECT_FALSE(line.modem.data_mode());
  HangUpCall plain(false, CallTimes{});
  ASSERT_TRUE(line.Run(plain));
  EXPECT_TRUE(plain.succeeded());
  EXPECT_EQ(line.modem.commands.back(), "ATH0");
  line.modem.ignore_hang_up = true;
  HangUpCall stuck(false, CallTimes{});
  ASSERT_TRUE(line.Run(stuck));
  EXPECT_FALSE(stuck.succeeded());
}

}  // namespace
}  // namespace linktest
