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

bool FakePort::Vanished() const {
  return static_cast<int32_t>(clock_->now() - vanish_at_) >= 0 &&
         vanish_at_ != UINT32_MAX;
}

void FakePort::NoteUse() {
  if (closed_) ++uses_after_close_;
}

void FakePort::PurgeInput() {
  NoteUse();
  log_->push_back("purge-in");
  const uint32_t now = clock_->now();
  while (!incoming_.empty() &&
         static_cast<int32_t>(incoming_.front().first - now) <= 0) {
    incoming_.pop_front();
  }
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

int FakePort::ReadLine(char* buffer, int size, int timeout_ms,
                       char terminator) {
  NoteUse();
  buffer[0] = '\0';
  if (!failing_reads_.empty()) {
    set_status(failing_reads_.front());
    failing_reads_.erase(failing_reads_.begin());
    return 0;
  }
  if (Vanished()) {
    set_status(kPortGone);
    return 0;
  }
  const uint32_t deadline = clock_->now() + static_cast<uint32_t>(timeout_ms);
  // The device goes away while this read waits: bytes due before then
  // still come.
  const bool vanishes = vanish_at_ != UINT32_MAX &&
                        static_cast<int32_t>(vanish_at_ - deadline) <= 0;
  const uint32_t limit = vanishes ? vanish_at_ : deadline;
  modem_->Fill(*this, limit);
  int n = 0;
  while (n < size - 1) {
    if (incoming_.empty() ||
        static_cast<int32_t>(incoming_.front().first - limit) > 0) {
      clock_->AdvanceTo(limit);
      buffer[n] = '\0';
      if (vanishes) {
        set_status(kPortGone);
        return n;
      }
      return kReadTimedOut;
    }
    clock_->AdvanceTo(incoming_.front().first);
    const char c = incoming_.front().second;
    incoming_.pop_front();
    buffer[n++] = c;
    if (c == terminator) break;
  }
  buffer[n] = '\0';
  return n;
}

void FakePort::SetDtr(int state) {
  NoteUse();
  log_->push_back("dtr " + std::to_string(state));
  if (Vanished()) {
    set_status(kPortGone);
  } else if (refuse_dtr_) {
    set_status(kPortNoDtr);
  }
}

void FakePort::Close() {
  if (!closed_) log_->push_back("close");
  closed_ = true;
}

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

void FakePort::DropAfter(uint32_t time) {
  while (!incoming_.empty() &&
         static_cast<int32_t>(incoming_.back().first - time) > 0) {
    incoming_.pop_back();
  }
}

void ScriptedModem::Answer(FakePort& port, uint32_t now) {
  if (b_.answers) port.Deliver(now, "\r\n" + b_.result + "\r\n");
}

void ScriptedModem::OnSend(FakePort& port, std::string_view bytes,
                           uint32_t now) {
  // A guard escape completes when the line stays quiet for the guard time
  // after the "+++"; anything sent earlier spoils it.
  if (guard_pending_) {
    guard_pending_ = false;
    if (static_cast<int32_t>(now - guard_done_at_) >= 0) {
      b_.online = false;
    } else {
      port.DropAfter(now);
    }
  }
  const bool quiet_before = !heard_ || now - last_send_ >= b_.guard_ms;
  heard_ = true;
  last_send_ = now;

  if (b_.online) {
    if (bytes == "+++" && quiet_before && b_.takes_guard) {
      guard_pending_ = true;
      guard_done_at_ = now + b_.guard_ms;
      if (b_.answers) port.Deliver(guard_done_at_, "\r\n" + b_.result + "\r\n");
      return;
    }
    data_.append(bytes);
    if (data_.size() > 64) data_.erase(0, data_.size() - 64);
    if (b_.takes_ties && data_.find("+++AT\r") != std::string::npos) {
      data_.clear();
      b_.online = false;
      Answer(port, now);
    }
    return;
  }

  if (b_.echo && b_.answers) port.Deliver(now, bytes);
  for (char c : bytes) {
    if (c != '\r') {
      line_.push_back(c);
      continue;
    }
    const std::string command = line_;
    line_.clear();
    if (command.find("AT") == std::string::npos) continue;
    if (command.find("ATH0") != std::string::npos && b_.ignores_hangup) {
      continue;
    }
    Answer(port, now);
  }
}

void FloodingModem::Fill(FakePort& port, uint32_t until) {
  while (static_cast<int32_t>(next_ - until) <= 0) {
    port.Deliver(next_, "CONNECT 2400 ~~~~ line noise ~~~~\r\n");
    next_ += period_;
  }
}

bool FakeKeyboard::KeyWaiting() {
  return !keys_.empty() &&
         static_cast<int32_t>(keys_.front().first - clock_->now()) <= 0;
}

int FakeKeyboard::ReadKey() {
  const int key = keys_.front().second;
  keys_.pop_front();
  return key;
}

}  // namespace keldro::testing
