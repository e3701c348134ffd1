// link_sim: two pseudo-terminals joined by a simulated modem call, to try
// linktest without modems.
//
//   link_sim [--bps N] [--delay MS] [--buffer BYTES] [--at] [--auto-answer]
//            [--guard MS] [--drop-every K] [--change-every K] [--stats]
//
// Prints the two pseudo-terminals' paths on its first line ("A B"), then
// carries bytes between them until SIGINT or SIGTERM.  Each direction is
// a modem pair: bytes are taken from the sending side no faster than its
// DTE speed (the speed its user set) and only while the modem's buffer
// (--buffer, default 1024) has room, as flow control holds a sender back;
// they are compressed with a real dictionary compressor (LZW with 2048
// codewords of 9 to 11 bits, the dictionary of V.42bis) and cross the line
// at --bps bits per second (default 2400, 8 bits a byte, transparently
// when compression does not pay), arriving --delay ms later (default 0).
//
// --at gives each side a modem's command mode first: "AT...<CR>" answers
// OK (with echo), ATD on one side rings the other ("RING" every 2 s;
// ATA or --auto-answer there answers), both then get "CONNECT <bps>" and
// are on line; "+++" between two guard times (--guard, default 1000 ms)
// returns to command mode, ATH0 hangs up and the other side hears
// "NO CARRIER".  Without --at both sides are on line from the start.
//
// --drop-every K drops, --change-every K changes, every K-th byte going
// from A to B.  --stats reports on standard error, for each burst of data
// in each direction, the bytes carried and their rate.
#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sim/lzw_model.h"
#include "sim/modem_model.h"
#include "sim/pty_line.h"

namespace {

using sim::MonotonicUs;

struct Settings {
  int bps = 2400;
  int64_t delay_us = 0;
  size_t buffer = 1024;
  bool at = false;
  bool auto_answer = false;
  int64_t guard_us = 1000000;
  long drop_every = 0, change_every = 0;
  bool stats = false;
};

constexpr size_t kChunk = 256;              // bytes compressed and sent at once
constexpr size_t kPiece = 8;                // bytes handed over at once on arrival
constexpr int64_t kBurstGapUs = 5000;       // a pause of the line this long ends a burst
constexpr int64_t kRingEveryUs = 2000000;
constexpr int64_t kConnectAfterUs = 300000;  // from answer to CONNECT

// Ten bits a byte at the DTE speed the side's user set.
int DteBytesPerSecond(int slave) { return sim::LineBitsPerSecond(slave) / 10; }

struct Side {
  explicit Side(const sim::ModemBehaviour& b) : modem(b) {}
  sim::PtyLine line;
  std::string to_user;        // bytes waiting to be written to the master
  sim::ModemModel modem;      // command mode, echo, the escape
  bool ringing = false, dialling = false;
  int64_t next_ring = -1;
  double tokens = 0;          // DTE speed: bytes that may be taken now
  int64_t tokens_at = 0;
};

struct Chunk {
  int64_t deliver_at;
  std::string bytes;
};

// One direction of the line.
struct Direction {
  int from = 0, to = 1;
  std::string pending;         // in the sending modem's buffer
  int64_t pending_since = 0;
  int64_t busy_until = 0;      // the line is sending until then
  std::deque<Chunk> flight;    // sent, arriving later
  sim::LzwModel lzw;
  long counted = 0;            // bytes counted for damage
  // Burst statistics.
  int64_t burst_first = -1, burst_last = -1;
  long burst_bytes = 0, burst_chunks = 0;
};

class Link {
 public:
  explicit Link(const Settings& s)
      : s_(s), start_us_(MonotonicUs()), side_{Side(Behaviour(s)), Side(Behaviour(s))} {
    for (int i = 0; i < 2; ++i) {
      dir_[i].from = i;
      dir_[i].to = 1 - i;
      commands_[i].link = this;
      commands_[i].side = i;
      side_[i].modem.set_commands(&commands_[i]);
    }
  }

  // Makes both sides' pseudo-terminals; "" or what failed.
  std::string Open() {
    for (Side& side : side_) {
      if (std::string error = sim::OpenPtyLine(&side.line, B0); !error.empty()) {
        return error;
      }
    }
    return "";
  }

  const std::string& path(int i) const { return side_[i].line.path; }

  void Run() {
    char buffer[4096];
    while (!sim::StopRequested()) {
      const int64_t now = MonotonicUs();
      Tick(now);
      pollfd p[2];
      for (int i = 0; i < 2; ++i) {
        p[i].fd = side_[i].line.master;
        p[i].events = static_cast<short>((WantRead(i, now) ? POLLIN : 0) |
                                         (side_[i].to_user.empty() ? 0 : POLLOUT));
        p[i].revents = 0;
      }
      const int64_t wait_us = NextEvent(now) - now;
      const int timeout = static_cast<int>(std::clamp<int64_t>((wait_us + 999) / 1000, 0, 100));
      if (poll(p, 2, timeout) < 0 && errno != EINTR) return;
      for (int i = 0; i < 2; ++i) {
        if (p[i].revents & POLLOUT) Flush(i);
        if ((p[i].revents & POLLIN) && WantRead(i, MonotonicUs())) {
          const size_t room = Room(i, MonotonicUs());
          const ssize_t n = read(side_[i].line.master, buffer, std::min(room, sizeof buffer));
          if (n > 0) {
            side_[i].tokens -= static_cast<double>(n);
            Heard(i, std::string(buffer, static_cast<size_t>(n)), MonotonicUs());
          }
        }
      }
    }
    for (Direction& d : dir_) EndBurst(d);
  }

 private:
  // How many bytes side `i` may hand over now: its DTE speed, and the
  // room in its modem's buffer when on line.
  size_t Room(int i, int64_t now) {
    Side& side = side_[i];
    const int rate = DteBytesPerSecond(side.line.slave);
    // Up to 2 ms of bytes at once (at least a UART's 16-byte FIFO): the
    // loop wakes about once a millisecond.
    const double most = std::max(16.0, rate / 500.0);
    side.tokens = std::min(most, side.tokens + (now - side.tokens_at) * rate / 1e6);
    side.tokens_at = now;
    size_t room = static_cast<size_t>(side.tokens);
    if (side.modem.online()) {
      const size_t held = dir_[i].pending.size();
      room = std::min(room, held < s_.buffer ? s_.buffer - held : 0);
    }
    return room;
  }

  bool WantRead(int i, int64_t now) { return Room(i, now) > 0; }

  void Say(int i, const std::string& text) {
    side_[i].to_user += text;
    Flush(i);
  }

  void Flush(int i) {
    Side& side = side_[i];
    while (!side.to_user.empty()) {
      const ssize_t n = write(side.line.master, side.to_user.data(), side.to_user.size());
      if (n <= 0) return;  // full (the user does not read): later
      side.to_user.erase(0, static_cast<size_t>(n));
    }
  }

  void Heard(int i, const std::string& bytes, int64_t now) {
    Side& side = side_[i];
    for (char c : bytes) {
      if (side.modem.online()) {
        Direction& d = dir_[i];
        if (d.pending.empty()) d.pending_since = now;
        d.pending.push_back(c);
      }
      Say(i, side.modem.Hear(std::string_view(&c, 1), Ms(now)));
    }
  }

  // Side `i`'s command (ModemCommands): dialling, answering, hanging up,
  // back on line; nothing for the plain OK.
  std::optional<std::string> Command(int i, const std::string& command, int64_t now) {
    Side& side = side_[i];
    Side& other = side_[1 - i];
    if (command.rfind("D", 0) == 0) {
      if (connected_ || other.dialling || other.ringing) return "\r\nBUSY\r\n";
      side.dialling = true;
      other.ringing = true;
      other.next_ring = now;
      dial_deadline_ = now + 30000000;
      return "";
    }
    if (command == "A") {
      if (!side.ringing) return "\r\nNO CARRIER\r\n";
      Answer(now);
      return "";
    }
    if (command == "H" || command == "H0") {
      HangUp(i);
      return "\r\nOK\r\n";
    }
    if (command == "O" && connected_) {
      side.modem.GoOnline(Ms(now));
      return "\r\nCONNECT " + std::to_string(s_.bps) + "\r\n";
    }
    return std::nullopt;
  }

  void Answer(int64_t now) {
    for (Side& side : side_) {
      side.ringing = false;
      side.next_ring = -1;
    }
    connect_at_ = now + kConnectAfterUs;
  }

  void HangUp(int i) {
    Side& other = side_[1 - i];
    const bool was_up = connected_;
    connected_ = false;
    connect_at_ = -1;
    for (Side& side : side_) {
      side.modem.GoOffline();
      side.dialling = false;
      side.ringing = false;
    }
    for (Direction& d : dir_) {
      d.pending.clear();
      d.flight.clear();
    }
    if (was_up) Say(1 - i, "\r\nNO CARRIER\r\n");
    (void)other;
  }

  void Tick(int64_t now) {
    for (int i = 0; i < 2; ++i) {
      Side& side = side_[i];
      Say(i, side.modem.Tick(Ms(now)));
      if (side.ringing && now >= side.next_ring) {
        Say(i, "\r\nRING\r\n");
        side.next_ring = now + kRingEveryUs;
        if (s_.auto_answer) Answer(now);
      }
    }
    if (dial_deadline_ >= 0 && now >= dial_deadline_ && !connected_ && connect_at_ < 0) {
      dial_deadline_ = -1;
      for (int i = 0; i < 2; ++i) {
        if (side_[i].dialling) Say(i, "\r\nNO ANSWER\r\n");
        side_[i].dialling = side_[i].ringing = false;
      }
    }
    if (connect_at_ >= 0 && now >= connect_at_) {
      connect_at_ = -1;
      dial_deadline_ = -1;
      connected_ = true;
      for (int i = 0; i < 2; ++i) {
        side_[i].dialling = false;
        side_[i].modem.GoOnline(Ms(now));
        Say(i, "\r\nCONNECT " + std::to_string(s_.bps) + "\r\n");
      }
    }
    for (Direction& d : dir_) Carry(d, now);
  }

  // Starts the next chunk on the line when it is free, and hands over
  // what has arrived.
  void Carry(Direction& d, int64_t now) {
    while (!d.pending.empty()) {
      const int64_t start = std::max(d.busy_until, d.pending_since);
      if (start > now) break;
      std::string chunk = d.pending.substr(0, kChunk);
      d.pending.erase(0, chunk.size());
      d.pending_since = start;
      const size_t line_bytes = std::min(Compressed(d, chunk), chunk.size());
      Count(d, start, static_cast<long>(chunk.size()));
      const int64_t duration = static_cast<int64_t>(line_bytes) * 8 * 1000000 / s_.bps;
      d.busy_until = start + duration;
      if (d.from == 0) Damage(d, chunk);
      // The chunk crosses the line as a stream: its bytes arrive in small
      // pieces spread over its time on the line.
      const size_t pieces = std::max<size_t>(1, (chunk.size() + kPiece - 1) / kPiece);
      for (size_t k = 0; k < pieces; ++k) {
        const int64_t at = start + duration * static_cast<int64_t>(k + 1) /
                                       static_cast<int64_t>(pieces);
        d.flight.push_back({at + s_.delay_us, chunk.substr(k * kPiece, kPiece)});
      }
      d.burst_last = d.busy_until;
    }
    while (!d.flight.empty() && d.flight.front().deliver_at <= now) {
      Chunk& c = d.flight.front();
      if (side_[d.to].modem.online()) Say(d.to, c.bytes);
      d.flight.pop_front();
    }
  }

  // The line bytes of `chunk` compressed, the held string included when
  // nothing follows it yet.
  size_t Compressed(Direction& d, const std::string& chunk) {
    int64_t bits = 0;
    for (char c : chunk) bits += d.lzw.Feed(static_cast<unsigned char>(c));
    if (d.pending.empty()) bits += d.lzw.Flush();
    return static_cast<size_t>((bits + 7) / 8);
  }

  void Damage(Direction& d, std::string& chunk) {
    std::string kept;
    for (char c : chunk) {
      ++d.counted;
      if (s_.drop_every > 0 && d.counted % s_.drop_every == 0) continue;
      if (s_.change_every > 0 && d.counted % s_.change_every == 0) c = static_cast<char>(c ^ 0x20);
      kept += c;
    }
    chunk = kept;
  }

  // A chunk of `bytes` starts on the line at `start`: bursts are the
  // stretches in which the line pauses for less than kBurstGapUs.
  void Count(Direction& d, int64_t start, long bytes) {
    if (!s_.stats) return;
    if (d.burst_last >= 0 && start - d.burst_last > kBurstGapUs) EndBurst(d);
    if (d.burst_first < 0) d.burst_first = start;
    d.burst_bytes += bytes;
    ++d.burst_chunks;
  }

  void EndBurst(Direction& d) {
    if (s_.stats && d.burst_chunks > 1 && d.burst_last > d.burst_first) {
      // From the first chunk's start to the last one's end on the line.
      const double seconds = (d.burst_last - d.burst_first) / 1e6;
      std::fprintf(stderr, "link_sim: %c>%c burst: %ld bytes in %.3f s, %.0f bytes/s\n",
                   "AB"[d.from], "AB"[d.to], d.burst_bytes, seconds, d.burst_bytes / seconds);
    }
    d.burst_first = d.burst_last = -1;
    d.burst_bytes = 0;
    d.burst_chunks = 0;
  }

  int64_t NextEvent(int64_t now) {
    int64_t next = now + 100000;
    for (const Direction& d : dir_) {
      if (!d.pending.empty()) next = std::min(next, std::max(d.busy_until, d.pending_since));
      if (!d.flight.empty()) next = std::min(next, d.flight.front().deliver_at);
    }
    for (const Side& side : side_) {
      if (const std::optional<uint32_t> due = side.modem.DueAt()) {
        next = std::min(next, now + 1000 * std::max(0, static_cast<int32_t>(*due - Ms(now))));
      }
      if (side.ringing) next = std::min(next, side.next_ring);
      if (side.tokens < 1) next = std::min(next, now + 1000);
    }
    if (connect_at_ >= 0) next = std::min(next, connect_at_);
    return std::max(next, now);
  }

  // Each side's commands, passed on to the link.
  struct SideCommands : sim::ModemCommands {
    Link* link = nullptr;
    int side = 0;
    std::optional<std::string> Command(const std::string& command, uint32_t) override {
      return link->Command(side, command, MonotonicUs());
    }
  };

  // The modem models' clock: milliseconds since the start.
  uint32_t Ms(int64_t now_us) const { return static_cast<uint32_t>((now_us - start_us_) / 1000); }

  // With --at a modem with echo, taking the guard-time escape only;
  // without, on line from the start for good.
  static sim::ModemBehaviour Behaviour(const Settings& s) {
    sim::ModemBehaviour b;
    b.echo = s.at;
    b.online = !s.at;
    b.takes_ties = false;
    b.takes_guard = s.at;
    b.guard_ms = static_cast<uint32_t>(s.guard_us / 1000);
    return b;
  }

  Settings s_;
  int64_t start_us_;
  Side side_[2];
  SideCommands commands_[2];
  Direction dir_[2];
  bool connected_ = false;
  int64_t connect_at_ = -1;
  int64_t dial_deadline_ = -1;
};

bool Number(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  errno = 0;
  const long v = strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

constexpr const char* kUsage =
    "usage: link_sim [--bps N] [--delay MS] [--buffer BYTES] [--at] [--auto-answer]\n"
    "                [--guard MS] [--drop-every K] [--change-every K] [--stats]\n";

int Usage() {
  std::fputs(kUsage, stderr);
  std::fputs("Try \"link_sim --help\".\n", stderr);
  return 2;
}

int Help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "\n"
      "Two pseudo-terminals joined by a simulated modem call, to try linktest\n"
      "without modems.  Prints the two paths on its first line (\"A B\"), then\n"
      "carries bytes between them until SIGINT or SIGTERM:\n"
      "\n"
      "  build/sim/link_sim --bps 2400 --delay 20 &     # prints A B\n"
      "  build/linktest/linktest answer B &\n"
      "  build/linktest/linktest send A -n 8\n"
      "\n"
      "  --bps N           line rate, bits per second (default 2400)\n"
      "  --delay MS        one-way delay of the line (default 0)\n"
      "  --buffer BYTES    each modem's buffer; a full one holds its sender back,\n"
      "                    as flow control does (default 1024)\n"
      "  --at              command mode first: AT commands answer OK, ATD rings the\n"
      "                    other side, ATA answers, +++ and ATH0 hang up\n"
      "  --auto-answer     with --at: a ringing side answers by itself\n"
      "  --guard MS        the escape's guard time (default 1000)\n"
      "  --drop-every K    drop every K-th byte from A to B\n"
      "  --change-every K  change every K-th byte from A to B\n"
      "  --stats           each burst's bytes and rate on standard error\n"
      "\n"
      "Data is compressed as by a V.42bis modem (LZW, 2048 codewords), so text\n"
      "crosses faster than the line rate and random data at it.\n",
      stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    long v = 0;
    auto value = [&](long low, long high) {
      return i + 1 < argc && Number(argv[++i], low, high, &v);
    };
    if (arg == "--help" || arg == "-h") return Help();
    if (arg == "--bps" && value(300, 10000000)) s.bps = static_cast<int>(v);
    else if (arg == "--delay" && value(0, 10000)) s.delay_us = v * 1000;
    else if (arg == "--buffer" && value(16, 1 << 20)) s.buffer = static_cast<size_t>(v);
    else if (arg == "--guard" && value(10, 10000)) s.guard_us = v * 1000;
    else if (arg == "--drop-every" && value(1, 1L << 30)) s.drop_every = v;
    else if (arg == "--change-every" && value(1, 1L << 30)) s.change_every = v;
    else if (arg == "--at") s.at = true;
    else if (arg == "--auto-answer") s.auto_answer = true;
    else if (arg == "--stats") s.stats = true;
    else return Usage();
  }
  sim::InstallStopHandlers();
  Link link(s);
  if (const std::string error = link.Open(); !error.empty()) {
    std::fprintf(stderr, "link_sim: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s %s\n", link.path(0).c_str(), link.path(1).c_str());
  std::fflush(stdout);
  link.Run();
  return 0;
}
