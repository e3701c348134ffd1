#include "hangup_procedure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_services.h"
#include "testing/program_text.h"

namespace keldro {
namespace {

using testing::kTry;
using testing::EventLog;
using testing::FakeWorld;
using testing::ModemBehaviour;

const std::string kAlarm = "\a\a\a\a\a\a\a\a\a";

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Runs the procedure; every way out must leave the port closed and unused.
int RunProcedure(FakeWorld& world) {
  const int outcome = HangUp(world.services());
  EXPECT_TRUE(world.port.closed());
  EXPECT_EQ(world.port.uses_after_close(), 0);
  EXPECT_EQ(world.log.back(), "close");
  return outcome;
}

ModemBehaviour Silent() {
  ModemBehaviour b;
  b.answers = false;
  return b;
}

TEST(HangUpTest, ModemInCommandModeIsDisconnectedAtOnce) {
  for (bool echo : {false, true}) {
    ModemBehaviour b;
    b.echo = echo;
    FakeWorld world(b);
    EXPECT_EQ(RunProcedure(world), 0);
    const std::string echoed_q = echo ? "ATQ0V1\n" : "";
    const std::string echoed_h = echo ? "ATH0\n" : "";
    EXPECT_EQ(world.console.out, "Setting Q0V1\n" + echoed_q + "OK\n" + kTry +
                                     echoed_h + "OK\n\n\nDis-connected.\n");
    EXPECT_EQ(world.log, (EventLog{"purge-out", "purge-in", "send ATQ0V1\r",
                                   "pause 3", "purge-in", "send ATH0\r",
                                   "close"}))
        << "DTR is never touched";
  }
}

// The modem never answers: ten full cycles, then the give-up and the alarm.
// When the device refuses DTR, each cycle ends in the alarm instead of a
// last reply wait.
TEST(HangUpTest, SilentModemRunsTenCyclesThenGivesUp) {
  struct Case {
    bool refuse_dtr;
    std::string dtr_opening;
    std::string dtr_cycle;
    std::string cycle_bytes;
    EventLog dtr_events;
  };
  const std::string cycle_head =
      "\n" + kTry +
      "Timeout.\n"                                   // ATH0
      "Timeout.\n"                                   // ATQ0V1
      "ATH0 failed, get modem into command mode.\n"
      "Trying TIES: +++AT<CR>\n"
      "Timeout.\n"                                   // +++AT
      "Timeout.\n"                                   // ATQ0V1
      "TIES failed, trying <guard> +++ <guard>\n"
      "Timeout.\n"                                   // +++
      "TIES and '302 failed, trying to drop DTR\n";
  const EventLog cycle_events = {
      "pause 3",  "purge-in",  "send ATH0\r",  "send ATQ0V1\r",
      "pause 3",  "purge-out", "purge-in",     "send +++AT\r",
      "send ATQ0V1\r", "pause 20", "purge-out", "purge-in",
      "send +++", "pause 20", "purge-in", "purge-out", "dtr 0"};
  const Case cases[] = {
      {false, "DTR Drop appears to have worked.\n",
       "DTR Drop appears to have worked.\nTimeout.\n",
       "ATH0\rATQ0V1\r+++AT\rATQ0V1\r+++ATQ0V1\r", {"send ATQ0V1\r"}},
      {true, "DTR Drop failed.\n",
       "CANNOT GET MODEM INTO COMMAND MODE - - - RESET OR CYCLE POWER\n" + kAlarm,
       "ATH0\rATQ0V1\r+++AT\rATQ0V1\r+++", {"pause 2", "pause 2", "pause 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refuse_dtr ? "DTR refused" : "DTR works");
    FakeWorld world(Silent());
    if (c.refuse_dtr) world.port.RefuseDtr();
    EXPECT_EQ(RunProcedure(world), 1);
    const std::string opening = "Setting Q0V1\nTimeout.\nfailed\n" + kTry +
                                "Timeout.\ndropping DTR\n" + c.dtr_opening;
    EXPECT_EQ(world.console.out,
              opening + Repeat(cycle_head + c.dtr_cycle, 10) +
                  "COULD NOT DIS-CONNECT ! ! ! ! ! !\n" + kAlarm);
    EXPECT_EQ(world.port.sent(),
              "ATQ0V1\rATH0\r" + Repeat(c.cycle_bytes, 10));
    // One cycle's operations, exactly: the first cycle starts after the
    // opening's nine events.
    EventLog first_cycle(world.log.begin() + 9,
                         world.log.begin() + 9 + cycle_events.size() +
                             c.dtr_events.size());
    EventLog expected = cycle_events;
    expected.insert(expected.end(), c.dtr_events.begin(), c.dtr_events.end());
    EXPECT_EQ(first_cycle, expected);
    EXPECT_EQ(world.keyboard.unread(), 0u);
  }
}

// A modem that ignores "ATH0" but takes the time-independent escape: every
// cycle ends after "+++AT", and the next goes straight to "ATH0".
TEST(HangUpTest, ModemIgnoringHangUpEndsEachCycleAfterTheEscape) {
  ModemBehaviour b;
  b.ignores_hangup = true;
  FakeWorld world(b);
  EXPECT_EQ(RunProcedure(world), 1);
  const std::string cycle = "\n" + kTry +
                            "Timeout.\n"
                            "OK\n"
                            "ATH0 failed, get modem into command mode.\n"
                            "Trying TIES: +++AT<CR>\n"
                            "OK\n";
  EXPECT_EQ(world.console.out,
            "Setting Q0V1\nOK\n" + kTry +
                "Timeout.\ndropping DTR\nDTR Drop appears to have worked.\n" +
                Repeat(cycle, 10) + "COULD NOT DIS-CONNECT ! ! ! ! ! !\n" +
                kAlarm);
  EXPECT_EQ(world.port.sent(),
            "ATQ0V1\rATH0\r" + Repeat("ATH0\rATQ0V1\r+++AT\r", 10));
}

// Modems in data mode come back to command mode through one of the escapes;
// the next cycle's hang-up command then draws "OK": three empty lines.
TEST(HangUpTest, ModemInDataModeIsDisconnectedAfterAnEscape) {
  const std::string opening = "Setting Q0V1\nTimeout.\nfailed\n" + kTry +
                              "Timeout.\ndropping DTR\n"
                              "DTR Drop appears to have worked.\n";
  const std::string to_ties = "\n" + kTry +
                              "Timeout.\nTimeout.\n"
                              "ATH0 failed, get modem into command mode.\n"
                              "Trying TIES: +++AT<CR>\n";
  const std::string done = "\n" + kTry + "OK\n\n\n\nDis-connected.\n";
  struct Case {
    const char* name;
    bool takes_ties;
    std::string shown;
    std::string sent;
  };
  const Case cases[] = {
      {"time-independent escape", true, opening + to_ties + "OK\n" + done,
       "ATQ0V1\rATH0\rATH0\rATQ0V1\r+++AT\rATH0\r"},
      {"guard-time escape", false,
       opening + to_ties +
           "Timeout.\nTimeout.\nTIES failed, trying <guard> +++ <guard>\nOK\n" +
           done,
       "ATQ0V1\rATH0\rATH0\rATQ0V1\r+++AT\rATQ0V1\r+++ATH0\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModemBehaviour b;
    b.online = true;
    b.takes_ties = c.takes_ties;
    FakeWorld world(b);
    EXPECT_EQ(RunProcedure(world), 0);
    EXPECT_EQ(world.console.out, c.shown);
    EXPECT_EQ(world.port.sent(), c.sent);
  }
}

// Escape is looked for once, at the start of each cycle: pressed during a
// cycle it lets that cycle finish and stops at the next one.  Other keys
// are dropped, one per cycle.
TEST(HangUpTest, KeysCountOnlyAtTheStartOfACycle) {
  // When each cycle looks at the keyboard, on a modem that never answers.
  std::vector<uint32_t> cycle_starts;
  struct Recorder : testing::FakeKeyboard {
    using FakeKeyboard::FakeKeyboard;
    bool KeyWaiting() override {
      starts->push_back(clock->now());
      return FakeKeyboard::KeyWaiting();
    }
    std::vector<uint32_t>* starts;
    testing::VirtualClock* clock;
  };
  {
    FakeWorld world(Silent());
    Recorder recorder(&world.clock);
    recorder.starts = &cycle_starts;
    recorder.clock = &world.clock;
    HangUp({world.port, world.clock, recorder, world.console});
  }
  ASSERT_EQ(cycle_starts.size(), 10u);

  const std::string opening = "Setting Q0V1\nTimeout.\nfailed\n" + kTry +
                              "Timeout.\ndropping DTR\n"
                              "DTR Drop appears to have worked.\n";
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, int>> keys;
    int stops_at_cycle;  // 0: never stopped
    size_t unread;
  };
  const Case cases[] = {
      {"Escape before the cycles", {{0, 27}}, 1, 0},
      {"Escape during cycle 3", {{cycle_starts[2] + 1, 27}}, 4, 0},
      {"Escape during the last cycle is never read",
       {{cycle_starts[9] + 1, 27}}, 0, 1},
      {"other keys dropped one per cycle", {{0, 'a'}, {0, 'b'}, {0, 27}}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWorld world(Silent());
    for (const auto& [time, key] : c.keys) world.keyboard.Press(time, key);
    EXPECT_EQ(RunProcedure(world), 1);
    EXPECT_EQ(world.keyboard.unread(), c.unread);
    if (c.stops_at_cycle == 0) {
      EXPECT_NE(world.console.out.find("COULD NOT DIS-CONNECT"),
                std::string::npos);
      continue;
    }
    const std::string& out = world.console.out;
    const std::string stop = "\n" + kTry + "User requests stop.\n";
    ASSERT_GE(out.size(), stop.size());
    EXPECT_EQ(out.substr(out.size() - stop.size()), stop);
    // Cycles before the stop ran in full; nothing was sent after it.
    const std::string cycle_bytes = "ATH0\rATQ0V1\r+++AT\rATQ0V1\r+++ATQ0V1\r";
    EXPECT_EQ(world.port.sent(),
              "ATQ0V1\rATH0\r" + Repeat(cycle_bytes, c.stops_at_cycle - 1));
    EXPECT_EQ(out.rfind(opening, 0), 0u);
  }
}

// A device that goes away: one message, then the run ends with the port
// closed and exit status 1; no further message, no waiting out the cycles.
TEST(HangUpTest, DeviceGoneEndsTheRunAfterOneMessage) {
  const std::string gone = "Error reading from mdem:the device has gone away.\n";
  struct Case {
    uint32_t at;
    std::string shown;
  };
  const Case cases[] = {
      {0, "Setting Q0V1\n" + gone},
      {4000, "Setting Q0V1\nTimeout.\nfailed\n" + kTry + gone},
      {17000, "Setting Q0V1\nTimeout.\nfailed\n" + kTry +
                  "Timeout.\ndropping DTR\nDTR Drop appears to have worked.\n\n" +
                  kTry + "Timeout.\nTimeout.\n"
                  "ATH0 failed, get modem into command mode.\n"
                  "Trying TIES: +++AT<CR>\nTimeout.\n" + gone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    FakeWorld world(Silent());
    world.port.VanishAt(c.at);
    EXPECT_EQ(RunProcedure(world), 1);
    EXPECT_EQ(world.console.out, c.shown);
    EXPECT_LE(world.clock.now(), c.at + 1);
  }
}

}  // namespace
}  // namespace keldro
