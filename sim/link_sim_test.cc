// The built link_sim with --at, driven through its pseudo-terminal A as a
// caller would: what the line said against what the log says it decided.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/testing/link_sim_process.h"
#include "testkit/scratch.h"

namespace sim {
namespace {

// A log file in a fresh scratch folder `name` (removed when the tests end).
std::string TempLog(const std::string& name) {
  return base::testkit::ScratchDir(name) + "/calls.jsonl";
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of `key` in `json` after `from` (a number, string or null),
// as written.
std::string Field(const std::string& json, const std::string& key, const std::string& from = "") {
  size_t at = from.empty() ? 0 : json.find(from);
  at = json.find("\"" + key + "\":", at);
  if (at == std::string::npos) return "?";
  at += key.size() + 3;
  const size_t end = json.find_first_of(",}", at);
  return json.substr(at, end - at);
}

// The top-level retrains of a call's line.
int Retrains(const std::string& json) {
  const size_t start = json.find("\"retrains\":[");
  const size_t end = json.find(']', start);
  int n = 0;
  for (size_t at = json.find("at_ms", start); at < end; at = json.find("at_ms", at + 1)) ++n;
  return n;
}

// One side of a link_sim opened raw, as a program at that end has it.
class End {
 public:
  explicit End(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY);
    termios t;
    if (fd_ >= 0 && tcgetattr(fd_, &t) == 0) {
      cfmakeraw(&t);
      cfsetspeed(&t, B115200);
      tcsetattr(fd_, TCSANOW, &t);
    }
  }
  ~End() {
    if (fd_ >= 0) close(fd_);
  }
  End(const End&) = delete;
  End& operator=(const End&) = delete;

  void Send(const std::string& text) { ASSERT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size())); }

  // What this end hears until one of `words` ends it (within 20 s); "" on
  // time-out.
  std::string Until(const std::vector<std::string>& words) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) == 1) {
        char buffer[512];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0) heard_.append(buffer, static_cast<size_t>(n));
      }
      for (const std::string& word : words) {
        const size_t at = heard_.find(word);
        if (at != std::string::npos) {
          std::string said = heard_.substr(0, at + word.size());
          heard_.erase(0, at + word.size());
          return said;
        }
      }
    }
    ADD_FAILURE() << "no " << words[0] << " in " << heard_;
    return "";
  }

  // A command answered with one of `words`.
  std::string Command(const std::string& command,
                      const std::vector<std::string>& words = {"\r\nOK\r\n"}) {
    Send(command + "\r");
    return Until(words);
  }

  // The next result line ("CONNECT 9600", "BUSY").
  std::string Result() {
    for (;;) {
      std::string line = Until({"\r\n"});
      if (line.empty()) return "";
      line.erase(line.size() - 2);
      for (const char* result : {"CONNECT", "BUSY", "NO ANSWER", "NO CARRIER"}) {
        if (line.rfind(result, 0) == 0) return line;
      }
    }
  }

  // Dials `number`; returns the result line.
  std::string Dial(const std::string& number) {
    Send("ATD" + number + "\r");
    return Result();
  }

  // Back to command mode after a quiet guard time (--guard 50), and hangs up.
  void HangUp() {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the escape's own guard time
    Send("+++");
    Until({"\r\nOK\r\n"});
    Command("ATH0");
  }

 private:
  int fd_ = -1;
  std::string heard_;
};

// The simulator a Caller runs, started before its end is opened.
struct Running {
  explicit Running(const std::vector<std::string>& options) : sim(options) {}
  sim::testing::LinkSim sim;
};

// link_sim with `options`; side A opened raw, as a caller has it; b()
// names the other side.
class Caller : private Running, public End {
 public:
  explicit Caller(const std::vector<std::string>& options) : Running(options), End(sim.a()) {}
  const std::string& b() const { return sim.b(); }
};

std::vector<std::string> Options(const std::string& log, std::vector<std::string> more) {
  std::vector<std::string> o = {"--at", "--auto-answer", "--guard", "50", "--handshake", "0-200",
                                "--log", log};
  o.insert(o.end(), more.begin(), more.end());
  return o;
}

// Each call's CONNECT rate, final rate, retrains and characters, as the
// caller's statistics reply gives them, are the log's.
TEST(LinkSimTest, TheLogSaysWhatTheLineSaw) {
  const std::string log = TempLog("three_calls");
  Caller sim(Options(log, {"--seed", "5", "--rates", "2400,9600,14400", "--retrain", "0.7",
                            "--retrain-after", "0", "--retrain-pause", "0"}));
  for (int call = 1; call <= 3; ++call) {
    const std::string connect = sim.Dial("5551234");
    ASSERT_EQ(connect.rfind("CONNECT", 0), 0u) << connect;
    const std::string data(100 * call, 'x');
    sim.Send(data);
    sim.HangUp();
    const std::string i11 = sim.Command("ATI11");
    const std::string i6 = sim.Command("ATI6");
    const std::vector<std::string> lines = ReadLines(log);
    ASSERT_EQ(lines.size(), static_cast<size_t>(call));
    const std::string& line = lines.back();
    EXPECT_EQ(Field(line, "call"), std::to_string(call));
    EXPECT_EQ(Field(line, "outcome"), "\"connect\"");
    EXPECT_EQ(Field(line, "ended"), "\"local_request\"");
    EXPECT_EQ("CONNECT " + Field(line, "rate"), connect);
    EXPECT_NE(i11.find("Final Transmit Carrier Rate         " + Field(line, "final_rate") + "\r\n"),
              std::string::npos)
        << i11 << line;
    EXPECT_NE(i11.find("Retrains Granted                    " +
                       std::to_string(Retrains(line)) + "\r\n"),
              std::string::npos)
        << i11 << line;
    // What went on the line before the hang-up (the rest of the data and
    // the escape's "+++" were still in the modem's buffer or on their way).
    const std::string sent = Field(line, "chars_sent", "\"A\":");
    EXPECT_GT(std::stoi(sent), 0);
    EXPECT_LE(std::stoul(sent), data.size() + 3);
    EXPECT_LE(std::stoi(Field(line, "chars_received", "\"B\":")), std::stoi(sent));
    EXPECT_NE(i6.find("Chars sent" + std::string(16 - sent.size(), ' ') + sent), std::string::npos)
        << i6;
  }
}

// ATD, ATZ, AT&F and ATA clear the last call's counters.
TEST(LinkSimTest, TheCountersAreClearedByTheNextDialAnswerOrReset) {
  const std::string log = TempLog("cleared_counters");
  Caller sim(Options(log, {"--number", "2", "--busy", "1"}));
  const struct {
    const char* command;
    const char* result;
  } kClearing[] = {{"ATD2", "BUSY"}, {"ATZ", "OK"}, {"AT&F", "OK"}, {"ATA", "NO CARRIER"}};
  for (const auto& c : kClearing) {
    ASSERT_EQ(sim.Dial("1").rfind("CONNECT", 0), 0u);
    sim.Send("data");
    sim.HangUp();
    EXPECT_NE(sim.Command("AT&V1").find("TERMINATION REASON.......... LOCAL REQUEST"),
              std::string::npos);
    sim.Command(c.command, {std::string("\r\n") + c.result + "\r\n"});
    const std::string after = sim.Command("ATI6");
    EXPECT_NE(after.find("Chars sent               0"), std::string::npos) << c.command << after;
    EXPECT_NE(after.find("Disconnect Reason is None"), std::string::npos) << c.command << after;
  }
}

// A modem that hears ATH0 while it only rings is on hook already: the
// caller's dial goes on and the next ring can be answered. Hung up once it
// has answered, before the carriers meet, the caller hears NO CARRIER.
TEST(LinkSimTest, AHangUpWhileRingingLeavesTheDialGoing) {
  Caller a({"--at", "--guard", "50", "--handshake", "500-500"});
  End b(a.b());
  a.Send("ATD5\r");
  b.Until({"RING"});
  b.Command("ATH0");
  b.Until({"RING"});
  b.Send("ATA\r");
  EXPECT_EQ(a.Result().rfind("CONNECT", 0), 0u);
  EXPECT_EQ(b.Result().rfind("CONNECT", 0), 0u);
  a.HangUp();
  EXPECT_EQ(b.Result(), "NO CARRIER");

  a.Send("ATD5\r");
  b.Until({"RING"});
  b.Send("ATA\r");
  b.Command("ATH0");
  EXPECT_EQ(a.Result(), "NO CARRIER");
}

// Two runs with one seed make the same calls: the same result words and
// the same plans in their logs.
TEST(LinkSimTest, OneSeedTheSameCalls) {
  std::vector<std::string> heard[2], plans[2];
  for (int run = 0; run < 2; ++run) {
    const std::string log = TempLog("one_seed_" + std::to_string(run));
    Caller sim(Options(log, {"--seed", "9", "--busy", "0.3", "--no-carrier", "0.3", "--rates",
                              "4800,9600,19200"}));
    for (int call = 1; call <= 5; ++call) {
      const std::string result = sim.Dial("77");
      heard[run].push_back(result);
      if (result.rfind("CONNECT", 0) == 0) sim.HangUp();
    }
    for (const std::string& line : ReadLines(log)) {
      plans[run].push_back(line.substr(line.find("\"plan\":"), line.find(",\"stats\"") -
                                                                    line.find("\"plan\":")));
      const std::string outcome = Field(line, "outcome");
      const std::string& said = heard[run][plans[run].size() - 1];
      EXPECT_EQ(outcome == "\"connect\"", said.rfind("CONNECT", 0) == 0) << said << line;
      EXPECT_EQ(outcome == "\"busy\"", said == "BUSY") << said << line;
    }
  }
  EXPECT_EQ(plans[0].size(), 5u);
  EXPECT_EQ(heard[0], heard[1]);
  EXPECT_EQ(plans[0], plans[1]);
}

// Each simulator's first line is the only way to find its pseudo-terminals:
// when standard output cannot take it, the simulator ends at once with one
// line saying so, rather than running on where nobody can reach it.
TEST(SimulatorStartTest, AnUnwritableStandardOutputEndsItAtOnce) {
  for (const char* program : {LINK_SIM_BINARY, MODEM_SIM_BINARY}) {
    SCOPED_TRACE(program);
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      const int full = open("/dev/full", O_WRONLY);
      dup2(full, 1);
      dup2(err[1], 2);
      close(err[0]);
      execl(program, program, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(err[1]);
    std::string said;
    // A watchdog only: a simulator still running after a minute has hung.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      pollfd p{err[0], POLLIN, 0};
      if (poll(&p, 1, 100) == 1) {
        char buffer[256];
        const ssize_t n = read(err[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, static_cast<size_t>(n));
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGTERM);
        ADD_FAILURE() << "still running with standard output full";
        break;
      }
    }
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(said.find("cannot write"), std::string::npos) << said;
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace sim
