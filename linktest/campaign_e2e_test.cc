// Campaigns of the built linktest over link_sim (its calls drawn from a
// seed, its own log of every decision) against the built station, and a
// stuck modem_sim that KELDRO's escalation cannot bring back.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "campaign_log.h"
#include "campaign_plan.h"
#include "json/json.h"
#include "testing/processes.h"

namespace linktest {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;
using testing::Child;
using testing::LinkSim;
using testing::ReadFile;
using testing::TempDir;

std::vector<std::string> Linktest(std::vector<std::string> args) {
  args.insert(args.begin(), LINKTEST_BINARY);
  return args;
}

// Waits up to `seconds` for `done`, looking every 50 ms.
template <typename F>
bool WaitUntil(F done, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

std::vector<json::Value> JsonLines(const std::string& text) {
  std::vector<json::Value> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const json::ReadResult r = json::Read(line);
    EXPECT_EQ(r.error, "") << line;
    lines.push_back(r.value);
  }
  return lines;
}

CampaignLog ReadLog(const std::string& path) {
  const LogRead read = ParseCampaignLog(ReadFile(path));
  EXPECT_EQ(read.error, "");
  return read.log;
}

// One reliable arm, one that is busy, fails at the dial, drops and retrains.
const std::vector<std::string> kSimOptions = {
    "--at", "--bps", "19200", "--seed", "11", "--handshake", "200-600",
    "--number", "111",
    "--number", "222", "--busy", "0.3", "--no-carrier", "0.15", "--carrier-loss", "0.5",
    "--carrier-loss-after", "1-2", "--retrain", "0.8", "--retrain-after", "1-1",
    "--retrain-pause", "200", "--handshake", "400-1500"};

TEST(CampaignEndToEndTest, TwoArmsRecordWhatTheSimulatorDecided) {
  const std::string dir = TempDir("campaign_e2e");
  std::vector<std::string> sim = kSimOptions;
  sim.insert(sim.end(), {"--log", dir + "/sim.jsonl"});
  LinkSim link(sim);
  ASSERT_FALSE(link.a().empty());
  Child station(Linktest({"answer", link.b(), "--answer-call", "--forever", "--timeout", "5",
                          "--log", "station.jsonl"}),
                dir);
  Child campaign(Linktest({"campaign", link.a(), "--arm", "good=111", "--arm", "bad=222",
                           "--calls", "4", "-n", "2", "--pause", "0", "--stats", "ATI11",
                           "--stats", "AT&V1", "--dir", "c", "--timeout", "5"}),
                 dir);
  ASSERT_EQ(campaign.Wait(), 0) << campaign.err();
  station.Signal(SIGTERM);
  EXPECT_EQ(station.Wait(), 128 + SIGTERM) << station.err();

  const CampaignLog log = ReadLog(dir + "/c/campaign.jsonl");
  const std::vector<json::Value> decided = JsonLines(ReadFile(dir + "/sim.jsonl"));
  ASSERT_EQ(log.calls.size(), 8u);
  ASSERT_EQ(decided.size(), 8u);  // one dial, one decision
  int good_measured = 0, bad_other = 0;
  for (size_t i = 0; i < 8; ++i) {
    const CallRecord& c = log.calls[i];
    const json::Value& d = decided[i];
    SCOPED_TRACE(CallLine(c) + "\n" + json::Write(d));
    EXPECT_EQ(d.Find("number")->as_string(), c.arm == "good" ? "111" : "222");
    const std::string plan = d.Find("plan")->Find("outcome")->as_string();
    if (plan != "connect") {
      EXPECT_EQ(OutcomeName(c.outcome), plan);
      EXPECT_FALSE(c.connect.has_value());
      EXPECT_TRUE(c.stats.empty());
    } else {
      EXPECT_TRUE(IsConnected(c.outcome));
      EXPECT_EQ(c.connect, d.Find("connect")->as_string());
      EXPECT_EQ(c.connect_rate, d.Find("rate")->as_integer());
      // From the dial to CONNECT: the simulator's handshake and its rings.
      ASSERT_TRUE(c.handshake_ms.has_value());
      EXPECT_GE(*c.handshake_ms, d.Find("plan")->Find("handshake_ms")->as_integer());
      // The modem's own view, after the hang-up, as the simulator kept it.
      const json::Value& stats = *d.Find("stats")->Find("A");
      ASSERT_EQ(c.stats.size(), 2u);
      for (const StatsReply& s : c.stats) {
        EXPECT_EQ(s.parsed.retrains_granted, stats.Find("retrains_granted")->as_integer()) << s.command;
        EXPECT_EQ(s.parsed.tx_rate, stats.Find("final_rate")->as_integer()) << s.command;
        EXPECT_EQ(s.parsed.blocks_resent, stats.Find("blocks_resent")->as_integer()) << s.command;
        EXPECT_EQ(s.parsed.snr_db, stats.Find("snr_db")->as_number()) << s.command;
      }
      EXPECT_EQ(c.stats[0].shape, "usr");
      EXPECT_EQ(c.stats[1].shape, "multitech");
      if (d.Find("carrier_lost_ms")->is_null()) {
        EXPECT_EQ(c.outcome, Outcome::kMeasured);
      } else {  // lost during the run, or after it
        EXPECT_THAT(c.outcome, AnyOf(Outcome::kCarrierLost, Outcome::kRunFailed, Outcome::kMeasured));
      }
    }
    if (c.outcome == Outcome::kMeasured) {
      EXPECT_EQ(c.table, CallTableName(c.arm, c.call));
      EXPECT_FALSE(ReadFile(dir + "/c/" + *c.table).empty());
    }
    good_measured += c.arm == "good" && c.outcome == Outcome::kMeasured;
    bad_other += c.arm == "bad" && c.outcome != Outcome::kMeasured;
  }
  EXPECT_EQ(good_measured, 4);
  EXPECT_GE(bad_other, 1);
  // The station answered every call that connected, one line each.
  int connected = 0;
  for (const CallRecord& c : log.calls) connected += IsConnected(c.outcome);
  EXPECT_EQ(JsonLines(ReadFile(dir + "/station.jsonl")).size(), static_cast<size_t>(connected));
  // The summary from the folder, as the campaign printed it at the end.
  Child summary(Linktest({"campaign", "--summary", "c"}), dir);
  EXPECT_EQ(summary.Wait(), 0);
  EXPECT_EQ(summary.out(), campaign.out());
  EXPECT_THAT(summary.out(), ::testing::ContainsRegex("good +4/4 +4 100% +4 100%"));
}

TEST(CampaignEndToEndTest, KilledDuringACallAndResumed) {
  const std::string dir = TempDir("campaign_kill");
  LinkSim link({"--at", "--bps", "19200"});
  Child station(Linktest({"answer", link.b(), "--answer-call", "--forever", "--timeout", "5"}), dir);
  const std::vector<std::string> args = {"campaign", link.a(), "--arm", "only=5", "--calls", "3",
                                         "-n", "4", "--pause", "0", "--dir", "c", "--timeout", "5"};
  {
    Child campaign(Linktest(args), dir);
    ASSERT_TRUE(WaitUntil([&] { return campaign.err().find("only 2: compressible") != std::string::npos; }, 120))
        << campaign.err();
    campaign.Signal(SIGKILL);
    EXPECT_EQ(campaign.Wait(), 128 + SIGKILL);
  }
  EXPECT_EQ(ReadLog(dir + "/c/campaign.jsonl").calls.size(), 1u);
  Child resumed(Linktest({"campaign", "--resume", "c"}), dir);
  EXPECT_EQ(resumed.Wait(), 0) << resumed.err();
  const CampaignLog log = ReadLog(dir + "/c/campaign.jsonl");
  ASSERT_EQ(log.calls.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(log.calls[static_cast<size_t>(i)].call, i + 1);
    EXPECT_EQ(log.calls[static_cast<size_t>(i)].outcome, Outcome::kMeasured) << CallLine(log.calls[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(ReadFile(dir + "/c/campaign.jsonl").find("\"type\":\"campaign\"", 10), std::string::npos);
  station.Signal(SIGTERM);
  EXPECT_EQ(station.Wait(), 128 + SIGTERM);
}

// A campaign folder "c" in `dir` of one planned call over the modem_sim
// `modem`, not yet begun, as a killed campaign leaves it; "" or why not.
std::string OneCallCampaignOn(Child& modem, const std::string& dir) {
  if (!WaitUntil([&] { return modem.out().find('\n') != std::string::npos; }, 30)) {
    return "modem_sim gave no path";
  }
  if (mkdir((dir + "/c").c_str(), 0755) != 0) return "no folder";
  CampaignDescription d;
  d.port = modem.out().substr(0, modem.out().find('\n'));
  d.arms = {{"only", "5", std::nullopt}};
  d.calls = 1;
  d.connect_timeout_s = 2;
  return AppendLogLine(dir + "/c/campaign.jsonl", DescriptionLine(d)).message();
}

TEST(CampaignEndToEndTest, AStuckModemStopsTheCampaignWithOneLine) {
  const std::string dir = TempDir("campaign_stuck");
  Child modem({MODEM_SIM_BINARY, "--mode", "ignore-hangup"}, dir);
  ASSERT_EQ(OneCallCampaignOn(modem, dir), "");
  Child resumed(Linktest({"campaign", "--resume", "c"}), dir);
  EXPECT_EQ(resumed.Wait(), 2);
  // KELDRO's escalation ran on the port, then one line says what to do.
  EXPECT_THAT(resumed.err(), HasSubstr("KELDRO's escalation"));
  EXPECT_THAT(resumed.err(), HasSubstr("Trying TIES: +++AT<CR>"));
  EXPECT_THAT(resumed.err(), HasSubstr("linktest: the modem cannot be brought back to command mode "
                                       "before resuming (reset or power-cycle it); \"linktest "
                                       "campaign --resume c\" goes on"));
  modem.Signal(SIGTERM);
  modem.Wait();
}

// A modem that ignores ATH0 until it hears the time-independent escape:
// linktest's own hang-up (guard-time escape, ATH0) cannot bring it back,
// KELDRO's escalation can, and the campaign goes on with its call.
TEST(CampaignEndToEndTest, AStuckModemIsBroughtBackByTheEscalation) {
  const std::string dir = TempDir("campaign_unstuck");
  Child modem({MODEM_SIM_BINARY, "--mode", "stuck"}, dir);
  ASSERT_EQ(OneCallCampaignOn(modem, dir), "");
  Child resumed(Linktest({"campaign", "--resume", "c"}), dir);
  EXPECT_EQ(resumed.Wait(), 0) << resumed.err();
  EXPECT_THAT(resumed.err(), HasSubstr("KELDRO's escalation"));
  EXPECT_THAT(resumed.err(), HasSubstr("Trying TIES: +++AT<CR>"));
  EXPECT_THAT(resumed.err(), HasSubstr("Dis-connected."));
  // Then the call was made (the modem answers OK to ATD: no CONNECT).
  const CampaignLog log = ReadLog(dir + "/c/campaign.jsonl");
  ASSERT_EQ(log.calls.size(), 1u) << resumed.err();
  EXPECT_EQ(log.calls[0].arm, "only");
  EXPECT_EQ(log.calls[0].outcome, Outcome::kConnectTimeout);
  modem.Signal(SIGTERM);
  modem.Wait();
}

}  // namespace
}  // namespace linktest
