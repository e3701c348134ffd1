// The answering station on fakes: a modem that rings and a real sender as
// each caller.
#include "station.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "exit_codes.h"
#include "sender.h"
#include "testing/fake_link.h"
#include "testing/fake_modem.h"
#include "testing/fake_services.h"

namespace linktest {
namespace {

using ::testing::HasSubstr;
using namespace linktest::testing;

// Wires the station to fakes that share one virtual clock: a modem that rings `calls` times, and a
// new Sender behind it for each caller. Log lines are collected in `log` instead of a file.
struct Bench {
  explicit Bench(int calls) : signals(clock) {
    modem.incoming = calls;
    modem.make_caller = [] {
      SenderSettings settings;
      settings.count = 2;
      settings.seed = 9;
      return std::make_unique<Sender>(settings, [](std::string) {});
    };
    opener.port = std::make_unique<FakeLinkPort>(clock, &modem, LineModel{}, LineModel{});
  }
  AppResult Run(std::vector<std::string> args) {
    ParsedOptions parsed = ParseOptions(args);
    EXPECT_EQ(parsed.error, "");
    AppServices app{opener, clock, signals, console, files, "2026-12-25 22:30"};
    // The time is a fixed "T", so a test can compare a whole log line.
    StationServices services{app,
                             [this](const std::string& line) {
                               log.push_back(line);
                               return base::Status();
                             },
                             [] { return std::string("T"); }};
    return RunStation(parsed.options, services);
  }
  // The order matters: `signals` is built from `clock`, and `opener`, whose port points to `clock`
  // and `modem`, is destroyed before them.
  VirtualClock clock;
  FakeModem modem;
  FakeSignals signals;
  FakeConsole console;
  FakeTableFiles files;
  FakeOpener opener;
  std::vector<std::string> log;
};

TEST(StationTest, ServesItsCallsOneAfterTheOther) {
  Bench b(3);
  // The log's name only has to be non-empty for records to be made; no file "x" is written.
  const AppResult r = b.Run({"answer", "/dev/ttyUSB0", "--answer-call", "--calls", "3", "--log", "x"});
  EXPECT_EQ(r.exit_status, kExitDone);
  // The message is evaluated only on failure, when there is a first error to show.
  EXPECT_TRUE(b.console.errors.empty()) << b.console.errors[0];
  EXPECT_EQ(b.modem.answered, 3);
  ASSERT_EQ(b.log.size(), 3u);
  EXPECT_EQ(b.log[2],
            "{\"type\":\"answered\",\"call\":3,\"started\":\"T\",\"ended\":\"T\","
            "\"outcome\":\"complete\",\"detail\":null,\"connect\":\"CONNECT 2400\","
            "\"hello\":{\"records\":2,\"seed\":9}}");
  // The init again before each call.
  int inits = 0;
  for (const std::string& c : b.modem.commands) inits += c.find("Q0V1") != std::string::npos;
  EXPECT_EQ(inits, 3);
  EXPECT_EQ(b.opener.opened, 1);  // the port held all along
}

TEST(StationTest, ASignalEndsItBetweenOrDuringCalls) {
  const struct {
    int64_t at;  // answering, in the session, waiting
    int signal;
    const char* said;
  } kCases[] = {{3500, 15, "stopped by SIGTERM"},
                {6000, 15, "stopped by SIGTERM"},
                {30000, 15, "stopped by SIGTERM"},
                {6000, 3, "stopped by SIGQUIT"}};
  for (const auto& c : kCases) {
    // A fresh bench for each case, as clock and modem keep their state. With --forever, the signal
    // is what ends the run.
    Bench b(5);
    b.signals.at = c.at;
    b.signals.signal = c.signal;
    const AppResult r = b.Run({"answer", "/dev/ttyUSB0", "--answer-call", "--forever"});
    // 143 for signal 15 and 131 for signal 3; the time names the failing case.
    EXPECT_EQ(r.exit_status, 128 + c.signal) << c.at;
    EXPECT_EQ(r.signal, c.signal);
    ASSERT_FALSE(b.console.errors.empty());
    // The last error is the one to look at: the stop is reported after the hang-up, which can add
    // an error of its own.
    EXPECT_THAT(b.console.errors.back(), HasSubstr(c.said));
    EXPECT_FALSE(b.modem.data_mode()) << c.at;  // hung up before the end
  }
}

}  // namespace
}  // namespace linktest
