// The protocol of both ends on a virtual clock: the sender plays against
// the answerer across a simulated line.
#include "sender.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "answerer.h"
#include "testing/fake_link.h"

namespace linktest {
namespace {

using ::testing::HasSubstr;
using testing::FakeLinkPort;
using testing::LineModel;
using testing::RunToEnd;
using testing::VirtualClock;

struct Session {
  explicit Session(SenderSettings settings = {}, LineModel out = {}, LineModel in = {},
                   AnswererSettings far = {})
      : sender(Defaults(settings, clock), [this](std::string l) { notes += l + "\n"; }),
        answerer(far, [this](std::string l) { far_notes += l + "\n"; }),
        port(clock, &answerer, std::move(out), std::move(in)) {}
  static SenderSettings Defaults(SenderSettings s, VirtualClock& clock) {
    s.stamp_origin_ms = clock.NowMs();
    return s;
  }
  bool Run() { return RunToEnd(sender, port, clock); }
  std::string Codes() const {
    std::string codes;
    for (const auto& r : sender.stamps().records()) codes += std::string(r.code()) + " ";
    return codes;
  }
  int32_t Stamp(size_t k) const { return sender.stamps().records().at(k).stamp; }

  VirtualClock clock;
  std::string notes, far_notes;
  Sender sender;
  Answerer answerer;
  FakeLinkPort port;
};

SenderSettings Records(int count) {
  SenderSettings s;
  s.count = count;
  return s;
}

TEST(SessionTest, StampsEveryEventInTheViewersOrder) {
  Session s(Records(3));
  ASSERT_TRUE(s.Run());
  EXPECT_EQ(s.sender.failure(), "");
  EXPECT_TRUE(s.answerer.Finished());
  EXPECT_EQ(s.answerer.failure(), "");
  EXPECT_EQ(s.Codes(), "BSI CSI CSI CSI ESI BSC CSC CSC CSC ESC BJI EJI ");
  for (const auto& r : s.sender.stamps().records()) EXPECT_GT(r.stamp, 0);
  int32_t last = 0;
  for (const auto& r : s.sender.stamps().records()) {
    EXPECT_GE(r.stamp, last);
    last = r.stamp;
  }
  EXPECT_THAT(s.notes, HasSubstr("The far end confirmed the end of the run."));
  EXPECT_THAT(s.far_notes, HasSubstr("The sender ended the run: complete."));
}

// With a long delay the window keeps the line full: after the first
// record (which also waits a round trip) each reply comes one record's
// line time after the last, and the turnaround is twice the delay plus
// the two bytes' line time.
TEST(SessionTest, KeepsTheLineFullAndTimesTheTurnaround) {
  const struct { double bytes_per_ms; int64_t delay_ms; } cases[] = {
      {1.0, 5}, {1.0, 300}, {0.3, 40}, {10.0, 1}};
  for (const auto& c : cases) {
    LineModel line;
    line.bytes_per_ms = c.bytes_per_ms;
    line.delay_ms = c.delay_ms;
    Session s(Records(6), line, line);
    ASSERT_TRUE(s.Run());
    ASSERT_EQ(s.sender.failure(), "");
    const double record_ms = 1033 / c.bytes_per_ms;
    // BSI, 6 CSI, ESI, BSC, 6 CSC, ESC, BJI, EJI: the CSC stamps after the first.
    for (size_t k = 10; k <= 14; ++k) {
      EXPECT_NEAR(s.Stamp(k) - s.Stamp(k - 1), record_ms, 2.0)
          << "rate " << c.bytes_per_ms << " delay " << c.delay_ms << " record " << k;
    }
    const double round_trip = 2 * c.delay_ms + 2 / c.bytes_per_ms;
    // The fake line delivers on whole milliseconds: up to 1 ms late each way.
    EXPECT_NEAR((s.Stamp(17) - s.Stamp(16)) / 100.0, round_trip + 1, 1.01);
    EXPECT_NEAR(s.sender.turnaround_ms(), round_trip + 1, 1.01);
    EXPECT_LE(s.port.most_in_flight(), 3u * 1033 + 16);  // the window
  }
}

// A byte lost, added or changed on the way is found by the far end's
// reply, which names the record; the run fails and both ends say why.
TEST(SessionTest, DamageOnTheWayEndsTheRunNamingTheRecord) {
  auto at_byte = [](int64_t where, std::function<void(std::string&, size_t)> change) {
    LineModel line;
    line.damage = [=](std::string& chunk, int64_t before) {
      if (where >= before && where < before + static_cast<int64_t>(chunk.size())) {
        change(chunk, static_cast<size_t>(where - before));
      }
    };
    return line;
  };
  const int64_t c3 = 14 + 2 * 1033 + 500;       // inside compressible record 3
  const int64_t i2 = 14 + 4 * 1033 + 1033 + 9;  // inside incompressible record 2
  const int64_t last = 14 + 8 * 1033 - 3;       // inside the very last record
  const struct {
    LineModel line;
    const char* failure;
  } cases[] = {
      {at_byte(c3, [](std::string& s, size_t i) { s.erase(i, 1); }),
       "record 3 of 4 (compressible): the far end received it changed"},
      {at_byte(c3, [](std::string& s, size_t i) { s.insert(i, 1, 'x'); }),
       "record 3 of 4 (compressible): the far end received it changed"},
      {at_byte(i2, [](std::string& s, size_t i) { s[i] ^= 1; }),
       "record 2 of 4 (incompressible): the far end received it changed"},
      {at_byte(last, [](std::string& s, size_t i) { s.erase(i, 1); }),
       "record 4 of 4 (incompressible): the far end received 1032 of 1033 bytes"},
  };
  for (const auto& c : cases) {
    Session s(Records(4), c.line);
    ASSERT_TRUE(s.Run());
    s.port.RunFor(10000);  // the goodbye follows the records still on the line
    EXPECT_THAT(s.sender.failure(), HasSubstr(c.failure));
    EXPECT_THAT(s.far_notes, ::testing::AnyOf(HasSubstr("arrived damaged"), HasSubstr("stopped after")))
        << s.far_notes;
    EXPECT_EQ(s.answerer.failure(), "the sender ended the run early: the link failed the test, or the sender was stopped")
        << c.failure << "\n" << s.far_notes;
  }
}

TEST(SessionTest, AFarEndThatStopsAnsweringEndsTheRunAfterTheTimeOut) {
  Session s(Records(8));
  s.port.SilenceFarAt(s.clock.NowMs() + 5000);  // during record 5 or so
  ASSERT_TRUE(s.Run());
  EXPECT_THAT(s.sender.failure(), HasSubstr("no reply from the far end for 30 s"));
  EXPECT_THAT(s.sender.failure(), HasSubstr("(compressible)"));
}

TEST(SessionTest, NoAnswerToTheHelloEndsTheRunAfterTheTimeOut) {
  VirtualClock clock;
  std::string notes;
  Sender sender(Records(2), [&](std::string l) { notes += l; });
  FakeLinkPort port(clock, nullptr, {}, {});
  const int64_t start = clock.NowMs();
  ASSERT_TRUE(RunToEnd(sender, port, clock));
  EXPECT_THAT(sender.failure(), HasSubstr("no answer from the far end within 30 s"));
  EXPECT_NEAR(clock.NowMs() - start, 30000, 1000);
  EXPECT_GE(port.written().size(), 25u * 14);  // a hello each second
  EXPECT_TRUE(sender.stamps().records().empty());
}

// Modem text and line noise before the hello is never taken for data.
TEST(SessionTest, NoiseBeforeTheHelloIsPassedOver) {
  Session s(Records(2));
  s.port.Inject(s.clock.NowMs(), "\r\nCONNECT 2400/ARQ\r\n\x16\x16H garbage \x16");
  ASSERT_TRUE(s.Run());
  EXPECT_EQ(s.sender.failure(), "");
  EXPECT_EQ(s.Codes(), "BSI CSI CSI ESI BSC CSC CSC ESC BJI EJI ");
}

TEST(SessionTest, NoCarrierDuringATransferSaysTheCallDropped) {
  Session s(Records(8));
  s.port.SilenceFarAt(s.clock.NowMs() + 3000);
  s.port.Inject(s.clock.NowMs() + 3100, "\r\nNO CARRIER\r\n");
  ASSERT_TRUE(s.Run());
  EXPECT_THAT(s.sender.failure(), HasSubstr("the modem says NO CARRIER: the call has dropped"));
}

// A probe that comes back changed or not at all fails the turnaround
// test only: the table still comes, with an EJI stamp of 0.
TEST(SessionTest, AFailedTurnaroundLeavesEjiZeroAndTheRunComplete) {
  const int64_t replies = 14 + 4 * 16 + 7;  // hello, replies, TURNED
  LineModel changed;
  changed.damage = [&](std::string& chunk, int64_t before) {
    if (before == replies + 10) chunk[0] = '?';  // the 11th echo
  };
  LineModel lost;
  lost.damage = [&](std::string& chunk, int64_t before) {
    if (before == replies + 20) chunk.clear();
  };
  const struct { LineModel in; const char* note; } cases[] = {
      {changed, "probe 11 came back as \"?\""},
      {lost, "probe 21 did not come back within 3 s"},
  };
  for (const auto& c : cases) {
    Session s(Records(2), LineModel{}, c.in);
    ASSERT_TRUE(s.Run());
    EXPECT_EQ(s.sender.failure(), "");
    EXPECT_TRUE(s.sender.turnaround_failed());
    EXPECT_THAT(s.notes, HasSubstr(c.note));
    EXPECT_EQ(s.Codes(), "BSI CSI CSI ESI BSC CSC CSC ESC BJI EJI ");
    EXPECT_EQ(s.sender.stamps().records().back().stamp, 0);
    EXPECT_EQ(s.answerer.failure(), "");  // the goodbye still came
  }
}

TEST(SessionTest, ProgressCountsRecordsAndEstimatesTheRest) {
  Session s(Records(10));
  s.clock.Set(5'000'000);  // a clock long running: elapsed counts from the hello
  s.sender.Wake(s.clock.NowMs());
  EXPECT_EQ(s.sender.progress(s.clock.NowMs() + 1500).elapsed_ms, 1500);
  Progress seen;
  while (!s.sender.Finished()) {
    ASSERT_TRUE(RunToEnd(s.sender, s.port, s.clock, s.clock.NowMs() + 1) ||
                !s.sender.Finished());
    const Progress p = s.sender.progress(s.clock.NowMs());
    if (p.phase == Phase::kIncompressible && p.done == 5) seen = p;
  }
  EXPECT_EQ(seen.total, 10);
  EXPECT_NEAR(seen.rate, 1024 * 1000.0 / 1033, 10);
  EXPECT_NEAR(seen.left_ms, 5 * 1033, 100);
}

}  // namespace
}  // namespace linktest
