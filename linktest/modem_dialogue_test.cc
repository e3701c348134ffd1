#include "modem_dialogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "testing/fake_link.h"

namespace linktest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::FakeLinkPort;
using testing::RunToEnd;
using testing::VirtualClock;

// A modem that answers each command line with the text its script gives
// (echoing the command), and notes when each byte came.
class ScriptedModem : public Role {
 public:
  explicit ScriptedModem(std::map<std::string, std::string> script) : script_(std::move(script)) {}
  void Received(std::string_view bytes, int64_t now) override {
    for (char c : bytes) {
      heard_.push_back({now, c});
      line_ += c;
      if (line_ == "+++") {
        line_.clear();
        plus_at_ = now;
      } else if (c == '\r') {
        out_ += line_ + "\r\n" + Answer(line_.substr(0, line_.size() - 1));
        line_.clear();
      }
    }
  }
  std::string_view Outgoing() const override { return out_; }
  void Sent(size_t n, int64_t) override { out_.erase(0, n); }
  int64_t WakeAt() const override { return kNever; }
  void Wake(int64_t) override {}
  bool Finished() const override { return false; }

  std::string Answer(const std::string& command) {
    auto it = script_.find(command);
    return it == script_.end() ? "\r\nOK\r\n" : it->second;
  }
  std::vector<std::pair<int64_t, char>> heard_;
  int64_t plus_at_ = -1;
  std::string out_;

 private:
  std::map<std::string, std::string> script_;
  std::string line_;
};

struct Dialogue {
  Dialogue(ModemDialogue::Goal goal, std::map<std::string, std::string> script)
      : modem(std::move(script)),
        dialogue(goal, "5551234", DialogueTimes{}, [this](std::string l) { notes += l + "\n"; }),
        port(clock, &modem, {}, {}) {}
  VirtualClock clock;
  std::string notes;
  ScriptedModem modem;
  ModemDialogue dialogue;
  FakeLinkPort port;
};

TEST(ModemDialogueTest, DialsWithWordResultsAndKeepsTheConnectLine) {
  Dialogue d(ModemDialogue::Goal::kDial,
             {{"ATD5551234", "\r\nCARRIER 2400\r\nCONNECT 2400/ARQ\r\n\x16Hfirst"}});
  ASSERT_TRUE(RunToEnd(d.dialogue, d.port, d.clock));
  EXPECT_TRUE(d.dialogue.succeeded());
  EXPECT_EQ(d.dialogue.connect_text(), "CONNECT 2400/ARQ");
  EXPECT_EQ(d.dialogue.leftover(), "\n\x16Hfirst");
  EXPECT_EQ(d.port.written(), "ATE0Q0V1\rATD5551234\r");
  EXPECT_THAT(d.notes, HasSubstr("Modem: CARRIER 2400\n"));
  // The modem echoes (E0 takes effect after the first command; this one
  // ignores it): no echo is shown as the modem's word.
  EXPECT_THAT(d.notes, Not(HasSubstr("Modem: AT")));
}

TEST(ModemDialogueTest, ReportsTheModemsAnswerWhenTheCallFails) {
  const struct { std::map<std::string, std::string> script; const char* failure; bool hang_up; } cases[] = {
      {{{"ATD5551234", "\r\nBUSY\r\n"}}, "dialling 5551234: BUSY", false},
      {{{"ATD5551234", "\r\nNO DIALTONE\r\n"}}, "dialling 5551234: NO DIALTONE", false},
      {{{"ATD5551234", "\r\nNO CARRIER\r\n"}}, "dialling 5551234: NO CARRIER", false},
      {{{"ATD5551234", ""}}, "no CONNECT within 60 s of dialling", true},
      {{{"ATE0Q0V1", ""}}, "the modem does not answer AT commands (no OK to ATE0Q0V1)", false},
      {{{"ATE0Q0V1", "\r\nERROR\r\n"}}, "the modem refused ATE0Q0V1 (ERROR)", false},
  };
  for (const auto& c : cases) {
    Dialogue d(ModemDialogue::Goal::kDial, c.script);
    ASSERT_TRUE(RunToEnd(d.dialogue, d.port, d.clock));
    EXPECT_FALSE(d.dialogue.succeeded());
    EXPECT_EQ(d.dialogue.failure(), c.failure);
    EXPECT_EQ(d.dialogue.needs_hang_up(), c.hang_up) << c.failure;
  }
}

TEST(ModemDialogueTest, AnswersOnRingOrTakesTheAutoAnswer) {
  Dialogue ring(ModemDialogue::Goal::kAnswerCall, {{"ATA", "\r\nCONNECT 9600\r\n"}});
  ring.port.Inject(ring.clock.NowMs() + 40000, "\r\nRING\r\n");  // a call comes late
  ASSERT_TRUE(RunToEnd(ring.dialogue, ring.port, ring.clock));
  EXPECT_EQ(ring.dialogue.connect_text(), "CONNECT 9600");
  EXPECT_EQ(ring.port.written(), "ATE0Q0V1\rATA\r");

  Dialogue automatic(ModemDialogue::Goal::kAnswerCall, {});
  automatic.port.Inject(automatic.clock.NowMs() + 500, "\r\nRING\r\n\r\nCONNECT 14400\r\n");
  ASSERT_TRUE(RunToEnd(automatic.dialogue, automatic.port, automatic.clock));
  EXPECT_EQ(automatic.dialogue.connect_text(), "CONNECT 14400");

  // A modem answering by itself meets the ATA sent on its RING: it says
  // NO CARRIER to that, and its own CONNECT follows.
  Dialogue racing(ModemDialogue::Goal::kAnswerCall, {{"ATA", "\r\nNO CARRIER\r\n"}});
  racing.port.Inject(racing.clock.NowMs() + 500, "\r\nRING\r\n");
  racing.port.Inject(racing.clock.NowMs() + 900, "\r\nCONNECT 2400\r\n");
  ASSERT_TRUE(RunToEnd(racing.dialogue, racing.port, racing.clock));
  EXPECT_TRUE(racing.dialogue.succeeded()) << racing.dialogue.failure();
  EXPECT_EQ(racing.dialogue.connect_text(), "CONNECT 2400");
}

// The answering end after the goodbye: the caller hangs up, its escape
// passing through as data; a caller that does not is told after 10 s.
TEST(ModemDialogueTest, TheAnsweringEndWaitsForTheCallerToHangUp) {
  Dialogue d(ModemDialogue::Goal::kAwaitCarrierLoss, {});
  d.port.Inject(d.clock.NowMs() + 3000, "+++\r\nNO CARRIER\r\n");
  ASSERT_TRUE(RunToEnd(d.dialogue, d.port, d.clock));
  EXPECT_TRUE(d.dialogue.succeeded());
  EXPECT_EQ(d.port.written(), "");  // no escape of its own
  EXPECT_EQ(d.notes, "Modem: NO CARRIER\n");

  Dialogue stays(ModemDialogue::Goal::kAwaitCarrierLoss, {});
  const int64_t start = stays.clock.NowMs();
  ASSERT_TRUE(RunToEnd(stays.dialogue, stays.port, stays.clock));
  EXPECT_EQ(stays.dialogue.failure(), "the caller did not hang up within 10 s");
  EXPECT_GE(stays.clock.NowMs() - start, 10000);
}

// The escape needs a quiet line before and after "+++"; bytes still
// coming in put the escape off.
TEST(ModemDialogueTest, HangsUpWithAGuardTimeEscapeThenATH0) {
  Dialogue d(ModemDialogue::Goal::kHangUp, {});
  const int64_t start = d.clock.NowMs();
  d.port.Inject(start + 800, "late data");
  ASSERT_TRUE(RunToEnd(d.dialogue, d.port, d.clock));
  EXPECT_TRUE(d.dialogue.succeeded());
  EXPECT_EQ(d.port.written(), "+++ATH0\r");
  ASSERT_GE(d.modem.plus_at_, 0);
  const int64_t first_plus = d.modem.heard_.front().first;
  EXPECT_GE(first_plus, start + 800 + 1100);  // quiet after the late data
  const int64_t ath = d.modem.heard_.at(3).first;
  EXPECT_GE(ath - d.modem.plus_at_, 1100);

  // The far end hung up first: the modem is in command mode already.
  Dialogue dropped(ModemDialogue::Goal::kHangUp, {});
  dropped.port.Inject(dropped.clock.NowMs() + 300, "\r\nNO CARRIER\r\n");
  ASSERT_TRUE(RunToEnd(dropped.dialogue, dropped.port, dropped.clock));
  EXPECT_TRUE(dropped.dialogue.succeeded());
  EXPECT_EQ(dropped.port.written(), "ATH0\r");

  Dialogue stuck(ModemDialogue::Goal::kHangUp, {{"ATH0", ""}});
  ASSERT_TRUE(RunToEnd(stuck.dialogue, stuck.port, stuck.clock));
  EXPECT_EQ(stuck.dialogue.failure(), "the modem did not answer ATH0 with OK");
}

}  // namespace
}  // namespace linktest
