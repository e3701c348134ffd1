// modem_sim: a modem on a pseudo-terminal, to try KELDRO without hardware.
//
//   modem_sim [--mode MODE] [--guard MS] [--log FILE]
//
// Prints the pseudo-terminal's path (e.g. /dev/pts/4) as its first line,
// then answers whoever opens that path until SIGINT or SIGTERM:
//   COMA=/dev/pts/4 KELDRO 1
//
// Modes:
//   ok             command mode, answers "OK" to every AT command (default)
//   echo           the same, and echoes what it hears
//   silent         never answers
//   data           in data mode: ignores commands until "+++AT<CR>" or a
//                  guard-time "+++" brings it to command mode
//   ignore-hangup  command mode, takes the escapes but ignores "ATH0"
//   flood          sends text without "OK" at the line speed, ignores input
//   vanish         goes away (closes the pseudo-terminal) at the first byte
//                  it hears, or --after MS later (silent meanwhile)
// --guard MS sets the escape guard time (register S12), default 1000.
// --no-ties: "+++AT<CR>" is no escape; only the guard-time "+++" is.
// --log FILE appends every byte the modem hears to FILE.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "sim/modem_model.h"
#include "sim/pty_line.h"

namespace {

using sim::LineBitsPerSecond;

int64_t NowMs() { return sim::MonotonicUs() / 1000; }

enum class Mode { kOk, kEcho, kSilent, kData, kIgnoreHangUp, kFlood, kVanish };

bool ParseMode(const std::string& name, Mode* mode) {
  const struct { const char* name; Mode mode; } kModes[] = {
      {"ok", Mode::kOk},          {"echo", Mode::kEcho},
      {"silent", Mode::kSilent},  {"data", Mode::kData},
      {"ignore-hangup", Mode::kIgnoreHangUp},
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
  b.ignores_hangup = mode == Mode::kIgnoreHangUp;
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

// Reads the command line; false (after the usage line) when it is wrong.
bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--mode" && i + 1 < argc && ParseMode(argv[i + 1], &o->mode)) {
      ++i;
    } else if (arg == "--guard" && i + 1 < argc) {
      o->guard_ms = atoi(argv[++i]);
    } else if (arg == "--after" && i + 1 < argc) {
      o->vanish_after_ms = atoi(argv[++i]);
    } else if (arg == "--no-ties") {
      o->takes_ties = false;
    } else if (arg == "--log" && i + 1 < argc) {
      o->log_path = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: modem_sim [--mode ok|echo|silent|data|ignore-hangup|"
                   "flood|vanish] [--guard MS] [--no-ties] [--after MS] [--log FILE]\n");
      return false;
    }
  }
  return true;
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
  if (!ParseOptions(argc, argv, &o)) return 2;
  // The line stays up between callers, at 2400 until a caller sets it.
  sim::PtyLine line;
  if (const std::string error = sim::OpenPtyLine(&line, B2400); !error.empty()) {
    std::fprintf(stderr, "modem_sim: %s\n", error.c_str());
    return 1;
  }
  const int log_fd =
      o.log_path ? open(o.log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  sim::InstallStopHandlers();
  std::printf("%s\n", line.path.c_str());
  std::fflush(stdout);
  Simulator(o, line.master, line.slave, log_fd).Run();
  close(line.master);
  close(line.slave);
  if (log_fd >= 0) close(log_fd);
  return 0;
}
