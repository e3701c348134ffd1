#include "sim/link/link.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "json/json.h"

namespace sim {
namespace {

constexpr size_t kChunk = 256;               // bytes compressed and sent at once
constexpr size_t kPiece = 8;                 // bytes handed over at once on arrival
constexpr int64_t kBurstGapUs = 5000;        // a pause of the line this long ends a burst
constexpr int64_t kRingEveryUs = 2000000;
constexpr int64_t kUnansweredUs = 30000000;  // ringing unanswered: NO ANSWER
constexpr int64_t kBusyAfterUs = 1000000;    // a drawn BUSY comes this long after the dial
constexpr int64_t kNoAnswerAfterUs = 5000000;  // a drawn NO ANSWER

// Ten bits a byte at the DTE speed the side's user set.
int DteBytesPerSecond(int slave) { return LineBitsPerSecond(slave) / 10; }

// The output speed of `fd` is 0: the termios way of dropping DTR (a
// pseudo-terminal has no modem lines).
bool DtrDropped(int fd) {
  termios t;
  return tcgetattr(fd, &t) == 0 && cfgetospeed(&t) == B0;
}

std::string Words(const std::string& text) { return "\r\n" + text + "\r\n"; }

json::Value RetrainsJson(const std::vector<Retrain>& retrains) {
  json::Value list = json::Value::Array();
  for (const Retrain& r : retrains) {
    json::Value one = json::Value::Object();
    one.Set("at_ms", r.at_ms);
    one.Set("rate", r.rate);
    list.Push(one);
  }
  return list;
}

}  // namespace

Link::Link(const LinkSettings& s)
    : s_(s), start_us_(MonotonicUs()), side_{Side(Behaviour(s)), Side(Behaviour(s))} {
  for (int i = 0; i < 2; ++i) {
    dir_[i].from = i;
    dir_[i].to = 1 - i;
    side_[i].commands.link = this;
    side_[i].commands.side = i;
    side_[i].modem.set_commands(&side_[i].commands);
  }
}

Link::~Link() {
  if (log_ != nullptr) std::fclose(log_);
}

// With AT commands a modem with echo, taking the guard-time escape only;
// without, on line from the start for good.
ModemBehaviour Link::Behaviour(const LinkSettings& s) {
  ModemBehaviour b;
  b.echo = s.at;
  b.online = !s.at;
  b.takes_ties = false;
  b.takes_guard = s.at;
  b.guard_ms = static_cast<uint32_t>(s.guard_us / 1000);
  return b;
}

std::string Link::Open() {
  for (Side& side : side_) {
    if (std::string error = OpenPtyLine(&side.line, B0); !error.empty()) return error;
  }
  if (!s_.log_path.empty()) {
    log_ = std::fopen(s_.log_path.c_str(), "ae");
    if (log_ == nullptr) return "cannot open " + s_.log_path + ": " + strerror(errno);
  }
  return "";
}

const CallProfile& Link::ProfileOf(const std::string& number) const {
  for (const auto& [digits, profile] : s_.numbers) {
    if (digits == number) return profile;
  }
  return s_.profile;
}

void Link::Run() {
  char buffer[4096];
  while (!StopRequested()) {
    const int64_t now = MonotonicUs();
    Tick(now);
    pollfd p[2];
    for (int i = 0; i < 2; ++i) {
      p[i].fd = side_[i].line.master;
      p[i].events = static_cast<short>((Room(i, now) > 0 ? POLLIN : 0) |
                                       (side_[i].to_user.empty() ? 0 : POLLOUT));
      p[i].revents = 0;
    }
    const int64_t wait_us = NextEvent(now) - now;
    const int timeout = static_cast<int>(std::clamp<int64_t>((wait_us + 999) / 1000, 0, 100));
    if (poll(p, 2, timeout) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (p[i].revents & POLLOUT) Flush(i);
      const size_t room = (p[i].revents & POLLIN) ? Room(i, MonotonicUs()) : 0;
      if (room > 0) {
        const ssize_t n = read(side_[i].line.master, buffer, std::min(room, sizeof buffer));
        if (n > 0) {
          side_[i].tokens -= static_cast<double>(n);
          Heard(i, std::string(buffer, static_cast<size_t>(n)), MonotonicUs());
        }
      }
    }
  }
  for (Direction& d : dir_) EndBurst(d);
  if (call_) EndCall(connected_ ? "connect" : "cancelled", MonotonicUs());
}

// How many bytes side `i` may hand over now: its DTE speed, and the room
// in its modem's buffer when on line.
size_t Link::Room(int i, int64_t now) {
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

void Link::Say(int i, const std::string& text) {
  side_[i].to_user += text;
  Flush(i);
}

void Link::Flush(int i) {
  Side& side = side_[i];
  while (!side.to_user.empty()) {
    const ssize_t n = write(side.line.master, side.to_user.data(), side.to_user.size());
    if (n <= 0) return;  // full (the user does not read): later
    side.to_user.erase(0, static_cast<size_t>(n));
  }
}

void Link::Heard(int i, const std::string& bytes, int64_t now) {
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

std::optional<std::string> Link::SideCommands::Command(const std::string& command, uint32_t) {
  return link->Command(side, command, MonotonicUs());
}

// Side `i`'s command: dialling, answering, hanging up, back on line, the
// statistics and their clearing; nothing for the plain OK.
std::optional<std::string> Link::Command(int i, const std::string& command, int64_t now) {
  Side& side = side_[i];
  if (command.rfind("D", 0) == 0) return Dial(i, command, now);
  if (command == "A") {
    side.stats = CallStats{};
    if (!side.ringing) return Words("NO CARRIER");
    Answer(now);
    return "";
  }
  if (command == "H" || command == "H0") {
    HangUp(i, Termination::kLocalRequest);
    return Words("OK");
  }
  if (command == "O" && connected_) {
    side.modem.GoOnline(Ms(now));
    return Words(call_->connect_text);
  }
  if (command.rfind("Z", 0) == 0 || command.rfind("&F", 0) == 0) {
    side.stats = CallStats{};
    return std::nullopt;
  }
  UpdateOnline(now);
  if (std::optional<std::string> reply = StatsReply(command, side.stats)) {
    return "\r\n" + *reply + Words("OK");
  }
  return std::nullopt;
}

// ATD on side `i`: a new call, its plan drawn; "" (the results come
// later) or BUSY when the line is in use.
std::string Link::Dial(int i, const std::string& command, int64_t now) {
  Side& side = side_[i];
  Side& other = side_[1 - i];
  if (call_ && !connected_ && call_->caller == i) {
    // Dialling again while the last dial is under way abandons it.
    side.dialling = other.ringing = false;
    connect_at_ = dial_deadline_ = -1;
    EndCall("cancelled", now);
  }
  if (connected_ || other.dialling || other.ringing) return Words("BUSY");
  side.stats = CallStats{};
  Call call;
  for (char c : command.substr(1)) {
    if ((c >= '0' && c <= '9') || c == '*' || c == '#') call.number += c;
  }
  call.plan = DrawCall(ProfileOf(call.number), s_.seed, ++calls_, s_.bps);
  call.caller = i;
  call.dialled_at = now;
  call.rate = call.plan.rate;
  side.dialling = true;
  switch (call.plan.outcome) {
    case DialOutcome::kBusy: call.fail_at = now + kBusyAfterUs; break;
    case DialOutcome::kNoAnswer: call.fail_at = now + kNoAnswerAfterUs; break;
    case DialOutcome::kNoCarrier: call.fail_at = now + call.plan.handshake_ms * int64_t{1000}; break;
    case DialOutcome::kConnect:
      other.ringing = true;
      other.next_ring = now;
      dial_deadline_ = now + kUnansweredUs;
      break;
  }
  call_ = std::move(call);
  return "";
}

void Link::Answer(int64_t now) {
  for (Side& side : side_) {
    side.ringing = false;
    side.next_ring = -1;
  }
  connect_at_ = now + (call_ ? call_->plan.handshake_ms : 300) * int64_t{1000};
}

void Link::Connect(int64_t now) {
  connect_at_ = -1;
  dial_deadline_ = -1;
  connected_ = true;
  call_->connected_at = now;
  call_->connect_text = "CONNECT " + std::to_string(call_->rate) + s_.protocol;
  for (int i = 0; i < 2; ++i) {
    Side& side = side_[i];
    side.dialling = false;
    side.modem.GoOnline(Ms(now));
    CallStats& st = side.stats;
    st = CallStats{};
    st.connected = true;
    st.initial_rate = st.final_rate = call_->rate;
    st.snr_tenths_db = call_->plan.snr_tenths_db;
    st.round_trip_ms = static_cast<int>(2 * s_.delay_us / 1000);
    st.blocks_resent = call_->plan.blocks_resent;
    st.termination = Termination::kInProgress;
    Say(i, Words(call_->connect_text));
  }
}

// Side `i` hangs up (ATH, DTR): the far side hears NO CARRIER when the
// call was up or its handshake under way; the caller's hang-up abandons its
// dial. A side that is only ringing is on hook already: its rings go on.
void Link::HangUp(int i, Termination why) {
  const bool was_up = connected_;
  const bool handshake = !connected_ && connect_at_ >= 0;
  const bool dialling = call_ && call_->caller == i;
  if (!was_up && !handshake && !dialling) return;
  const int64_t now = MonotonicUs();
  UpdateOnline(now);
  connected_ = false;
  connect_at_ = -1;
  dial_deadline_ = -1;
  for (Side& side : side_) {
    side.modem.GoOffline();
    side.dialling = false;
    side.ringing = false;
  }
  for (Direction& d : dir_) {
    d.pending.clear();
    d.flight.clear();
  }
  if (was_up) {
    side_[i].stats.termination = why;
    side_[1 - i].stats.termination = Termination::kRemoteRequest;
  }
  if (was_up || handshake) Say(1 - i, Words("NO CARRIER"));
  if (call_) EndCall(was_up ? "connect" : "cancelled", now);
}

// The line goes: both sides hear NO CARRIER.
void Link::LoseCarrier(int64_t now) {
  UpdateOnline(now);
  call_->carrier_lost = true;
  connected_ = false;
  for (int i = 0; i < 2; ++i) {
    side_[i].modem.GoOffline();
    side_[i].stats.termination = Termination::kCarrierLost;
    Say(i, Words("NO CARRIER"));
  }
  for (Direction& d : dir_) {
    d.pending.clear();
    d.flight.clear();
  }
  EndCall("connect", now);
}

// The call's own events: a drawn failure of the dial, retrains, the
// carrier lost.
void Link::TickCall(int64_t now) {
  if (!call_) return;
  Call& call = *call_;
  if (call.fail_at >= 0 && now >= call.fail_at) {
    const DialOutcome outcome = call.plan.outcome;
    side_[call.caller].dialling = false;
    Say(call.caller, Words(outcome == DialOutcome::kBusy       ? "BUSY"
                           : outcome == DialOutcome::kNoAnswer ? "NO ANSWER"
                                                               : "NO CARRIER"));
    EndCall(DialOutcomeName(outcome), now);
    return;
  }
  if (!connected_) return;
  const int64_t since_ms = (now - call.connected_at) / 1000;
  while (call.next_retrain < call.plan.retrains.size() &&
         since_ms >= call.plan.retrains[call.next_retrain].at_ms) {
    const Retrain& r = call.plan.retrains[call.next_retrain++];
    call.rate = r.rate;
    call.retrains.push_back(r);
    for (Direction& d : dir_) {
      d.busy_until = std::max(d.busy_until, now + s_.retrain_pause_ms * int64_t{1000});
    }
    for (Side& side : side_) {
      side.stats.final_rate = r.rate;
      ++side.stats.retrains_requested;
      ++side.stats.retrains_granted;
    }
  }
  if (call.plan.carrier_lost_ms >= 0 && since_ms >= call.plan.carrier_lost_ms) LoseCarrier(now);
}

// A side whose output speed falls to 0 hangs up, as a modem does when DTR
// drops.
void Link::WatchDtr(int i) {
  if (!s_.at) return;
  const bool low = DtrDropped(side_[i].line.slave);
  const bool fell = low && !side_[i].dtr_low;
  side_[i].dtr_low = low;
  if (!fell) return;
  const bool in_call = call_ && (connected_ || call_->caller == i || side_[i].ringing);
  if (in_call) HangUp(i, Termination::kDtrDropped);
}

void Link::UpdateOnline(int64_t now) {
  if (!connected_ || !call_) return;
  for (Side& side : side_) side.stats.online_s = (now - call_->connected_at) / 1000000;
}

// The call's line for the log: what was planned and what happened.
std::string Link::CallJson(const Call& c, const char* outcome, int64_t now) const {
  const CallPlan& p = c.plan;
  const bool connect = c.connected_at >= 0;
  const Termination t = side_[c.caller].stats.termination;
  auto or_null = [](int64_t value, bool present) { return present ? json::Value(value) : json::Value(); };
  json::Value v = json::Value::Object();
  v.Set("call", p.call);
  v.Set("caller", std::string(1, "AB"[c.caller]));
  v.Set("number", c.number);
  v.Set("outcome", outcome);
  v.Set("dialled_ms", (c.dialled_at - start_us_) / 1000);
  v.Set("handshake_ms", or_null(p.handshake_ms, connect || std::string(outcome) == "no_carrier"));
  v.Set("connect", connect ? json::Value(c.connect_text) : json::Value());
  v.Set("rate", or_null(p.rate, connect));
  v.Set("final_rate", or_null(c.rate, connect));
  v.Set("retrains", RetrainsJson(c.retrains));
  v.Set("carrier_lost_ms", or_null(p.carrier_lost_ms, c.carrier_lost));
  v.Set("ended", !connect                          ? json::Value()
                 : t == Termination::kInProgress ? json::Value("stopped")
                                                 : json::Value(TerminationName(t)));
  v.Set("duration_ms", or_null((now - c.connected_at) / 1000, connect));
  v.Set("snr_db", connect ? json::Value(p.snr_tenths_db / 10.0) : json::Value());
  v.Set("round_trip_ms", or_null(2 * s_.delay_us / 1000, connect));
  v.Set("blocks_resent", or_null(p.blocks_resent, connect));
  json::Value plan = json::Value::Object();
  plan.Set("outcome", DialOutcomeName(p.outcome));
  plan.Set("handshake_ms", p.handshake_ms);
  plan.Set("rate", p.rate);
  plan.Set("retrains", RetrainsJson(p.retrains));
  plan.Set("carrier_lost_ms", or_null(p.carrier_lost_ms, p.carrier_lost_ms >= 0));
  v.Set("plan", plan);
  json::Value stats = json::Value::Object();
  stats.Set("A", StatsJson(side_[0].stats));
  stats.Set("B", StatsJson(side_[1].stats));
  v.Set("stats", stats);
  return json::Write(v);
}

// Writes the call's line to the log and forgets the call.
void Link::EndCall(const char* outcome, int64_t now) {
  if (log_ != nullptr) {
    const std::string line = CallJson(*call_, outcome, now) + "\n";
    std::fputs(line.c_str(), log_);
    std::fflush(log_);
  }
  call_.reset();
}

void Link::Tick(int64_t now) {
  for (int i = 0; i < 2; ++i) {
    WatchDtr(i);
    Side& side = side_[i];
    Say(i, side.modem.Tick(Ms(now)));
    if (side.ringing && now >= side.next_ring) {
      Say(i, Words("RING"));
      side.next_ring = now + kRingEveryUs;
      if (s_.auto_answer) Answer(now);
    }
  }
  if (dial_deadline_ >= 0 && now >= dial_deadline_ && !connected_ && connect_at_ < 0) {
    dial_deadline_ = -1;
    for (int i = 0; i < 2; ++i) {
      if (side_[i].dialling) Say(i, Words("NO ANSWER"));
      side_[i].dialling = side_[i].ringing = false;
    }
    if (call_) EndCall("no_answer", now);
  }
  if (connect_at_ >= 0 && now >= connect_at_) Connect(now);
  TickCall(now);
  for (Direction& d : dir_) Carry(d, now);
}

// Starts the next chunk on the line when it is free, and hands over what
// has arrived.
void Link::Carry(Direction& d, int64_t now) {
  while (!d.pending.empty()) {
    const int64_t start = std::max(d.busy_until, d.pending_since);
    if (start > now) break;
    std::string chunk = d.pending.substr(0, kChunk);
    d.pending.erase(0, chunk.size());
    d.pending_since = start;
    const size_t line_bytes = std::min(Compressed(d, chunk), chunk.size());
    Count(d, start, static_cast<long>(chunk.size()));
    CallStats& from = side_[d.from].stats;
    CallStats& to = side_[d.to].stats;
    from.chars_sent += static_cast<int64_t>(chunk.size());
    from.octets_sent += static_cast<int64_t>(line_bytes);
    ++from.blocks_sent;
    to.octets_received += static_cast<int64_t>(line_bytes);
    ++to.blocks_received;
    const int64_t duration = static_cast<int64_t>(line_bytes) * 8 * 1000000 / Rate();
    d.busy_until = start + duration;
    if (d.from == 0) Damage(d, chunk);
    // The chunk crosses the line as a stream: its bytes arrive in small
    // pieces spread over its time on the line.
    const size_t pieces = std::max<size_t>(1, (chunk.size() + kPiece - 1) / kPiece);
    for (size_t k = 0; k < pieces; ++k) {
      const int64_t at =
          start + duration * static_cast<int64_t>(k + 1) / static_cast<int64_t>(pieces);
      d.flight.push_back({at + s_.delay_us, chunk.substr(k * kPiece, kPiece)});
    }
    d.burst_last = d.busy_until;
  }
  while (!d.flight.empty() && d.flight.front().deliver_at <= now) {
    Chunk& c = d.flight.front();
    if (side_[d.to].modem.online()) {
      side_[d.to].stats.chars_received += static_cast<int64_t>(c.bytes.size());
      Say(d.to, c.bytes);
    }
    d.flight.pop_front();
  }
}

// The line bytes of `chunk` compressed, the held string included when
// nothing follows it yet.
size_t Link::Compressed(Direction& d, const std::string& chunk) {
  int64_t bits = 0;
  for (char c : chunk) bits += d.lzw.Feed(static_cast<unsigned char>(c));
  if (d.pending.empty()) bits += d.lzw.Flush();
  return static_cast<size_t>((bits + 7) / 8);
}

void Link::Damage(Direction& d, std::string& chunk) {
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
void Link::Count(Direction& d, int64_t start, long bytes) {
  if (!s_.stats) return;
  if (d.burst_last >= 0 && start - d.burst_last > kBurstGapUs) EndBurst(d);
  if (d.burst_first < 0) d.burst_first = start;
  d.burst_bytes += bytes;
  ++d.burst_chunks;
}

void Link::EndBurst(Direction& d) {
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

int64_t Link::NextEvent(int64_t now) {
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
  if (call_) {
    if (call_->fail_at >= 0) next = std::min(next, call_->fail_at);
    if (connected_ && call_->next_retrain < call_->plan.retrains.size()) {
      next = std::min(next, call_->connected_at +
                                call_->plan.retrains[call_->next_retrain].at_ms * 1000);
    }
    if (connected_ && call_->plan.carrier_lost_ms >= 0) {
      next = std::min(next, call_->connected_at + call_->plan.carrier_lost_ms * 1000);
    }
  }
  return std::max(next, now);
}

}  // namespace sim
