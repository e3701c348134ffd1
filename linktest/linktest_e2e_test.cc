// The built linktest, both ends over link_sim on pseudo-terminals, and the
// built tabview reading what it wrote.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "testing/processes.h"

namespace linktest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::Child;
using testing::FileExists;
using testing::LinkSim;
using testing::ReadFile;
using testing::StalledFarEnd;
using testing::TempDir;
using testing::TestLockDir;

// A line rate whose incompressible record (a 1033-byte frame) takes 535 ms,
// just below the viewer's 54 ms grid point of 540, so that the first
// record's extra round trip still rounds to the same time.
constexpr int kBps = 15447;
constexpr int kDelayMs = 5;

std::vector<std::string> Linktest(std::vector<std::string> args) {
  args.insert(args.begin(), LINKTEST_BINARY);
  return args;
}

// The figures of tabview's summary.
struct Summary {
  int records = 0;
  double compressed_mean = 0, incompressible_mean = 0, turnaround_ms = -1;
  std::string text;
};

double Number(std::string text) {
  std::string digits;
  for (char c : text) {
    if (c != ',' && c != ' ') digits += c;
  }
  return std::stod(digits);
}

Summary ReadSummary(const std::string& dir, const std::string& name) {
  Child viewer({TABVIEW_BINARY, name, "/T"}, dir);
  EXPECT_EQ(viewer.Wait(), 0) << viewer.err();
  Summary s;
  s.text = viewer.out();
  // "1K recs:   6   Compr:18,963;10,535.0;  41     un-cmp: 1,896; 1,896.3;   0"
  const size_t recs = s.text.find("1K recs:");
  const size_t compr = s.text.find("Compr:", recs);
  const size_t uncmp = s.text.find("un-cmp:", recs);
  if (recs == std::string::npos || compr == std::string::npos || uncmp == std::string::npos) {
    ADD_FAILURE() << s.text;
    return s;
  }
  s.records = static_cast<int>(Number(s.text.substr(recs + 8, compr - recs - 8)));
  const size_t c1 = s.text.find(';', compr);
  s.compressed_mean = Number(s.text.substr(c1 + 1, s.text.find(';', c1 + 1) - c1 - 1));
  const size_t u1 = s.text.find(';', uncmp);
  s.incompressible_mean = Number(s.text.substr(u1 + 1, s.text.find(';', u1 + 1) - u1 - 1));
  const size_t turn = s.text.find("Line turnaround time:");
  if (turn != std::string::npos) {
    s.turnaround_ms = Number(s.text.substr(turn + 21, s.text.find("msec", turn) - turn - 21));
  }
  return s;
}

TEST(EndToEndTest, TheViewerShowsTheRatesTheLineAllows) {
  const std::string dir = TempDir("rates");
  LinkSim sim({"--bps", std::to_string(kBps), "--delay", std::to_string(kDelayMs)});
  ASSERT_FALSE(sim.a().empty());
  Child answer(Linktest({"answer", sim.b(), "--speed", "115200"}), dir);
  Child send(Linktest({"send", sim.a(), "--speed", "115200", "-n", "6", "--output", "run1",
                       "--title", "End to end \xC3\xA9"}),
             dir);
  ASSERT_EQ(send.Wait(), 0) << send.err();
  EXPECT_EQ(answer.Wait(), 0) << answer.err();
  EXPECT_THAT(send.out(), HasSubstr("Table written to run1.tab: \"tabview run1\" shows it."));
  EXPECT_THAT(answer.out(), HasSubstr("Session complete."));
  // The answering end's last frame left its port before the close.
  EXPECT_THAT(send.out(), HasSubstr("The far end confirmed the end of the run."));
  EXPECT_EQ(send.err().find("linktest:"), std::string::npos) << send.err();

  const Summary s = ReadSummary(dir, "run1");
  EXPECT_EQ(s.records, 6);
  EXPECT_THAT(s.text, HasSubstr("End to end \xC3\xA9"));  // é, through code page 437
  EXPECT_THAT(s.text, HasSubstr("direct link, DTE 115200 bps, RTS/CTS asked, port without modem "
                                "lines"));
  const double line_allows = kBps / 8.0;
  EXPECT_NEAR(s.incompressible_mean / line_allows, 1.0, 0.03) << s.text;
  EXPECT_GE(s.compressed_mean, 2.5 * s.incompressible_mean) << s.text;
  // The line's round trip; a busy machine can only add to it (its delays
  // to the programs' wake-ups), so the bound above is the wider.
  EXPECT_GE(s.turnaround_ms, 2 * kDelayMs - 1.5) << s.text;
  EXPECT_LE(s.turnaround_ms, 2 * kDelayMs + 10.0) << s.text;
}

TEST(EndToEndTest, ADialledCallIsMadeAnsweredAndHungUp) {
  const std::string dir = TempDir("dial");
  LinkSim sim({"--bps", "57600", "--delay", "1", "--at"});
  Child answer(Linktest({"answer", sim.b(), "--speed", "115200", "--answer-call"}), dir);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its modem set up first
  Child send(Linktest({"send", sim.a(), "--speed", "115200", "-n", "2", "--dial", "5551234"}),
             dir);
  ASSERT_EQ(send.Wait(), 0) << send.out() << send.err();
  EXPECT_EQ(answer.Wait(), 0) << answer.out() << answer.err();
  EXPECT_THAT(answer.out(), HasSubstr("Modem: RING"));
  for (const std::string& out : {send.out(), answer.out()}) {
    EXPECT_THAT(out, HasSubstr("Modem: CONNECT 57600"));
    EXPECT_THAT(out, Not(HasSubstr("Modem: AT")));  // no command echoes
    EXPECT_THAT(out, Not(HasSubstr("Modem: +++")));
  }
  // The caller hangs up; the answering end hears the carrier go.
  EXPECT_THAT(send.out(), HasSubstr("Hanging up."));
  EXPECT_THAT(answer.out(), HasSubstr("Modem: NO CARRIER\nThe caller hung up.\n"));
  EXPECT_THAT(answer.out(), Not(HasSubstr("Hanging up.")));
  EXPECT_THAT(send.err() + answer.err(), Not(HasSubstr("could not hang up")));
  const Summary s = ReadSummary(dir, "vantor");
  // A pseudo-terminal has no modem lines: RTS/CTS was asked, not given.
  EXPECT_THAT(s.text, HasSubstr("CONNECT 57600, DTE 115200 bps, RTS/CTS asked, port without "
                                "modem lines"));
  EXPECT_EQ(s.records, 2);
}

// Runs one after another, as a new user makes them: a sender that found
// nobody leaves its hellos in the line; the answer end started next, and
// the sender after it, must still make a run of the second sender's
// settings.
TEST(EndToEndTest, RunsOneAfterAnotherTakeTheLatestHello) {
  const std::string dir = TempDir("one-after-another");
  LinkSim sim({"--bps", "57600", "--delay", "1"});
  Child early(Linktest({"send", sim.a(), "-n", "2", "--timeout", "3"}), dir);
  EXPECT_EQ(early.Wait(), 1);
  EXPECT_THAT(early.err(), HasSubstr("no answer from the far end within 3 s"));
  Child answer(Linktest({"answer", sim.b()}), dir);
  Child send(Linktest({"send", sim.a(), "-n", "4"}), dir);
  ASSERT_EQ(send.Wait(), 0) << send.out() << send.err();
  EXPECT_EQ(answer.Wait(), 0) << answer.out() << answer.err();
  EXPECT_THAT(answer.out(), HasSubstr("The sender is here: 4 records per transfer, seed 1."));
  EXPECT_EQ(ReadSummary(dir, "vantor").records, 4);
}

// A modem that answers by itself while linktest sends ATA on its RING.
TEST(EndToEndTest, AModemThatAnswersByItselfIsTakenEveryTime) {
  const std::string dir = TempDir("auto-answer");
  LinkSim sim({"--bps", "57600", "--delay", "1", "--at", "--auto-answer"});
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    Child answer(Linktest({"answer", sim.b(), "--speed", "115200", "--answer-call"}), dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its modem set up first
    Child send(Linktest({"send", sim.a(), "--speed", "115200", "-n", "1", "--dial", "5551234",
                         "--output", "run" + std::to_string(run)}),
               dir);
    EXPECT_EQ(send.Wait(), 0) << send.out() << send.err();
    EXPECT_EQ(answer.Wait(), 0) << answer.out() << answer.err();
  }
}

TEST(EndToEndTest, ADamagedLinkEndsTheRunWithoutATable) {
  const std::string dir = TempDir("damage");
  LinkSim sim({"--bps", "115200", "--drop-every", "3000"});
  Child answer(Linktest({"answer", sim.b(), "--speed", "115200"}), dir);
  Child send(Linktest({"send", sim.a(), "--speed", "115200", "-n", "4"}), dir);
  EXPECT_EQ(send.Wait(), 1);
  EXPECT_EQ(answer.Wait(), 1);
  EXPECT_THAT(send.err(), HasSubstr("linktest: record 3 of 4 (compressible): the far end "
                                    "received it changed"));
  EXPECT_THAT(send.err(), HasSubstr("no table written"));
  EXPECT_THAT(answer.err(), HasSubstr("linktest: the sender ended the run early"));
  EXPECT_FALSE(FileExists(dir + "/vantor.tab"));
}

TEST(EndToEndTest, AFarEndThatVanishesEndsTheRunAfterTheTimeOut) {
  const std::string dir = TempDir("vanish");
  LinkSim sim({"--bps", "9600"});
  Child answer(Linktest({"answer", sim.b(), "--speed", "115200"}), dir);
  Child send(Linktest({"send", sim.a(), "--speed", "115200", "-n", "8", "--timeout", "2"}), dir);
  for (int i = 0; i < 200 && send.out().find("Compressible transfer:") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  answer.Signal(SIGKILL);
  EXPECT_EQ(send.Wait(), 1);
  EXPECT_THAT(send.err(), HasSubstr("no reply from the far end for 2 s"));
  EXPECT_FALSE(FileExists(dir + "/vantor.tab"));
}

TEST(EndToEndTest, AnExistingTableIsLeftUntouched) {
  const std::string dir = TempDir("existing");
  std::FILE* f = std::fopen((dir + "/Vantor.TAB").c_str(), "w");
  std::fputs("the last run", f);
  std::fclose(f);
  LinkSim sim({});
  Child send(Linktest({"send", sim.a()}), dir);
  EXPECT_EQ(send.Wait(), 3);
  EXPECT_THAT(send.err(), HasSubstr("linktest: Vantor.TAB already exists"));
  EXPECT_EQ(ReadFile(dir + "/Vantor.TAB"), "the last run");
}

TEST(EndToEndTest, ASignalEndsTheRunByThatSignalWithThePortPutBack) {
  const std::string dir = TempDir("signal");
  LinkSim sim({});
  Child send(Linktest({"send", sim.a()}), dir);  // nobody answers
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  send.Signal(SIGTERM);
  EXPECT_EQ(send.Wait(), 128 + SIGTERM);
  EXPECT_THAT(send.err(), HasSubstr("linktest: stopped by SIGTERM during the run; no table written"));
  // The port is free again: another run can take it at once.
  Child again(Linktest({"send", sim.a(), "--timeout", "1"}), dir);
  EXPECT_EQ(again.Wait(), 1);
  EXPECT_THAT(again.err(), HasSubstr("no answer from the far end within 1 s"));
}

// The far end stops reading, as behind a modem holding CTS off: the
// sender's writes find the line full.  A stop signal must still end the
// run at once, with the port and its lock put back.
TEST(EndToEndTest, ASignalEndsARunWhoseWritesFindTheLineFull) {
  const std::string dir = TempDir("stalled");
  StalledFarEnd far;
  const int slave = open(far.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  const std::string lock = TestLockDir() + "/LCK.." + far.slave_path().substr(5).replace(3, 1, "_");
  Child send(Linktest({"send", far.slave_path(), "-n", "64"}), dir);
  ASSERT_TRUE(far.AnswerThenStall(64, 1)) << send.err();
  // All 64 records (66 KB) are queued once the replies are read; the line
  // holds far less.
  for (int i = 0; i < 500 && send.out().find("Incompressible transfer:") == std::string::npos;
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_THAT(send.out(), HasSubstr("Incompressible transfer:")) << send.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into the full write
  send.Signal(SIGTERM);
  const int status = send.WaitFor(10000);
  if (status < 0) send.Signal(SIGKILL);
  ASSERT_EQ(status, 128 + SIGTERM) << "still running 10 s after SIGTERM; stderr: " << send.err();
  EXPECT_THAT(send.err(), HasSubstr("linktest: stopped by SIGTERM during the run"));
  EXPECT_FALSE(FileExists(lock)) << lock;
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  close(slave);
}

// Without a signal, a line that takes nothing for --timeout seconds ends
// the run, saying so, with no table.
TEST(EndToEndTest, ALineThatTakesNothingEndsTheRunAfterTheTimeOut) {
  const std::string dir = TempDir("stalled-timeout");
  StalledFarEnd far;
  Child send(Linktest({"send", far.slave_path(), "-n", "64", "--timeout", "2"}), dir);
  ASSERT_TRUE(far.AnswerThenStall(64, 1)) << send.err();
  const int status = send.WaitFor(20000);
  if (status < 0) send.Signal(SIGKILL);
  ASSERT_EQ(status, 1) << send.err();
  EXPECT_THAT(send.err(), HasSubstr(far.slave_path() + ": the port has taken nothing for 2 s"));
  EXPECT_THAT(send.err(), HasSubstr("no table written"));
  EXPECT_FALSE(FileExists(dir + "/vantor.tab"));
}

TEST(EndToEndTest, AnUnwritableStandardOutputIsToldAtTheEnd) {
  // A log on a full disk does not stop the run, but the rates it lacks
  // are not lost without a word.
  const std::string dir = TempDir("full_output");
  LinkSim sim({"--bps", "57600"});
  ASSERT_FALSE(sim.a().empty());
  Child answer(Linktest({"answer", sim.b(), "--speed", "115200"}), dir);
  std::vector<std::string> send = Linktest({"send", sim.a(), "--speed", "115200", "-n", "1"});
  send.insert(send.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" > /dev/full"});
  Child sender(send, dir);
  EXPECT_EQ(sender.Wait(), 0) << sender.err();
  EXPECT_EQ(answer.Wait(), 0) << answer.err();
  EXPECT_TRUE(FileExists(dir + "/vantor.tab"));
  EXPECT_THAT(sender.err(),
              HasSubstr("linktest: cannot write standard output: No space left on device\n"));
}

TEST(EndToEndTest, HelpVersionAndUsage) {
  const std::string dir = TempDir("usage");
  Child help(Linktest({"--help"}), dir);
  EXPECT_EQ(help.Wait(), 0);
  EXPECT_THAT(help.out(), HasSubstr("linktest send PORT"));
  Child version(Linktest({"--version"}), dir);
  EXPECT_EQ(version.Wait(), 0);
  EXPECT_EQ(version.out(), std::string("linktest ") + LINKTEST_VERSION + "\n");
  Child sim_help({LINK_SIM_BINARY, "--help"}, dir);
  EXPECT_EQ(sim_help.Wait(), 0);
  EXPECT_THAT(sim_help.out(), HasSubstr("--bps N"));
  Child bad(Linktest({"send"}), dir);
  EXPECT_EQ(bad.Wait(), 99);
  EXPECT_EQ(bad.err(), "linktest: which port? (a device path such as /dev/ttyUSB0)\n"
                       "Try \"linktest --help\".\n");
}

// A help or version that cannot be written is not a success.
TEST(EndToEndTest, HelpAndVersionThatCannotBeWrittenFail) {
  const std::string dir = TempDir("usage_full");
  const struct {
    std::vector<std::string> command;
    int status;
  } kCases[] = {{Linktest({"--help"}), 3},
                {Linktest({"--version"}), 3},
                {{LINK_SIM_BINARY, "--help"}, 1},
                {{MODEM_SIM_BINARY, "--help"}, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command[0] + " " + c.command[1]);
    std::vector<std::string> full = c.command;
    full.insert(full.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" > /dev/full"});
    Child child(full, dir);
    EXPECT_EQ(child.Wait(), c.status);
    EXPECT_THAT(child.err(), HasSubstr(": cannot write standard output: No space left on device\n"));
  }
}

}  // namespace
}  // namespace linktest
