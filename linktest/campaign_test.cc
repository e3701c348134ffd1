// Whole campaigns on fakes: a scripted modem with the real answerer behind
// it, a virtual clock, the folder in memory.
#include "campaign.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "campaign_log.h"
#include "exit_codes.h"
#include "table/table_format.h"
#include "testing/fake_campaign.h"
#include "testing/fake_link.h"
#include "testing/fake_modem.h"
#include "testing/fake_services.h"

namespace linktest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace linktest::testing;

constexpr const char* kAti11 =
    "Final Transmit Carrier Rate        26400\r\n"
    "Final Receive  Carrier Rate        28800\r\n"
    "Retrains by Local Modem            1\r\n"
    "Retrains by Remote Modem           0\r\n";

// A signal that comes once the modem has taken dial number `dial` and is
// in data mode: during that call's run.
class SignalDuringCall : public StopSignals {
 public:
  explicit SignalDuringCall(FakeModem& modem) : modem_(modem) {}
  int Pending() override {
    if (modem_.dials >= dial && modem_.data_mode()) fired = true;
    return fired ? signal : 0;
  }
  int dial = 1 << 30;
  int signal = 15;
  bool fired = false;

 private:
  FakeModem& modem_;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

struct Bench {
  Bench() : signals(modem), store(tables), rescue(modem) { NewPort(); }
  void NewPort() {
    LineModel line;
    line.bytes_per_ms = 2.0;
    opener.port = std::make_unique<FakeLinkPort>(clock, &modem, line, line);
  }
  AppResult Run(std::vector<std::string> args) {
    ParsedOptions parsed = ParseOptions(args);
    EXPECT_EQ(parsed.error, "");
    int stamp = 0;
    CampaignServices services{opener, clock, signals, console, tables, store, rescue,
                              [&] { return "T" + std::to_string(++stamp); },
                              "20261225-223000", "1.0.0", "2026-12-25 22:30"};
    return parsed.options.summary.empty() ? RunCampaign(parsed.options, services)
                                          : ShowCampaignSummary(parsed.options, services);
  }
  CampaignLog Log(const std::string& dir = "c1") {
    const LogRead read = ParseCampaignLog(store.files[dir + "/campaign.jsonl"]);
    EXPECT_EQ(read.error, "");
    return read.log;
  }
  VirtualClock clock;
  FakeModem modem;
  SignalDuringCall signals;
  FakeConsole console;
  FakeTableFiles tables;
  FakeCampaignStore store;
  FakeRescue rescue;
  FakeOpener opener;
};

const std::vector<std::string> kTwoArms = {
    "campaign", "/dev/ttyUSB0", "--arm", "good=5551234,ATS7=60", "--arm", "bad=5559876",
    "--calls", "3", "-n", "2", "--order", "fixed", "--pause", "1", "--dir", "c1",
    "--stats", "ATI11", "--stats", "ATI3"};

TEST(CampaignTest, EveryCallIsARecordWithItsOutcomeAndFigures) {
  Bench b;
  b.modem.replies["ATI11"] = kAti11;
  b.modem.replies["ATI3"] = "Fake modem v1";
  // good, bad, good, bad, good, bad
  b.modem.calls = {{"CONNECT 2400/ARQ/V42BIS", 3000, -1}, {"BUSY", 500, -1},
                   {"CONNECT 2400/ARQ/V42BIS", 4000, -1}, {"CONNECT 1200", 9000, 1500},
                   {"CONNECT 2400/ARQ/V42BIS", 5000, -1}, {"NO ANSWER", 30000, -1}};
  b.opener.modem_lines = false;  // a port without modem lines: RTS/CTS asked, not had
  const AppResult r = b.Run(kTwoArms);
  EXPECT_EQ(r.exit_status, kExitDone);
  EXPECT_TRUE(b.console.errors.empty()) << b.console.errors[0];
  const CampaignLog log = b.Log();
  EXPECT_EQ(log.description.arms[0].init, "ATS7=60");
  EXPECT_EQ(log.description.records, 2);
  ASSERT_EQ(log.calls.size(), 6u);
  std::vector<std::string> outcomes;
  for (const CallRecord& c : log.calls) outcomes.push_back(c.arm + ":" + OutcomeName(c.outcome));
  EXPECT_THAT(outcomes, ElementsAre("good:measured", "bad:busy", "good:measured",
                                    "bad:carrier_lost", "good:measured", "bad:no_answer"));
  const CallRecord& first = log.calls[0];
  EXPECT_EQ(first.call, 1);
  EXPECT_EQ(first.round, 1);
  // From the dial command's last byte to the CONNECT line: the modem's
  // 3 s and the line's time for the command and the line.
  ASSERT_TRUE(first.handshake_ms.has_value());
  EXPECT_GE(*first.handshake_ms, 3000);
  EXPECT_LE(*first.handshake_ms, 3050);
  EXPECT_EQ(first.connect, "CONNECT 2400/ARQ/V42BIS");
  EXPECT_EQ(first.connect_rate, 2400);
  EXPECT_THAT(first.protocol, ElementsAre("ARQ", "V42BIS"));
  EXPECT_EQ(first.table, "good-001.tab");
  ASSERT_TRUE(first.compressible.has_value());
  EXPECT_GT(first.compressible->rate, 0);
  EXPECT_GT(first.compressible->mean_rate, 0);
  EXPECT_TRUE(first.turnaround_ms.has_value());
  ASSERT_EQ(first.stats.size(), 2u);
  EXPECT_EQ(first.stats[0].shape, "usr");
  EXPECT_EQ(first.stats[0].parsed.tx_rate, 26400);
  EXPECT_EQ(first.stats[0].parsed.retrains_granted, 1);
  EXPECT_EQ(first.stats[1].shape, "unknown");
  EXPECT_EQ(first.stats[1].reply, "Fake modem v1");
  // A call that never connected has no figures and no statistics.
  EXPECT_FALSE(log.calls[1].handshake_ms.has_value());
  EXPECT_TRUE(log.calls[1].stats.empty());
  EXPECT_EQ(log.calls[1].detail, "the modem says BUSY");
  // The carrier lost during the run: connected, its statistics read, no table.
  EXPECT_FALSE(log.calls[3].table.has_value());
  EXPECT_THAT(*log.calls[3].detail, HasSubstr("NO CARRIER"));
  EXPECT_EQ(log.calls[3].stats.size(), 2u);
  // The tables, their header naming the campaign, the arm and the call.
  ASSERT_EQ(b.tables.files.count("c1/good-003.tab"), 1u);
  EXPECT_EQ(b.tables.files["c1/good-003.tab"].substr(0, 36),
            "Campaign c1, arm good, call 3 of 3  ");
  EXPECT_EQ(b.tables.files["c1/good-003.tab"].substr(80, 80).find(
                "RTS/CTS asked, port without modem lines"),
            std::string("CONNECT 2400/ARQ/V42BIS, DTE 19200 bps, ").size())
      << b.tables.files["c1/good-003.tab"].substr(80, 80);
  EXPECT_EQ(b.tables.files.size(), 3u);
  // The modem got the arm's init after ATE0Q0V1, and no init for the other.
  EXPECT_THAT(std::vector<std::string>(b.modem.commands.begin(), b.modem.commands.begin() + 3),
              ElementsAre("ATE0Q0V1", "ATS7=60", "ATD5551234"));
  // Progress: call k of total, the arm, the phase; the tally per arm.
  const std::string progress = Joined(b.console.progress);
  EXPECT_THAT(progress, HasSubstr("call 4 of 6: bad 2: dialling 5559876"));
  EXPECT_THAT(progress, HasSubstr("call 1 of 6: good 1: incompressible"));
  EXPECT_THAT(progress, HasSubstr("so far good 3 calls 3 connected 3 measured; bad 3 calls 1 "
                                  "connected 0 measured"));
  // The summary on standard output.
  EXPECT_THAT(b.console.AllNotes(), HasSubstr("busy 1, carrier_lost 1, no_answer 1"));
}

TEST(CampaignTest, AStoppedCampaignResumesWithTheCallItWasMaking) {
  Bench b;
  b.signals.dial = 3;  // during the third call (good 2)
  const AppResult stopped = b.Run(kTwoArms);
  EXPECT_EQ(stopped.exit_status, 128 + 15);
  EXPECT_EQ(stopped.signal, 15);
  ASSERT_EQ(b.console.errors.size(), 1u);
  EXPECT_THAT(b.console.errors[0], HasSubstr("stopped by SIGTERM during call 3 of 6: good 2"));
  EXPECT_THAT(b.console.errors[0], HasSubstr("\"linktest campaign --resume c1\" goes on"));
  EXPECT_EQ(b.Log().calls.size(), 2u);
  EXPECT_FALSE(b.modem.data_mode());  // hung up after the stop
  // A torn line from the moment of the stop is dropped on resume.
  b.store.files["c1/campaign.jsonl"] += "{\"type\":\"call\",\"arm\":\"go";

  b.signals.fired = false;
  b.signals.dial = 1 << 30;
  b.NewPort();
  b.console = FakeConsole();
  const AppResult resumed = b.Run({"campaign", "--resume", "c1"});
  EXPECT_EQ(resumed.exit_status, kExitDone);
  const CampaignLog log = b.Log();
  EXPECT_FALSE(log.torn_tail);
  EXPECT_TRUE(log.skipped.empty());
  std::vector<std::string> calls;
  for (const CallRecord& c : log.calls) calls.push_back(c.arm + std::to_string(c.call));
  EXPECT_THAT(calls, ElementsAre("good1", "bad1", "good2", "bad2", "good3", "bad3"));
  EXPECT_EQ(b.tables.files.count("c1/good-002.tab"), 1u);
  // The modem was put back in command mode first: escape and ATH0.
  EXPECT_THAT(Joined(b.console.progress), HasSubstr("resuming c1: 2 calls done (a torn last line dropped)"));
}

TEST(CampaignTest, AModemThatWillNotHangUpIsBroughtBackByTheEscalation) {
  Bench b;
  b.modem.ignore_hang_up = true;  // until the escalation resets it
  EXPECT_EQ(b.Run(kTwoArms).exit_status, kExitDone);
  EXPECT_EQ(b.rescue.used, 1);
  EXPECT_EQ(b.Log().calls.size(), 6u);
  EXPECT_THAT(Joined(b.console.progress),
              HasSubstr("the modem did not hang up after call 1 of 6: good 1: KELDRO's escalation"));

  // When it cannot be brought back: the call kept, one line, status 2.
  Bench stuck;
  stuck.modem.ignore_hang_up = true;
  stuck.rescue.works = false;
  EXPECT_EQ(stuck.Run(kTwoArms).exit_status, kExitPortUnusable);
  ASSERT_EQ(stuck.console.errors.size(), 1u);
  EXPECT_THAT(stuck.console.errors[0],
              HasSubstr("cannot be brought back to command mode after call 1 of 6: good 1"));
  EXPECT_THAT(stuck.console.errors[0], HasSubstr("--resume c1"));
  ASSERT_EQ(stuck.Log().calls.size(), 1u);
  EXPECT_EQ(stuck.Log().calls[0].outcome, Outcome::kMeasured);
}

TEST(CampaignTest, TheCarrierLineFallingDuringTheRunIsTheCarrierLost) {
  Bench b;
  auto* port = static_cast<FakeLinkPort*>(b.opener.port.get());
  port->carrier_up_until = 1000 + 6000;  // the first call connects after about 3 s
  ASSERT_EQ(b.Run(kTwoArms).exit_status, kExitDone);
  const CampaignLog log = b.Log();
  ASSERT_EQ(log.calls.size(), 6u);
  EXPECT_EQ(log.calls[0].outcome, Outcome::kCarrierLost);
  EXPECT_EQ(log.calls[0].detail, "the carrier (DCD) fell during the run");
  EXPECT_FALSE(log.calls[0].table.has_value());
}

TEST(CampaignTest, FailuresOfThePortTheModemAndTheFolder) {
  Bench refused;
  refused.opener.error = "/dev/ttyUSB0: locked by process 123";
  EXPECT_EQ(refused.Run(kTwoArms).exit_status, kExitPortUnusable);
  EXPECT_TRUE(refused.store.folders.empty());  // nothing made for nothing

  Bench exists;
  exists.store.folders.insert("c1");
  EXPECT_EQ(exists.Run(kTwoArms).exit_status, kExitTableUnusable);
  EXPECT_THAT(exists.console.errors[0], HasSubstr("cannot make the campaign folder c1"));

  Bench silent;
  silent.modem.silent = true;
  silent.rescue.works = false;
  EXPECT_EQ(silent.Run(kTwoArms).exit_status, kExitPortUnusable);
  EXPECT_THAT(silent.console.errors[0], HasSubstr("answers no AT command"));

  Bench init;  // an init the modem refuses is the call's outcome
  init.modem.refused.insert("ATS7=60");
  EXPECT_EQ(init.Run(kTwoArms).exit_status, kExitDone);
  EXPECT_EQ(init.Log().calls[0].outcome, Outcome::kError);
  EXPECT_EQ(init.Log().calls[0].detail, "the modem refused ATS7=60 (ERROR)");
  EXPECT_EQ(init.Log().calls[1].outcome, Outcome::kMeasured);

  Bench summary;
  EXPECT_EQ(summary.Run({"campaign", "--summary", "none"}).exit_status, kExitTableUnusable);
}

TEST(CampaignTest, TheSummaryOfAFolder) {
  Bench b;
  b.modem.calls = {{"CONNECT 2400", 3000, -1}, {"BUSY", 500, -1}};
  ASSERT_EQ(b.Run(kTwoArms).exit_status, kExitDone);
  b.console = FakeConsole();
  EXPECT_EQ(b.Run({"campaign", "--summary", "c1", "--json"}).exit_status, kExitDone);
  ASSERT_EQ(b.console.notes.size(), 1u);
  const json::ReadResult doc = json::Read(b.console.notes[0]);
  ASSERT_EQ(doc.error, "");
  const json::Value& bad = doc.value.Find("arms")->items()[1];
  EXPECT_EQ(bad.Find("calls")->as_integer(), 3);
  EXPECT_EQ(bad.Find("measured")->as_integer(), 2);
}

}  // namespace
}  // namespace linktest
