// The built KELDRO, run as a user runs it: its command line and DTE, and
// against the modem simulator on a pseudo-terminal through COMA.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "port_device.h"
#include "testing/processes.h"
#include "testing/program_text.h"
#include "serial/uucp_lock.h"

namespace keldro {
namespace {

using testing::kBanner;
using testing::kDteLines;
using testing::kTry;
using testing::kUsage;
using testing::RunProgram;
using testing::RunResult;
using testing::Simulator;

const std::string kLockDir = testing::TestLockDir();

// A device path that cannot exist, one per case (each has its own lock
// file name, so that cases running side by side do not meet): a run that
// gets as far as opening the port ends there, and no real serial port is
// ever touched.
std::string NoPort(const std::string& name) {
  return "/nonexistent-keldro-test/" + name;
}
// Stands for the open failure on NoPort in the table below.
const std::string kNoPortError = "(cannot open)";

using Env = std::map<std::string, std::optional<std::string>>;

struct StartupCase {
  const char* name;
  std::vector<std::string> args;
  Env env;
  std::string out;  // after the banner
  std::string err;
  int status;
};

const std::string kMalformedComa =
    "\". Use an I/O base and interrupt as in 3f8,2, or a device as in "
    "/dev/ttyUSB0.\n";

const StartupCase kStartupCases[] = {
    {"NoArgument", {}, {}, kUsage, "", 99},
    {"Zero", {"0"}, {}, kUsage, "", 99},
    {"Nine", {"9"}, {}, kUsage, "", 99},
    {"MinusOne", {"-1"}, {}, kUsage, "", 99},
    {"Letter", {"x"}, {}, kUsage, "", 99},
    {"Empty", {""}, {}, kUsage, "", 99},
    {"HugeNumberIsNoSmallOne", {"4294967299"}, {}, kUsage, "", 99},
    {"UsageBeforeDte", {}, {{"DTE", "300"}}, kUsage, "", 99},
    {"Eight", {"8"}, {}, "", kNoPortError, 2},
    {"One", {"1"}, {}, "", kNoPortError, 2},
    {"ThreeAndALetter", {"3x"}, {}, "", kNoPortError, 2},
    {"BlanksAndSign", {"  +3"}, {}, "", kNoPortError, 2},
    {"LaterArgumentsIgnored", {"2", "junk"}, {}, "", kNoPortError, 2},
    {"DteUnset", {"1"}, {{"DTE", std::nullopt}}, "", kNoPortError, 2},
    {"Dte115200", {"1"}, {{"DTE", "115200"}}, "", kNoPortError, 2},
    {"Dte9600AndMore", {"1"}, {{"DTE", "9600, more"}}, "", kNoPortError, 2},
    {"Dte14400", {"1"}, {{"DTE", "14400"}}, "", kDteLines, 99},
    {"Dte300", {"1"}, {{"DTE", "300"}}, "", kDteLines, 99},
    {"Dte0", {"1"}, {{"DTE", "0"}}, "", kDteLines, 99},
    {"DteEmpty", {"1"}, {{"DTE", ""}}, "", kDteLines, 99},
    {"DteLetters", {"1"}, {{"DTE", "fast"}}, "", kDteLines, 99},
    {"Dte2400Plus65536", {"1"}, {{"DTE", "67936"}}, "", kDteLines, 99},
    {"Dte2400Plus2To32", {"1"}, {{"DTE", "4294969696"}}, "", kDteLines, 99},
    {"DteBeforeComa", {"1"}, {{"DTE", "1"}, {"COMA", "bad"}}, "", kDteLines, 99},
    {"HelpNotAlone", {"--help", "1"}, {}, kUsage, "", 99},
    {"ShortHelpNotAlone", {"-h", "x"}, {}, kUsage, "", 99},
    {"HelpInCapitals", {"--HELP"}, {}, kUsage, "", 99},
    {"VersionAfterThePort", {"1", "--version"}, {}, "", kNoPortError, 2},
    {"ComaMalformed", {"1"}, {{"COMA", "e000"}}, "",
     "KELDRO: COMA not set correctly: \"e000" + kMalformedComa, 99},
    {"ComaBadInterrupt", {"4"}, {{"COMA", "e000,16"}}, "",
     "KELDRO: COMA not set correctly: \"e000,16" + kMalformedComa, 99},
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

class StartupTest : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupTest, BannerThenUsageDteOrOpen) {
  const StartupCase& c = GetParam();
  const std::string no_port = NoPort(c.name);
  Env env = {{"DTE", std::nullopt}, {"COMA", no_port}};
  for (const auto& [name, value] : c.env) env[name] = value;
  // No row may reach a serial port of this machine: COMA always names a
  // device of the test's own, or is malformed.
  const std::optional<std::string>& coma = env["COMA"];
  ASSERT_TRUE(coma && !coma->empty() && coma->rfind("/dev/", 0) != 0 &&
              !ParseClassicPort(*coma))
      << "COMA=" << coma.value_or("(unset)");
  std::vector<std::string> argv = {KELDRO_BINARY};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const RunResult r = RunProgram(argv, env);
  EXPECT_EQ(r.out, kBanner + c.out);
  EXPECT_EQ(r.err, c.err == kNoPortError
                       ? "KELDRO: Cannot open " + no_port +
                             ": No such file or directory.\n"
                       : c.err);
  EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupTest, ::testing::ValuesIn(kStartupCases),
                         [](const auto& info) { return info.param.name; });

// --help, -h and --version, alone: their text on standard output, no
// banner, exit status 0, whatever DTE and COMA say.
TEST(MannersTest, HelpAndVersion) {
  const Env env = {{"DTE", "300"}, {"COMA", "bad"}};
  const RunResult help = RunProgram({KELDRO_BINARY, "--help"}, env);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: KELDRO PORT_NO\n", 0), 0u) << help.out;
  for (const char* shown : {"SET COMA=3f8,2", "COMA=/dev/ttyUSB0 KELDRO 1",
                            "export COMA=/dev/ttyUSB0", "--version"}) {
    EXPECT_NE(help.out.find(shown), std::string::npos) << shown;
  }
  const RunResult short_help = RunProgram({KELDRO_BINARY, "-h"}, env);
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.out, help.out);
  const RunResult version = RunProgram({KELDRO_BINARY, "--version"}, env);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "KELDRO " KELDRO_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

// Standard output that cannot be written: one line on standard error at
// the end, after the run's own; the exit status stays the run's.
TEST(MannersTest, FailedStandardOutputIsReportedAtTheEnd) {
  const std::string full = "KELDRO: cannot write standard output: No space "
                           "left on device.\n";
  const std::string no_port = NoPort("FullOutput");
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {{}, full, 99},
      {{"--help"}, full, 0},
      {{"1"},
       "KELDRO: Cannot open " + no_port + ": No such file or directory.\n" + full,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    std::vector<std::string> argv = {KELDRO_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult r = RunProgram(argv, {{"DTE", std::nullopt}, {"COMA", no_port}},
                                   "/dev/null", "/dev/full");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

std::string LockPath(const std::string& device) {
  return kLockDir + "/" + base::LockFileName(device);
}

RunResult RunAgainst(const Simulator& sim, const std::string& dte = "2400") {
  return RunProgram({KELDRO_BINARY, "1"}, {{"COMA", sim.path()}, {"DTE", dte}});
}

struct SimCase {
  const char* mode;
  std::string out;  // after the banner
  std::string err;
  int status;
};

// The paths that end within seconds.  A pseudo-terminal has no DTR, so
// the DTR drop fails for real.
const SimCase kSimCases[] = {
    {"ok", "Setting Q0V1\nOK\n" + kTry + "OK\n\n\nDis-connected.\n", "", 0},
    {"echo",
     "Setting Q0V1\nATQ0V1\nOK\n" + kTry + "ATH0\nOK\n\n\nDis-connected.\n", "",
     0},
    {"vanish",
     "Setting Q0V1\nError reading from mdem:the device has gone away.\n", "",
     1},
    {"data",
     "Setting Q0V1\nTimeout.\nfailed\n" + kTry +
         "Timeout.\ndropping DTR\nDTR Drop failed.\n\n" + kTry +
         "Timeout.\nTimeout.\nATH0 failed, get modem into command mode.\n"
         "Trying TIES: +++AT<CR>\nOK\n\n" +
         kTry + "OK\n\n\n\nDis-connected.\n",
     "", 0},
};

void PrintTo(const SimCase& c, std::ostream* os) { *os << c.mode; }

class SimulatorTest : public ::testing::TestWithParam<SimCase> {};

TEST_P(SimulatorTest, TranscriptAndExitStatus) {
  const SimCase& c = GetParam();
  Simulator sim(c.mode);
  const RunResult r = RunAgainst(sim);
  EXPECT_EQ(r.out, kBanner + c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  EXPECT_FALSE(std::filesystem::exists(LockPath(sim.path())));
}

INSTANTIATE_TEST_SUITE_P(Modes, SimulatorTest, ::testing::ValuesIn(kSimCases),
                         [](const auto& info) { return info.param.mode; });

// A device that goes away in the middle of a reply wait: one message, and
// the run ends then, not at the wait's deadline.
TEST(SimulatorRunTest, DeviceGoneMidWaitIsReportedOnce) {
  Simulator sim("vanish", "", {"--after", "1000"});
  const RunResult r = RunAgainst(sim);
  EXPECT_EQ(r.out, kBanner +
                       "Setting Q0V1\n"
                       "Error reading from mdem:the device has gone away.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(std::filesystem::exists(LockPath(sim.path())));
}

// Escape typed on the terminal before the cycles: the first cycle stops the
// run; the terminal's settings are back afterwards.
TEST(SimulatorRunTest, EscapeOnTheTerminalStopsAtTheFirstCycle) {
  Simulator sim("silent");
  testing::Pty keyboard;
  const int tty = open(keyboard.slave_path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(tty, 0);
  termios before;
  ASSERT_EQ(tcgetattr(tty, &before), 0);
  ASSERT_EQ(write(keyboard.master, "\x1b", 1), 1);
  testing::ReadFor(keyboard.master, 50);  // the terminal's own echo, before KELDRO
  const RunResult r = RunProgram({KELDRO_BINARY, "1"}, {{"COMA", sim.path()}},
                                 keyboard.slave_path);
  EXPECT_EQ(r.out, kBanner + "Setting Q0V1\nTimeout.\nfailed\n" + kTry +
                       "Timeout.\ndropping DTR\nDTR Drop failed.\n\n" + kTry +
                       "User requests stop.\n");
  EXPECT_EQ(r.status, 1);
  termios after;
  ASSERT_EQ(tcgetattr(tty, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  close(tty);
}

// The port can be used again right after a run: settings, lock and the
// exclusive mark are all released.
TEST(SimulatorRunTest, SecondRunOnTheSameLineWorks) {
  Simulator sim("ok");
  EXPECT_EQ(RunAgainst(sim, "9600").status, 0);
  EXPECT_EQ(RunAgainst(sim, "115200").status, 0);
}

TEST(SimulatorRunTest, PortLockedByALiveProcessIsLeftAlone) {
  if (!std::filesystem::is_directory(kLockDir)) GTEST_SKIP() << "no " << kLockDir;
  const std::string log = testing::TempDir("locked") + "/heard";
  Simulator sim("ok", log);
  const std::string lock = LockPath(sim.path());
  std::ofstream(lock) << "      " << getpid() << "\n";
  const RunResult r = RunAgainst(sim);
  std::filesystem::remove(lock);
  sim.Stop();
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "KELDRO: Cannot open " + sim.path() + ": in use by process " +
                       std::to_string(getpid()) + " (lock file " + lock +
                       ").\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(std::filesystem::exists(log) && std::filesystem::file_size(log) > 0)
      << "nothing was sent";
}

// SIGTERM or SIGINT in the middle of a reply wait: the port's settings come
// back, the lock goes, and the program ends by that signal.
TEST(SimulatorRunTest, SignalRestoresThePortAndRemovesTheLock) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    Simulator sim("silent");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("COMA", sim.path().c_str(), 1);
      setenv("DTE", "57600", 1);
      dup2(out[1], 1);
      close(out[0]);
      execl(KELDRO_BINARY, KELDRO_BINARY, "1", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // Wait until the first command went out and the reply wait runs.
    std::string seen;
    while (seen.find("Setting Q0V1\n") == std::string::npos) {
      char c;
      ASSERT_EQ(read(out[0], &c, 1), 1) << seen;
      seen += c;
    }
    ASSERT_TRUE(std::filesystem::exists(LockPath(sim.path())));
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    EXPECT_FALSE(std::filesystem::exists(LockPath(sim.path())));
    // The simulator left the line at 2400; KELDRO ran it at 57600.
    const int tty = open(sim.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(tty, 0);
    termios t;
    ASSERT_EQ(tcgetattr(tty, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B2400);
    EXPECT_FALSE(t.c_cflag & CLOCAL);
    close(tty);
  }
}

}  // namespace
}  // namespace keldro
