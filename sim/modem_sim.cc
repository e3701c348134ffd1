// modem_sim: a modem on a pseudo-terminal, to try KELDRO without hardware
// (every option in man/modem_sim.1 and --help).
//
//   modem_sim [--mode MODE] [--guard MS] [--no-ties] [--after MS] [--log FILE]
//
// Prints the pseudo-terminal's path (e.g. /dev/pts/4) as its first line,
// then answers whoever opens that path until SIGINT or SIGTERM, as the
// modem model (sim/modem/modem_model.h) set for the mode:
//   COMA=/dev/pts/4 KELDRO 1
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "files/posix_files.h"
#include "sim/modem/modem_model.h"
#include "sim/line/pty_line.h"

namespace {

using sim::LineBitsPerSecond;

int64_t NowMs() { return sim::MonotonicUs() / 1000; }

enum class Mode { kOk, kEcho, kSilent, kData, kIgnoreHangUp, kStuck, kFlood, kVanish };

bool ParseMode(const std::string& name, Mode* mode) {
  const struct { const char* name; Mode mode; } kModes[] = {
      {"ok", Mode::kOk},          {"echo", Mode::kEcho},
      {"silent", Mode::kSilent},  {"data", Mode::kData},
      {"ignore-hangup", Mode::kIgnoreHangUp}, {"stuck", Mode::kStuck},
      {"flood", Mode::kFlood},    {"vanish", Mode::kVanish}};
  for (const auto& m : kModes) {
    if (name == m.name) {
      *mode = m.mode;
      return true;
    }
  }
  return false;
}

// Says `text` on the line.
void Say(int master, const std::string& text) {
  if (!text.empty() && write(master, text.data(), text.size()) < 0) {
    // Nobody reads the line: a real modem's words are lost then too.
  }
}

sim::ModemBehaviour BehaviourOf(Mode mode, int guard_ms,
                                            bool takes_ties) {
  sim::ModemBehaviour b;
  b.echo = mode == Mode::kEcho;
  b.answers = mode != Mode::kSilent;
  b.online = mode == Mode::kData;
  b.ignores_hangup = mode == Mode::kIgnoreHangUp || mode == Mode::kStuck;
  b.ties_unsticks = mode == Mode::kStuck;
  b.takes_ties = takes_ties;
  b.guard_ms = static_cast<uint32_t>(guard_ms);
  return b;
}

struct Options {
  Mode mode = Mode::kOk;
  int guard_ms = 1000;
  const char* log_path = nullptr;
  bool takes_ties = true;
  int vanish_after_ms = 0;
};

constexpr const char* kUsage =
    "usage: modem_sim [--mode MODE] [--guard MS] [--no-ties] [--after MS] [--log FILE]\n";

int Help() {
  const std::string text = std::string(kUsage) +
      "\n"
      "A modem on a pseudo-terminal, to try KELDRO without hardware.  Prints the\n"
      "pseudo-terminal's path on its first line, then answers whoever opens it\n"
      "until SIGINT or SIGTERM:\n"
      "\n"
      "  build/sim/modem_sim --mode data &      # prints e.g. /dev/pts/4\n"
      "  COMA=/dev/pts/4 build/hangup/KELDRO 1\n"
      "\n"
      "  --mode MODE   how the modem behaves (default ok):\n"
      "      ok              command mode, answers OK to every AT command\n"
      "      echo            the same, and echoes what it hears\n"
      "      silent          never answers\n"
      "      data            in data mode: ignores commands until \"+++AT<CR>\" or a\n"
      "                      guard-time \"+++\" brings it to command mode\n"
      "      ignore-hangup   a stuck modem: command mode, takes the escapes but\n"
      "                      never answers a command holding ATH0\n"
      "      stuck           the same until it hears the time-independent escape\n"
      "                      \"+++AT<CR>\"; then ATH0 draws OK again\n"
      "      flood           sends text without OK at the line speed, ignores input\n"
      "      vanish          closes the pseudo-terminal at the first byte it\n"
      "                      hears, or --after MS later (silent meanwhile)\n"
      "  --guard MS    the escape's guard time, register S12 (default 1000)\n"
      "  --no-ties     \"+++AT<CR>\" is no escape; only the guard-time \"+++\" is\n"
      "  --after MS    with --mode vanish: how long after the first byte (default 0)\n"
      "  --log FILE    appends every byte the modem hears to FILE\n"
      "  --help        this help\n"
      "\n"
      "man modem_sim.\n";
  if (const int error = base::PutStandardOutput(text); error != 0) {
    std::fprintf(stderr, "modem_sim: cannot write standard output: %s\n", std::strerror(error));
    return 1;
  }
  return 0;
}

// A whole number of milliseconds from 0 to 600000.
bool Milliseconds(const char* text, int* ms) {
  char* end = nullptr;
  errno = 0;
  const long v = strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < 0 || v > 600000) return false;
  *ms = static_cast<int>(v);
  return true;
}

// Reads the command line; "" or the usage error.
std::string ParseOptions(int argc, char** argv, Options* o, bool* help) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      *help = true;
      return "";
    } else if (arg == "--no-ties") {
      o->takes_ties = false;
    } else if (arg != "--mode" && arg != "--guard" && arg != "--after" && arg != "--log") {
      return "unknown option " + arg;
    } else if (!has_value) {
      return arg + " needs a value";
    } else if (arg == "--mode") {
      if (!ParseMode(argv[++i], &o->mode)) {
        return std::string("--mode ") + argv[i] +
               ": not a mode; ok, echo, silent, data, ignore-hangup, stuck, flood or vanish";
      }
    } else if (arg == "--guard" || arg == "--after") {
      int* ms = arg == "--guard" ? &o->guard_ms : &o->vanish_after_ms;
      if (!Milliseconds(argv[++i], ms)) {
        return arg + " " + argv[i] + ": not allowed; from 0 to 600000 ms";
      }
    } else {
      o->log_path = argv[++i];
    }
  }
  return "";
}

// The earlier of two waits in milliseconds, -1 standing for none.
int EarlierWait(int a, int b) { return a < 0 ? b : (b < 0 ? a : std::min(a, b)); }

// One modem on the line until a stop signal, or until it vanishes.
class Simulator {
 public:
  Simulator(const Options& o, int master, int slave, int log_fd)
      : o_(o), master_(master), slave_(slave), log_fd_(log_fd),
        modem_(BehaviourOf(o.mode, o.guard_ms, o.takes_ties)), start_(NowMs()),
        next_flood_(start_) {}

  void Run() {
    while (!sim::StopRequested()) {
      const int64_t now = NowMs();
      if (vanish_at_ >= 0 && now >= vanish_at_) break;
      pollfd p{master_, POLLIN, 0};
      const int ready = poll(&p, 1, WaitMs(now));
      const int64_t at = NowMs();
      if (ready > 0 && (p.revents & POLLIN)) {
        Hear(at);
      } else if (ready > 0) {
        usleep(10000);  // POLLHUP without our own slave open: cannot happen
      }
      Say(master_, modem_.Tick(ModelTime(at)));
      if (o_.mode == Mode::kFlood && at >= next_flood_) Flood(at);
    }
  }

 private:
  // The model's clock: milliseconds since start, wrapping as it may.
  uint32_t ModelTime(int64_t at) const { return static_cast<uint32_t>(at - start_); }

  // How long the next poll may wait: until the model's next event, the
  // vanishing or the next flood line.
  int WaitMs(int64_t now) const {
    int wait = -1;
    if (const std::optional<uint32_t> due = modem_.DueAt()) {
      wait = std::max(0, static_cast<int32_t>(*due - ModelTime(now)));
    }
    if (vanish_at_ >= 0) wait = EarlierWait(wait, static_cast<int>(vanish_at_ - now));
    if (o_.mode == Mode::kFlood) {
      wait = EarlierWait(wait, static_cast<int>(std::max<int64_t>(0, next_flood_ - now)));
    }
    return wait;
  }

  // Takes what the caller sent and lets the model answer.
  void Hear(int64_t at) {
    char bytes[512];
    const ssize_t n = read(master_, bytes, sizeof bytes);
    if (n <= 0) return;
    if (log_fd_ >= 0 && write(log_fd_, bytes, static_cast<size_t>(n)) < 0) {
      // The log is a convenience; the modem goes on.
    }
    if (o_.mode == Mode::kVanish) {
      if (vanish_at_ < 0) vanish_at_ = at + o_.vanish_after_ms;
      return;
    }
    if (o_.mode == Mode::kFlood) return;
    Say(master_, modem_.Tick(ModelTime(at)));
    Say(master_, modem_.Hear(std::string_view(bytes, static_cast<size_t>(n)), ModelTime(at)));
  }

  // One line of noise, the next one after its time on the line.
  void Flood(int64_t at) {
    static const std::string kLine = "CONNECT 2400 ~~~~ noise on a data line ~\r\n";
    if (write(master_, kLine.data(), kLine.size()) < 0) {
      // Nobody reads: the text is lost, as on a real line.
    }
    // Ten bits a character at the line speed the caller set.
    next_flood_ = at + static_cast<int64_t>(kLine.size()) * 10000 / LineBitsPerSecond(slave_);
  }

  const Options o_;
  const int master_, slave_, log_fd_;
  sim::ModemModel modem_;
  const int64_t start_;
  int64_t next_flood_;
  int64_t vanish_at_ = -1;  // set at the first byte heard
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool help = false;
  if (const std::string error = ParseOptions(argc, argv, &o, &help); !error.empty()) {
    std::fprintf(stderr, "modem_sim: %s\n%sTry \"modem_sim --help\".\n", error.c_str(), kUsage);
    return 2;
  }
  if (help) return Help();
  // The line stays up between callers, at 2400 until a caller sets it.
  sim::PtyLine line;
  if (const std::string error = sim::OpenPtyLine(&line, B2400); !error.empty()) {
    std::fprintf(stderr, "modem_sim: %s\n", error.c_str());
    return 1;
  }
  const int log_fd =
      o.log_path ? open(o.log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  sim::InstallStopHandlers();
  // The path is how a user finds the modem: without it there is no run.
  if (std::printf("%s\n", line.path.c_str()) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "modem_sim: cannot write the path to standard output: %s\n",
                 std::strerror(errno));
    return 1;
  }
  Simulator(o, line.master, line.slave, log_fd).Run();
  close(line.master);
  close(line.slave);
  if (log_fd >= 0) close(log_fd);
  return 0;
}
