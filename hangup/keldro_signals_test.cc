// The built KELDRO stopped by signals, on pseudo-terminals: the keyboard's
// terminal, the port's settings and the lock file are put back on every
// signal that ends it, and a signal ignored when it started stays ignored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include "testing/processes.h"
#include "testing/program_text.h"
#include "serial/uucp_lock.h"

namespace keldro {
namespace {

using testing::kBanner;
using testing::RunResult;
using testing::Simulator;
using testing::StartedProgram;
using testing::StartOptions;

const std::string kFirstCommand = "Setting Q0V1\n";

std::string LockPath(const Simulator& sim) {
  return testing::TestLockDir() + "/" + base::LockFileName(sim.path());
}

termios SettingsOf(const std::string& tty_path) {
  termios t{};
  const int fd = open(tty_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(fd, 0) << tty_path;
  EXPECT_EQ(tcgetattr(fd, &t), 0);
  close(fd);
  return t;
}

struct StopCase {
  const char* name;
  int sig;
  const char* typed;  // sent by the keyboard; nullptr: sent with kill()
};

const StopCase kStopCases[] = {
    {"QuitKey", SIGQUIT, "\x1c"},  // Ctrl-\ .
    {"Quit", SIGQUIT, nullptr},
    {"Abort", SIGABRT, nullptr},
    {"InterruptKey", SIGINT, "\x03"},  // Ctrl-C
    {"Hangup", SIGHUP, nullptr},
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class KeldroStopTest : public ::testing::TestWithParam<StopCase> {};

// Stopped in the middle of a reply wait, with the keys switched to single
// characters without echo: everything comes back, and the program ends by
// the signal that stopped it.
TEST_P(KeldroStopTest, PutsEverythingBackAndEndsByTheSignal) {
  const StopCase& c = GetParam();
  Simulator sim("silent");
  testing::Pty keyboard;
  const termios keys_before = SettingsOf(keyboard.slave_path);
  StartOptions options;
  options.env = {{"COMA", sim.path()}, {"DTE", "57600"}};
  options.terminal = keyboard.slave_path;
  StartedProgram keldro({KELDRO_BINARY, "1"}, options);
  ASSERT_NE(keldro.AwaitOutput(kFirstCommand).find(kFirstCommand),
            std::string::npos);
  ASSERT_TRUE(std::filesystem::exists(LockPath(sim)));
  EXPECT_FALSE(SettingsOf(keyboard.slave_path).c_lflag & ICANON);
  if (c.typed) {
    ASSERT_EQ(write(keyboard.master, c.typed, 1), 1);
  } else {
    keldro.Signal(c.sig);
  }
  const RunResult r = keldro.Finish();
  EXPECT_EQ(r.status, 128 + c.sig);
  EXPECT_EQ(r.out, kBanner + kFirstCommand);
  const bool lock_left = std::filesystem::exists(LockPath(sim));
  if (lock_left) std::filesystem::remove(LockPath(sim));
  EXPECT_FALSE(lock_left);
  // The simulator keeps its line at 2400 with modem lines heeded; KELDRO
  // ran it at 57600, ignoring them.
  const termios port_after = SettingsOf(sim.path());
  EXPECT_EQ(cfgetospeed(&port_after), B2400);
  EXPECT_FALSE(port_after.c_cflag & CLOCAL);
  EXPECT_EQ(SettingsOf(keyboard.slave_path).c_lflag, keys_before.c_lflag);
}

INSTANTIATE_TEST_SUITE_P(Signals, KeldroStopTest, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return info.param.name; });

struct IgnoredCase {
  const char* name;
  int sig;
};

const IgnoredCase kIgnoredCases[] = {
    {"Nohup", SIGHUP},
    {"TrapInt", SIGINT},
    {"TrapQuit", SIGQUIT},
    {"TrapTerm", SIGTERM},
};

void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.name; }

class KeldroIgnoredSignalTest : public ::testing::TestWithParam<IgnoredCase> {};

// `nohup KELDRO 1`, `(trap '' INT; KELDRO 1)`: the signal sent in the
// middle of the run changes nothing; the run ends its own way (here: the
// device goes away).
TEST_P(KeldroIgnoredSignalTest, StaysIgnored) {
  const IgnoredCase& c = GetParam();
  Simulator sim("vanish", "", {"--after", "600"});
  StartOptions options;
  options.env = {{"COMA", sim.path()}, {"DTE", std::nullopt}};
  options.ignored = {c.sig};
  StartedProgram keldro({KELDRO_BINARY, "1"}, options);
  ASSERT_NE(keldro.AwaitOutput(kFirstCommand).find(kFirstCommand),
            std::string::npos);
  keldro.Signal(c.sig);
  const RunResult r = keldro.Finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kBanner + kFirstCommand +
                       "Error reading from mdem:the device has gone away.\n");
  const bool lock_left = std::filesystem::exists(LockPath(sim));
  if (lock_left) std::filesystem::remove(LockPath(sim));
  EXPECT_FALSE(lock_left);
}

INSTANTIATE_TEST_SUITE_P(Signals, KeldroIgnoredSignalTest,
                         ::testing::ValuesIn(kIgnoredCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace keldro

namespace keldro {
namespace {

// `KELDRO 1 | head -1`: standard output goes away; the hang-up goes on to
// its end, and the failed output is told on standard error at the end.
TEST(KeldroOutputTest, OutputGoneAwayDoesNotStopTheHangUp) {
  Simulator sim("echo");
  StartOptions options;
  options.env = {{"COMA", sim.path()}, {"DTE", std::nullopt}};
  options.output_gone = true;
  StartedProgram keldro({KELDRO_BINARY, "1"}, options);
  const RunResult r = keldro.Finish();
  EXPECT_EQ(r.status, 0);  // Dis-connected: ATH0 drew OK
  EXPECT_EQ(r.err, "KELDRO: cannot write standard output: Broken pipe.\n");
  const bool lock_left = std::filesystem::exists(LockPath(sim));
  if (lock_left) std::filesystem::remove(LockPath(sim));
  EXPECT_FALSE(lock_left);
}

}  // namespace
}  // namespace keldro
