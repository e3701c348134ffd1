// The sender and the answerer against a far end that does not keep the
// rules: one that answers what was not yet sent, replies that make no
// sense, hellos left in the line by an earlier run, a link that holds its
// data for seconds.  All on the virtual clock of the fake link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "answerer.h"
#include "checksum/crc32.h"
#include "frames.h"
#include "record_data.h"
#include "results_table.h"
#include "sender.h"
#include "testing/fake_link.h"

namespace linktest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::FakeLinkPort;
using testing::LineModel;
using testing::RunToEnd;
using testing::ScriptedFar;
using testing::VirtualClock;

SenderSettings Records(int count) {
  SenderSettings s;
  s.count = count;
  return s;
}

std::string Codes(const Sender& sender) {
  std::string codes;
  for (const auto& r : sender.stamps().records()) codes += std::string(r.code()) + " ";
  return codes;
}

Reply RightReply(Transfer transfer, int number, uint32_t seed = 1) {
  Reply r;
  r.transfer = transfer;
  r.number = static_cast<uint16_t>(number);
  r.received = static_cast<uint16_t>(FrameLength('R'));
  r.payload_crc = base::Crc32(transfer == Transfer::kCompressible ? CompressibleRecord(seed, number)
                                                            : IncompressibleRecord(seed, number));
  return r;
}

// The sender against a far end that says its script whatever comes.
struct Scripted {
  explicit Scripted(SenderSettings settings = Records(4))
      : sender(WithOrigin(settings), [this](std::string l) { notes += l + "\n"; }),
        port(clock, &far, LineModel{}, LineModel{}) {}
  SenderSettings WithOrigin(SenderSettings s) {
    s.stamp_origin_ms = clock.NowMs();
    return s;
  }
  bool Run() { return RunToEnd(sender, port, clock); }
  VirtualClock clock;
  ScriptedFar far;
  std::string notes;
  Sender sender;
  FakeLinkPort port;
};

// A far end that writes the hello, every reply, TURNED, the echoes and
// the confirmation at once has measured nothing: the run fails.
TEST(FarEndTest, AnswersToWhatWasNotYetSentFailTheRun) {
  Scripted s;
  std::string all = EncodeHello({'A', kProtocolVersion, 4, 1});
  for (Transfer t : {Transfer::kCompressible, Transfer::kIncompressible}) {
    for (int k = 1; k <= 4; ++k) all += EncodeReply(RightReply(t, k));
  }
  all += EncodeTurn(FrameType::kTurned, 100);
  for (int i = 0; i < 100; ++i) all += ProbeByte(i);
  all += EncodeBye(FrameType::kByed, 0);
  s.far.Say(s.clock.NowMs() + 10, all);  // just after the first hello left
  ASSERT_TRUE(s.Run());
  EXPECT_THAT(s.sender.failure(),
              HasSubstr("record 1 of 4 (compressible): protocol error: a reply came before the "
                        "record had been sent"));
  EXPECT_THAT(s.notes, Not(HasSubstr("transfer done")));
}

// The same with the real answerer, whose line also brings what nobody
// asked for yet: TURNED with the echoes right behind it, or the echo of
// a probe still waiting to leave.
TEST(FarEndTest, EchoesBeforeTheirProbesFailTheRun) {
  LineModel early;
  early.damage = [](std::string& chunk, int64_t) {
    if (chunk.size() >= 7 && chunk[1] == 't') {
      for (int i = 0; i < 100; ++i) chunk += ProbeByte(i);
    }
  };
  VirtualClock clock;
  Answerer far(AnswererSettings{}, [](std::string) {});
  SenderSettings settings = Records(2);
  settings.stamp_origin_ms = clock.NowMs();
  std::string notes;
  Sender sender(settings, [&](std::string l) { notes += l + "\n"; });
  FakeLinkPort port(clock, &far, LineModel{}, early);
  ASSERT_TRUE(RunToEnd(sender, port, clock));
  EXPECT_THAT(sender.failure(),
              HasSubstr("the turnaround test: protocol error: a byte came back before its "
                        "probe had left"));
  EXPECT_THAT(notes, Not(HasSubstr("mean round trip")));
}

// A far end that never takes up the turnaround test still leaves a table
// in the viewer's order: BJI, and EJI 0.
TEST(FarEndTest, ATestNeverTakenUpStillGivesTheTableItsOrder) {
  LineModel no_turned;
  no_turned.damage = [](std::string& chunk, int64_t) {
    if (chunk.size() >= 7 && chunk[1] == 't') chunk.erase(0, 7);
  };
  VirtualClock clock;
  Answerer far(AnswererSettings{}, [](std::string) {});
  SenderSettings settings = Records(2);
  settings.stamp_origin_ms = clock.NowMs();
  std::string notes;
  Sender sender(settings, [&](std::string l) { notes += l + "\n"; });
  FakeLinkPort port(clock, &far, LineModel{}, no_turned);
  ASSERT_TRUE(RunToEnd(sender, port, clock));
  EXPECT_EQ(sender.failure(), "");
  EXPECT_THAT(notes, HasSubstr("the far end did not take up the test"));
  EXPECT_EQ(Codes(sender), "BSI CSI CSI ESI BSC CSC CSC ESC BJI EJI ");
  EXPECT_EQ(sender.stamps().records().back().stamp, 0);
  EXPECT_TRUE(InTableOrder(sender.stamps().records(), 2));
}

// A reply says what the far end saw; the message says that, and a reply
// that cannot be is a protocol error.
TEST(FarEndTest, EachReplyIsToldAsWhatItSays) {
  const uint32_t right = RightReply(Transfer::kCompressible, 1).payload_crc;
  const struct {
    uint8_t verdict;
    uint16_t received;
    uint32_t crc;
    const char* says;
    const char* never;
  } cases[] = {
      {kVerdictDamaged, 1033, right, "the far end found it damaged", "received it changed"},
      {kVerdictDamaged, 1033, right ^ 1, "received it changed (CRC-32 of the data", "found it"},
      {kVerdictIntact, 65535, right, "protocol error: the far end's reply makes no sense",
       "received 65535 of"},
      {kVerdictShort, 65535, right, "protocol error", "received 65535 of"},
      {kVerdictShort, 600, 0, "received 600 of 1033 bytes before the line went quiet", "protocol"},
      {7, 1033, right, "protocol error: the far end's reply makes no sense (verdict 7", "changed"},
  };
  for (const auto& c : cases) {
    Scripted s;
    Reply reply = RightReply(Transfer::kCompressible, 1);
    reply.verdict = c.verdict;
    reply.received = c.received;
    reply.payload_crc = c.crc;
    s.far.Say(s.clock.NowMs() + 10, EncodeHello({'A', kProtocolVersion, 4, 1}));
    s.far.Say(s.clock.NowMs() + 8000, EncodeReply(reply));  // record 1 has left by then
    ASSERT_TRUE(s.Run());
    EXPECT_THAT(s.sender.failure(), HasSubstr("record 1 of 4 (compressible): "));
    EXPECT_THAT(s.sender.failure(), HasSubstr(c.says)) << c.says;
    EXPECT_THAT(s.sender.failure(), Not(HasSubstr(c.never))) << c.says;
  }
}

// Runs one after another: hellos of an earlier sender (2 records) still in
// the line reach the answer end before this sender's (4).  The latest
// hello counts; the answers to the stale ones are passed over.
TEST(FarEndTest, TheLatestHelloWins) {
  LineModel stale;
  stale.damage = [](std::string& chunk, int64_t before) {
    if (before == 0) {
      std::string left;
      for (int i = 0; i < 5; ++i) left += EncodeHello({'S', kProtocolVersion, 2, 7});
      chunk = left + chunk;
    }
  };
  VirtualClock clock;
  std::string far_notes;
  Answerer far(AnswererSettings{}, [&](std::string l) { far_notes += l + "\n"; });
  SenderSettings settings = Records(4);
  settings.stamp_origin_ms = clock.NowMs();
  Sender sender(settings, [](std::string) {});
  FakeLinkPort port(clock, &far, stale, LineModel{});
  ASSERT_TRUE(RunToEnd(sender, port, clock));
  EXPECT_EQ(sender.failure(), "");
  EXPECT_TRUE(InTableOrder(sender.stamps().records(), 4));
  EXPECT_EQ(far.failure(), "") << far_notes;
  EXPECT_THAT(far_notes, HasSubstr("The sender is here: 4 records per transfer, seed 1."));
}

// A far end that answers only with other settings is told, naming the
// setting and both values.
TEST(FarEndTest, AnswersWithOtherSettingsNameTheSetting) {
  const struct { Hello hello; const char* says; } cases[] = {
      {{'A', kProtocolVersion, 2, 1}, "records per transfer 2 there, 4 here"},
      {{'A', kProtocolVersion, 4, 9}, "seed 9 there, 1 here"},
      {{'A', 2, 4, 1}, "protocol version 2 there, 1 here"},
  };
  for (const auto& c : cases) {
    Scripted s;
    s.far.Say(s.clock.NowMs() + 10, EncodeHello(c.hello));
    ASSERT_TRUE(s.Run());
    EXPECT_THAT(s.sender.failure(), HasSubstr("the far end answered only with other settings"));
    EXPECT_THAT(s.sender.failure(), HasSubstr(c.says));
  }
  Answerer a(AnswererSettings{}, [](std::string) {});
  a.Received(EncodeHello({'S', 3, 4, 1}), 0);
  EXPECT_TRUE(a.Finished() || !a.Outgoing().empty());
  a.Sent(a.Outgoing().size(), 0);
  EXPECT_EQ(a.failure(), "the sender speaks protocol version 3, this end version 1");
}

// A link that holds its data for 8 s (a modem retransmitting) in the
// middle of a record, or 4.5 s on an echo, fails the run at the default
// time-out and passes when both ends are given a longer one.
TEST(FarEndTest, TheShortRecordAndProbeWaitsFollowTheTimeOut) {
  const int64_t in_record_2 = 14 + 1033 + 500;
  const int64_t echo_5 = 14 + 4 * 16 + 7 + 4;
  const struct {
    int64_t timeout_ms;
    bool out_stall;  // else the echo's way
    const char* fails;  // "" when the run passes
  } cases[] = {
      {30000, true, "received 500 of 1033 bytes"},
      {60000, true, ""},
      {30000, false, "probe 5 did not come back within 3 s"},
      {60000, false, ""},
  };
  for (const auto& c : cases) {
    LineModel out, in;
    (c.out_stall ? out : in).stall_at = c.out_stall ? in_record_2 : echo_5;
    (c.out_stall ? out : in).stall_ms = c.out_stall ? 8000 : 4500;
    VirtualClock clock;
    std::string notes;
    Answerer far(AnswererTimes(c.timeout_ms), [](std::string) {});
    SenderSettings settings = WithTimeout(Records(2), c.timeout_ms);
    settings.stamp_origin_ms = clock.NowMs();
    Sender sender(settings, [&](std::string l) { notes += l + "\n"; });
    FakeLinkPort port(clock, &far, out, in);
    ASSERT_TRUE(RunToEnd(sender, port, clock));
    const std::string what = sender.failure() + notes;
    if (*c.fails) {
      EXPECT_THAT(what, HasSubstr(c.fails)) << c.timeout_ms;
    } else {
      EXPECT_EQ(sender.failure(), "") << c.timeout_ms;
      EXPECT_FALSE(sender.turnaround_failed()) << c.timeout_ms << notes;
    }
  }
}

// Replies held by the link and then let go together: the table keeps the
// times they came, and the sender says they bunched and which rate
// measures the link.
TEST(FarEndTest, BunchedRepliesAreToldAndKeptAsTheyCame) {
  LineModel held;
  held.stall_at = 14 + 2 * 16;  // the third reply
  held.stall_ms = 3000;
  VirtualClock clock;
  Answerer far(AnswererSettings{}, [](std::string) {});
  SenderSettings settings = Records(8);
  settings.stamp_origin_ms = clock.NowMs();
  std::string notes;
  Sender sender(settings, [&](std::string l) { notes += l + "\n"; });
  FakeLinkPort port(clock, &far, LineModel{}, held);
  ASSERT_TRUE(RunToEnd(sender, port, clock));
  ASSERT_EQ(sender.failure(), "");
  const auto& r = sender.stamps().records();
  EXPECT_LT(r[4].stamp - r[3].stamp, 55);  // CSI 4 right behind CSI 3
  EXPECT_THAT(notes, HasSubstr("Compressible transfer done: 8 records in"));
  EXPECT_THAT(notes, HasSubstr("whole-transfer rate"));
  EXPECT_THAT(notes, HasSubstr("Replies bunched: 2 of 8 records came within one tick (54.9 ms) "
                               "of the one before; the whole-transfer rate ("));
  EXPECT_THAT(notes, HasSubstr("the viewer's mean of per-record rates does not."));
  // Only the compressible transfer was held.
  EXPECT_EQ(notes.find("Replies bunched"), notes.rfind("Replies bunched"));
}

}  // namespace
}  // namespace linktest
