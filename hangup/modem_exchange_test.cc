/*
 * Runs ModemExchange against a simulated port, console and clock, so waits of many seconds are
 * measured in virtual milliseconds. Each table case first schedules what the line will bring, then
 * makes one ReplyWait call and compares the result, the text shown and the time taken. Two further
 * tests cover a line that never falls quiet and the exact bytes of the commands.
 */
#include "modem_exchange.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testing/fake_services.h"

namespace keldro {
namespace {

using testing::FakeWorld;
using testing::FloodingModem;
using testing::ModemBehaviour;

struct ReplyCase {
  const char* name;
  uint32_t start;                          // virtual clock at the wait's start
  std::function<void(FakeWorld&)> modem;   // what the line brings
  std::string shown;
  Reply reply;
  uint32_t min_ms, max_ms;                 // how long the wait lasts
};

// The delivery time is absolute: the clock's present value plus the delay. The cases call this
// before the wait begins, so their delays count from its start.
void Brings(FakeWorld& w, uint32_t after_ms, const std::string& bytes) {
  w.port.Deliver(w.clock.now() + after_ms, bytes);
}

// "RING" every two seconds, the last one at `last_ms`.
void RingsUntil(FakeWorld& w, uint32_t last_ms) {
  // Two seconds is shorter than the 3000 ms read time-out, so no read times out between rings.
  // With last_ms 9999 the rings come at 2000, 4000, 6000, 8000 and 9999, five in all.
  for (uint32_t at = 2000; at < last_ms; at += 2000) Brings(w, at, "RING\r");
  Brings(w, last_ms, "RING\r");
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// 4096 ms before the clock returns to 0, so a ten-second wait is sure to cross the wrap.
constexpr uint32_t kNearWrap = 0xFFFFF000u;  // the 32-bit clock wraps mid-wait

// The durations follow from each read having a time-out of its own: after ERROR at 30 ms the next
// read runs 3000 ms more, giving 3030. The long line shows the buffer's limit: of its 80
// characters a read fills 79, and the other 21 of the 100 come as a second line.
const ReplyCase kReplyCases[] = {
    {"Silent", 0, [](FakeWorld&) {}, "Timeout.\n", Reply::kNoOk, 3000, 3000},
    {"EchoThenOk", 0,
     [](FakeWorld& w) {
       // The modem's echo of the command ends the first read and is shown like any other line. The
       // reply's leading \r then makes an empty line, which is not shown, and the line feed before
       // OK is trimmed.
       Brings(w, 5, "ATH0\r");
       Brings(w, 40, "\r\nOK\r\n");
     },
     "ATH0\nOK\n", Reply::kOk, 40, 40},
    {"OtherWordThenTimeout", 0, [](FakeWorld& w) { Brings(w, 30, "\r\nERROR\r\n"); },
     "ERROR\nTimeout.\n", Reply::kNoOk, 3030, 3030},
    {"EmptyLinesAndLineFeedsNeverShown", 0,
     [](FakeWorld& w) { Brings(w, 0, "\r\n\r\n   \r\n\n\r\n  OK  \r\n"); },
     "OK\n", Reply::kOk, 0, 0},
    {"OkInsideALongerLine", 0, [](FakeWorld& w) { Brings(w, 0, "\r\nNOKIA 2400\r\n"); },
     "NOKIA 2400\n", Reply::kOk, 0, 0},
    {"OkInAPartLineThatTimedOutCountsUnshown", 0,
     [](FakeWorld& w) { Brings(w, 100, "\nOK"); }, "", Reply::kOk, 3000, 3000},
    {"LowerCaseOkIsNoOk", 0, [](FakeWorld& w) { Brings(w, 0, "\r\nok\r\n"); },
     "ok\nTimeout.\n", Reply::kNoOk, 3000, 3000},
    {"ControlBytesMadeHarmless", 0,
     [](FakeWorld& w) { Brings(w, 0, "\r\n\x1b]0;pwned\a\x1b[2J\x9b" "1mOK\r\n"); },
     "^[]0;pwned^G^[[2JM-^[1mOK\n", Reply::kOk, 0, 0},
    {"LongLineSplitAtTheBuffer", 0,
     [](FakeWorld& w) { Brings(w, 0, std::string(100, 'x') + "\r"); },
     std::string(79, 'x') + "\n" + std::string(21, 'x') + "\nTimeout.\n",
     Reply::kNoOk, 3000, 3000},
    // The deadline is looked at between reads only: a read begun just
    // before it runs its full course, and what it brings counts.
    {"ReadBegunBeforeTheDeadlineMayStillBringOk", 0,
     [](FakeWorld& w) {
       // At 9999 ms the deadline has not passed, so one more read begins and may last until 12999.
       // OK at 12500 falls inside it.
       RingsUntil(w, 9999);
       Brings(w, 12500, "OK\r");
     },
     Repeat("RING\n", 5) + "OK\n", Reply::kOk, 12500, 12500},
    {"ReadFaultReportedAndWaitGoesOn", 0,
     [](FakeWorld& w) {
       // Only one read fails. The wait reports the fault, clears it and reads again, and that
       // second read finds the OK.
       w.port.FailNextRead(base::kPortReadFault);
       Brings(w, 0, "\r\nOK\r\n");
     },
     "Error reading from mdem:read failed.\nOK\n", Reply::kOk, 0, 0},
    {"DeviceGoneReportedOnce", 0, [](FakeWorld& w) { w.port.VanishAt(w.clock.now() + 700); },
     "Error reading from mdem:the device has gone away.\n", Reply::kPortLost,
     700, 700},
    {"GoneAfterALine", 0,
     [](FakeWorld& w) {
       // The ring is read and shown at once; the device then vanishes during the following read,
       // so the order of the two messages is checked too.
       Brings(w, 0, "\r\nRING\r\n");
       w.port.VanishAt(w.clock.now() + 10);
     },
     "RING\nError reading from mdem:the device has gone away.\n",
     Reply::kPortLost, 10, 10},
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ReplyWaitTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyWaitTest, ShowsLinesAndTellsOk) {
  const ReplyCase& c = GetParam();
  // With its answers off, the modem adds nothing of its own, and the line brings only what the
  // case scheduled.
  ModemBehaviour silent;
  silent.answers = false;
  FakeWorld world(silent, c.start);
  c.modem(world);
  ModemExchange modem(world.services());
  const uint32_t start = world.clock.now();
  EXPECT_EQ(modem.ReplyWait(), c.reply);
  EXPECT_EQ(world.console.out, c.shown);
  const uint32_t took = world.clock.now() - start;
  EXPECT_GE(took, c.min_ms);
  EXPECT_LE(took, c.max_ms);
  EXPECT_TRUE(world.port.fault().ok()) << "the wait leaves no fault set";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplyWaitTest, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return info.param.name; });

// A line still in data mode: lines keep coming without "OK"; the wait ends
// after the ten-second deadline and the read under way, without "Timeout.",
// also when the clock wraps meanwhile.
TEST(ReplyWaitFloodTest, EndsSilentlyAtTheDeadline) {
  for (uint32_t start : {0u, kNearWrap}) {
    FakeWorld world(std::make_unique<FloodingModem>(start + 50), start);
    ModemExchange modem(world.services());
    EXPECT_EQ(modem.ReplyWait(), Reply::kNoOk);
    // Unsigned subtraction stays right across the wrap: from 0xFFFFF000 to a clock value of 5904
    // it gives 10000.
    const uint32_t took = world.clock.now() - start;
    // The wait goes on while the elapsed time is at most 10000, so it ends only beyond that. A
    // read begun at exactly 10000 can add its full 3000 ms, hence the upper bound.
    EXPECT_GT(took, 10000u) << start;
    EXPECT_LE(took, 13000u) << start;
    EXPECT_EQ(world.console.out.find("Timeout."), std::string::npos);
    EXPECT_NE(world.console.out.find("CONNECT 2400 ~~~~ line noise ~~~~\n"),
              std::string::npos);
  }
}

TEST(ReplyWaitTest, SendsCommandsExactlyAsTheyStand) {
  ModemBehaviour silent;
  silent.answers = false;
  FakeWorld world(silent);
  ModemExchange modem(world.services());
  for (std::string_view c : {kResultWordsCommand, kHangUpCommand,
                             kTimedEscapeCommand, kGuardEscape}) {
    modem.Send(c);
  }
  // Comparing the joined bytes would reveal any terminator added by Send: the closing +++ has to
  // go out without a carriage return.
  EXPECT_EQ(world.port.sent(), "ATQ0V1\rATH0\r+++AT\r+++");
}

}  // namespace
}  // namespace keldro
