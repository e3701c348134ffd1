/*
 * Joins the near end, which uses the port, to a far Role over a simulated line. Write puts bytes
 * in flight with an arrival time; Wait calls Advance, which jumps the clock from event to event,
 * hands due bytes to the far end, collects its answers through RunFar and fills the inbox that
 * Read empties. In this file only Advance moves the clock, so a run depends on no real time.
 */
#include "testing/fake_link.h"

#include <algorithm>
#include <cmath>

#include "session.h"

namespace linktest::testing {

FakeLinkPort::FakeLinkPort(VirtualClock& clock, Role* far, LineModel out, LineModel in)
    : clock_(clock), far_(far), out_(std::move(out)), in_(std::move(in)) {
  // Lets a far end that speaks first put its words on the line before the first Wait.
  RunFar();
}

size_t FakeLinkPort::OutQueued() const {
  size_t n = 0;
  for (const Chunk& c : out_flight_) n += c.bytes.size();
  return n;
}

int64_t FakeLinkPort::NextEvent() const {
  int64_t next = kNever;
  if (!out_flight_.empty()) next = std::min(next, out_flight_.front().at);
  if (!in_flight_.empty()) {
    // The whole queue is searched because Inject adds chunks out of time order. out_flight_ is
    // filled only by Enqueue, whose times never go back, so its front is enough.
    for (const Chunk& c : in_flight_) next = std::min(next, c.at);
  }
  if (far_ && (silent_at_ < 0 || clock_.NowMs() < silent_at_)) next = std::min(next, far_->WakeAt());
  if (vanish_at_ >= 0) next = std::min(next, vanish_at_);
  return next;
}

void FakeLinkPort::RunFar() {
  if (!far_ || (silent_at_ >= 0 && clock_.NowMs() >= silent_at_)) return;
  const int64_t now = clock_.NowMs();
  while (!far_->Finished() && far_->WakeAt() <= now) far_->Wake(now);
  for (std::string_view say = far_->Outgoing(); !say.empty(); say = far_->Outgoing()) {
    // Copied before Sent, which may erase the bytes the view points at, as ScriptedFar does.
    std::string chunk(say);
    far_->Sent(chunk.size(), now);
    Enqueue(in_, in_free_, in_count_, in_flight_, std::move(chunk), now);
  }
}

// `free` is when the line has finished sending what it holds. At 1 byte per ms and 5 ms delay, 100
// bytes sent at 1000 arrive at 1105, and 50 more sent at the same moment arrive at 1155.
void FakeLinkPort::Enqueue(LineModel& line, double& free, int64_t& count,
                           std::deque<Chunk>& flight, std::string chunk, int64_t now) {
  const size_t size = chunk.size();
  if (line.damage) line.damage(chunk, count);
  std::string held;
  // Splits the chunk at the stalled byte: with 100 bytes gone before and stall_at 104, a chunk of
  // 10 sends 4 on time and holds 6. The min below covers a chunk that `damage` has shortened.
  if (line.stall_at >= count && line.stall_at < count + static_cast<int64_t>(size)) {
    const size_t cut = std::min(chunk.size(), static_cast<size_t>(line.stall_at - count));
    held = chunk.substr(cut);
    chunk.resize(cut);
  }
  // Counts the size before damage, so positions stay those of the bytes as sent.
  count += static_cast<int64_t>(size);
  free = std::max(free, static_cast<double>(now)) + chunk.size() / line.bytes_per_ms;
  if (!chunk.empty()) {
    flight.push_back({static_cast<int64_t>(std::ceil(free)) + line.delay_ms, std::move(chunk)});
  }
  if (held.empty()) return;
  free += static_cast<double>(line.stall_ms) + held.size() / line.bytes_per_ms;
  flight.push_back({static_cast<int64_t>(std::ceil(free)) + line.delay_ms, std::move(held)});
}

void ScriptedFar::Received(std::string_view bytes, int64_t now) {
  heard_.append(bytes);
  now_ = now;
}

std::string_view ScriptedFar::Outgoing() const {
  if (script_.empty() || script_.front().at > now_) return {};
  return script_.front().bytes;
}

void ScriptedFar::Sent(size_t count, int64_t now) {
  now_ = now;
  if (script_.empty()) return;
  script_.front().bytes.erase(0, count);
  if (script_.front().bytes.empty()) script_.pop_front();
}

// A line already due waits for Outgoing, not for a wake. Returning its time would keep the Wake
// loop in RunFar going for ever.
int64_t ScriptedFar::WakeAt() const {
  return script_.empty() || script_.front().at <= now_ ? kNever : script_.front().at;
}

void FakeLinkPort::Advance(int64_t to) {
  for (;;) {
    const int64_t next = NextEvent();
    if (next > to) break;
    // An event may be overdue; the clock must not go back to it.
    clock_.Set(std::max(clock_.NowMs(), next));
    const int64_t now = clock_.NowMs();
    while (!out_flight_.empty() && out_flight_.front().at <= now) {
      std::string bytes = std::move(out_flight_.front().bytes);
      out_flight_.pop_front();
      if (far_ && (silent_at_ < 0 || now < silent_at_)) far_->Received(bytes, now);
    }
    // Sorts in injected chunks; a stable sort keeps chunks of equal time in the order they were
    // queued.
    std::stable_sort(in_flight_.begin(), in_flight_.end(),
                     [](const Chunk& a, const Chunk& b) { return a.at < b.at; });
    while (!in_flight_.empty() && in_flight_.front().at <= now) {
      inbox_ += in_flight_.front().bytes;
      in_flight_.pop_front();
    }
    RunFar();
    // Stops at the first moment the near end has something to read, without using up the rest of
    // the time.
    if (!inbox_.empty() || (vanish_at_ >= 0 && now >= vanish_at_)) return;
  }
  clock_.Set(std::max(clock_.NowMs(), to));
}

void FakeLinkPort::RunFor(int64_t ms) {
  const int64_t end = clock_.NowMs() + ms;
  while (clock_.NowMs() < end) {
    Advance(end);
    // Nobody reads these bytes now; Advance stopped early for them, and the loop carries on to the
    // end.
    inbox_.clear();
  }
}

PortReady FakeLinkPort::Wait(bool for_write, int timeout_ms) {
  const int64_t now = clock_.NowMs();
  const bool gone = vanish_at_ >= 0 && now >= vanish_at_;
  if (inbox_.empty() && !gone && !(for_write && OutQueued() < room)) {
    Advance(now + timeout_ms);
  }
  PortReady ready;
  // Worked out again because Advance has moved the clock. A vanished device counts as readable so
  // that the caller goes on to Read and gets the error.
  ready.readable = !inbox_.empty() || (vanish_at_ >= 0 && clock_.NowMs() >= vanish_at_);
  ready.writable = for_write && OutQueued() < room;
  return ready;
}

base::Status FakeLinkPort::Read(char* buffer, size_t capacity, size_t* count) {
  *count = 0;
  if (vanish_at_ >= 0 && clock_.NowMs() >= vanish_at_) {
    return base::Status(base::StatusCode::kCannotRead, "the device has gone away");
  }
  const size_t n = std::min(capacity, inbox_.size());
  inbox_.copy(buffer, n);
  inbox_.erase(0, n);
  *count = n;
  return base::Status::Ok();
}

base::Status FakeLinkPort::Write(std::string_view bytes, size_t* count) {
  *count = 0;
  const size_t queued = OutQueued();
  // Takes only what fits: with room 4096 and 4000 queued, 96 bytes. A full port gives Ok with a
  // count of 0.
  const size_t n = std::min(bytes.size(), room > queued ? room - queued : 0);
  if (n == 0) return base::Status::Ok();
  std::string chunk(bytes.substr(0, n));
  written_ += chunk;
  Enqueue(out_, out_free_, out_count_, out_flight_, std::move(chunk), clock_.NowMs());
  most_in_flight_ = std::max(most_in_flight_, OutQueued());
  *count = n;
  return base::Status::Ok();
}

namespace {
// Stops the loop once the virtual clock passes a limit.
class LimitSignals : public StopSignals {
 public:
  LimitSignals(Clock& clock, int64_t limit) : clock_(clock), limit_(limit) {}
  int Pending() override { return clock_.NowMs() > limit_ ? 14 : 0; }

 private:
  Clock& clock_;
  int64_t limit_;
};
}  // namespace

bool RunToEnd(Role& role, Port& port, VirtualClock& clock, int64_t limit_ms) {
  LimitSignals limit(clock, limit_ms);
  return RunRole(role, port, clock, limit, {}).kind == SessionEnd::kFinished;
}

}  // namespace linktest::testing
