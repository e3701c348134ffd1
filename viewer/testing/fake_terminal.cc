/*
 * Replays queued events on a virtual clock that Read advances itself, so no test really waits.
 * Enter and leave texts go into the same record as the draws, once per started session.
 */
#include "testing/fake_terminal.h"

namespace tabview {

Status FakeTerminal::Write(std::string_view bytes) {
  draws.push_back(written.size());
  written.append(bytes);
  return Status::Ok();
}

Status FakeTerminal::Start(std::string_view enter, std::string_view leave) {
  if (started_) return Status::Ok();
  started_ = true;
  ++starts;
  leave_ = leave;
  written.append(enter);
  return Status::Ok();
}

void FakeTerminal::Restore() {
  if (!started_) return;
  started_ = false;
  ++restores;
  written.append(leave_);
}

TerminalIo::ReadResult FakeTerminal::Read(int timeout_ms, std::string& bytes) {
  if (!has_keyboard) return ReadResult::kNoInput;
  if (events_.empty()) {
    // An endless wait on an empty queue could never finish, so it ends at once.
    if (timeout_ms < 0) return ReadResult::kNoInput;
    now += timeout_ms;
    return ReadResult::kTimeout;
  }
  const Event& e = events_.front();
  // At time 100 with timeout 50, an event due at 150 is delivered, one at 151 is not.
  if (timeout_ms >= 0 && e.at_ms > now + timeout_ms) {
    now += timeout_ms;
    return ReadResult::kTimeout;
  }
  if (e.at_ms > now) now = e.at_ms;
  ReadResult r = ReadResult::kBytes;
  if (e.bytes.empty()) {
    size = e.new_size;
    r = ReadResult::kResized;
  } else {
    bytes.append(e.bytes);
  }
  events_.pop_front();
  return r;
}

}  // namespace tabview
