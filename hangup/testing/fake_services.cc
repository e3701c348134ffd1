/*
 * Runs a port, its modem, a keyboard and an opener against one virtual clock, which moves on in
 * pauses and waiting reads. Sent text goes to the modem script, whose answers return through
 * Deliver into a queue stamped with arrival times. Arrive moves what is due into the receive
 * buffer, and the reads jump the clock from one arrival to the next until they are satisfied or
 * reach their limit. Times are ordered by signed difference, which holds across the 32-bit wrap
 * while they lie less than 2^31 ms apart.
 */
#include "testing/fake_services.h"

#include <algorithm>
#include <cstring>

namespace keldro::testing {

void VirtualClock::Pause(int units) {
  log_->push_back("pause " + std::to_string(units));
  now_ += static_cast<uint32_t>(units * kPauseUnitMs);
}

void VirtualClock::AdvanceTo(uint32_t time) {
  // Compared as a difference, so that a clock near its wrap moves on too.
  if (static_cast<int32_t>(time - now_) > 0) now_ = time;
}

// UINT32_MAX means the device stays. Without that test a clock at 0 would count as past it, since
// 0 - UINT32_MAX wraps to 1.
bool FakePort::Vanished() const {
  return static_cast<int32_t>(clock_->now() - vanish_at_) >= 0 &&
         vanish_at_ != UINT32_MAX;
}

void FakePort::NoteUse() {
  if (closed_) ++uses_after_close_;
}

void FakePort::Arrive() {
  const uint32_t now = clock_->now();
  // The modem goes first, so that bytes it produces for this moment are queued before the due ones
  // are taken.
  modem_->Fill(*this, now);
  while (!incoming_.empty() &&
         static_cast<int32_t>(incoming_.front().first - now) <= 0) {
    received_.Append(std::string_view(&incoming_.front().second, 1));
    incoming_.pop_front();
  }
}

std::optional<uint32_t> FakePort::NextArrival(uint32_t limit) const {
  std::optional<uint32_t> next = modem_->DueAt();
  if (!incoming_.empty() &&
      (!next || static_cast<int32_t>(incoming_.front().first - *next) < 0)) {
    next = incoming_.front().first;
  }
  if (next && static_cast<int32_t>(*next - limit) > 0) return std::nullopt;
  return next;
}

void FakePort::PurgeInput() {
  NoteUse();
  log_->push_back("purge-in");
  // Bytes already due must be in received_ before it is cleared, or the next read would return
  // them as if they came after the purge.
  Arrive();
  received_.Clear();
}

void FakePort::PurgeOutput() {
  NoteUse();
  log_->push_back("purge-out");
}

void FakePort::SendText(std::string_view text) {
  NoteUse();
  log_->push_back("send " + std::string(text));
  if (Vanished()) return;
  sent_.append(text);
  sends_.push_back({clock_->now(), std::string(text)});
  modem_->OnSend(*this, text, clock_->now());
}

size_t FakePort::WriteSome(std::string_view bytes) {
  if (Vanished()) {
    NoteUse();
    set_fault(base::kPortGone);
    return 0;
  }
  SendText(bytes);
  return bytes.size();
}

base::PortReadiness FakePort::AwaitReady(bool for_room, int timeout_ms) {
  NoteUse();
  base::PortReadiness ready;
  if (Vanished()) {
    set_fault(base::kPortGone);
    ready.input = true;
    return ready;
  }
  ready.room = for_room;
  bool vanishes = false;
  // A caller waiting for room has it at once, so the wait shrinks to 0 and just the input due by
  // now is seen.
  const uint32_t limit = ReadLimit(for_room ? 0 : timeout_ms, &vanishes);
  for (Arrive(); received_.empty(); Arrive()) {
    const std::optional<uint32_t> next = NextArrival(limit);
    if (!next) break;
    clock_->AdvanceTo(*next);
  }
  if (received_.empty()) clock_->AdvanceTo(limit);
  // A vanished device counts as readable, so that the caller goes on to a read and meets the fault
  // there.
  ready.input = !received_.empty() || Vanished();
  return ready;
}

bool FakePort::ReadFails() {
  // A planned failure comes before the vanished test and is used up by one read.
  if (!failing_reads_.empty()) {
    set_fault(failing_reads_.front());
    failing_reads_.erase(failing_reads_.begin());
    return true;
  }
  if (Vanished()) {
    set_fault(base::kPortGone);
    return true;
  }
  return false;
}

// At time 1000 with a time-out of 500, a device vanishing at 1200 ends the read at 1200, not 1500.
uint32_t FakePort::ReadLimit(int timeout_ms, bool* vanishes) const {
  const uint32_t deadline = clock_->now() + static_cast<uint32_t>(timeout_ms);
  // The device goes away while this read waits: bytes due before then
  // still come.
  *vanishes = vanish_at_ != UINT32_MAX &&
              static_cast<int32_t>(vanish_at_ - deadline) <= 0;
  return *vanishes ? vanish_at_ : deadline;
}

int FakePort::ReadLine(char* buffer, int size, int timeout_ms,
                       char terminator) {
  NoteUse();
  buffer[0] = '\0';
  if (ReadFails()) return 0;
  bool vanishes = false;
  const uint32_t limit = ReadLimit(timeout_ms, &vanishes);
  int n = 0;
  for (;;) {
    Arrive();
    // The last place in the buffer is kept for the closing NUL.
    const bool complete = received_.MoveInto(buffer, n, size - 1, terminator);
    buffer[n] = '\0';
    if (complete) return n;
    const std::optional<uint32_t> next = NextArrival(limit);
    if (!next) {
      clock_->AdvanceTo(limit);
      if (vanishes) {
        set_fault(base::kPortGone);
        return n;
      }
      return base::kReadTimedOut;
    }
    clock_->AdvanceTo(*next);
  }
}

int FakePort::ReadBytes(char* buffer, int size, int timeout_ms) {
  NoteUse();
  if (ReadFails()) return 0;
  bool vanishes = false;
  const uint32_t limit = ReadLimit(timeout_ms, &vanishes);
  for (Arrive(); received_.empty(); Arrive()) {
    const std::optional<uint32_t> next = NextArrival(limit);
    if (!next) break;
    clock_->AdvanceTo(*next);
  }
  if (!received_.empty()) return received_.TakeBytes(buffer, size);
  clock_->AdvanceTo(limit);
  if (vanishes) {
    set_fault(base::kPortGone);
    return 0;
  }
  return base::kReadTimedOut;
}

void FakePort::SetDtr(int state) {
  NoteUse();
  log_->push_back("dtr " + std::to_string(state));
  if (Vanished()) {
    set_fault(base::kPortGone);
  } else if (refuse_dtr_) {
    set_fault(base::kPortNoDtr);
  }
}

void FakePort::Close() {
  if (!closed_) log_->push_back("close");
  closed_ = true;
}

// Raising `time` also holds back the rest of the text: bytes for 100 behind one for 150 all arrive
// at 150. Arrive and NextArrival look just at the front, so they need this order.
void FakePort::Deliver(uint32_t time, std::string_view bytes) {
  // Kept in order of arrival: a byte never overtakes an earlier one.
  for (char c : bytes) {
    if (!incoming_.empty() &&
        static_cast<int32_t>(time - incoming_.back().first) < 0) {
      time = incoming_.back().first;
    }
    incoming_.push_back({time, c});
  }
}

void ScriptedModem::OnSend(FakePort& port, std::string_view bytes,
                           uint32_t now) {
  // Brings the model up to `now` first, so that output due earlier is queued ahead of the answer.
  Fill(port, now);
  port.Deliver(now, model_.Hear(bytes, now));
}

void ScriptedModem::Fill(FakePort& port, uint32_t until) {
  while (const std::optional<uint32_t> due = model_.DueAt()) {
    if (static_cast<int32_t>(*due - until) > 0) break;
    port.Deliver(*due, model_.Tick(*due));
  }
}

void FloodingModem::Fill(FakePort& port, uint32_t until) {
  // With next_ 0, period_ 100 and `until` 250, lines go out for 0, 100 and 200 and next_ becomes
  // 300. A period of 0 would never leave the loop.
  while (static_cast<int32_t>(next_ - until) <= 0) {
    port.Deliver(next_, "CONNECT 2400 ~~~~ line noise ~~~~\r\n");
    next_ += period_;
  }
}

bool FakeKeyboard::KeyWaiting() {
  return !keys_.empty() &&
         static_cast<int32_t>(keys_.front().first - clock_->now()) <= 0;
}

// Needs a queued key, so KeyWaiting comes first; the key's time is not looked at here.
int FakeKeyboard::ReadKey() {
  const int key = keys_.front().second;
  keys_.pop_front();
  return key;
}

}  // namespace keldro::testing

namespace keldro::testing {

OpenOutcome FakePortOpener::Open(const PortAddress& at, int32_t bps) {
  // The request is recorded before `error` is looked at, so a failed Open can be examined too.
  ++opens;
  where = at;
  speed = bps;
  if (!error.empty()) return {nullptr, base::Status(base::StatusCode::kCannotRead, error)};
  return {port_, base::Status::Ok()};
}

}  // namespace keldro::testing
