/*
 * Plays a modem driven by events. In command mode Received gathers lines for Command, which
 * answers into out_ at once or sets a time for later; WakeAt reports the earliest such time and
 * Wake does what is due. A CONNECT result starts data mode, where bytes go to answerer_ and Pull
 * brings its replies back to out_.
 */
#include "testing/fake_modem.h"

#include <algorithm>

namespace linktest::testing {

int64_t FakeModem::WakeAt() const {
  int64_t at = kNever;
  if (result_at_ >= 0) at = std::min(at, result_at_);
  if (escape_at_ >= 0) at = std::min(at, escape_at_);
  if (ring_at_ >= 0) at = std::min(at, ring_at_);
  if (data_mode_ && answerer_ && !answerer_->Finished()) at = std::min(at, answerer_->WakeAt());
  return at;
}

void FakeModem::Reset() {
  data_mode_ = false;
  answerer_.reset();
  result_at_ = escape_at_ = ring_at_ = -1;
  ignore_hang_up = false;
  silent = false;
}

void FakeModem::Pull() {
  if (!answerer_) return;
  const std::string_view say = answerer_->Outgoing();
  if (say.empty()) return;
  out_ += say;
  answerer_->Sent(say.size(), 0);
}

void FakeModem::Wake(int64_t now) {
  if (result_at_ >= 0 && now >= result_at_) {
    result_at_ = -1;
    Say(pending_.result);
    // Only a result that begins with CONNECT opens data mode; after BUSY and the like the modem
    // still takes commands.
    if (pending_.result.rfind("CONNECT", 0) == 0) {
      data_mode_ = true;
      data_bytes_ = 0;
      drop_after_ = pending_.drop_after_bytes;
      if (caller_) {
        answerer_ = make_caller();
      } else {
        answerer_ = std::make_unique<Answerer>(AnswererSettings{}, [](std::string) {});
      }
    }
  }
  if (ring_at_ >= 0 && now >= ring_at_) {
    ring_at_ = now + 2000;
    Say("RING");
  }
  if (escape_at_ >= 0 && now >= escape_at_) {
    escape_at_ = -1;
    data_mode_ = false;
    answerer_.reset();
    Say("OK");
  }
  if (data_mode_ && answerer_ && now >= answerer_->WakeAt()) {
    answerer_->Wake(now);
    Pull();
  }
  // Waits until out_ is empty, so the caller's last bytes have left before NO CARRIER follows
  // them.
  if (data_mode_ && caller_ && answerer_ && answerer_->Finished() && out_.empty()) {
    data_mode_ = false;  // the caller hangs up
    answerer_.reset();
    caller_ = false;
    Say("NO CARRIER");
  }
}

void FakeModem::Received(std::string_view bytes, int64_t now) {
  if (data_mode_) {
    // The escape counts only when it arrives as a chunk of its own. Data that follows within
    // guard_ms cancels it and the call goes on.
    if (bytes == "+++") {
      escape_at_ = now + guard_ms;
      return;
    }
    escape_at_ = -1;
    data_bytes_ += static_cast<int64_t>(bytes.size());
    if (drop_after_ >= 0 && data_bytes_ > drop_after_) {
      data_mode_ = false;
      answerer_.reset();
      Say("NO CARRIER");
      return;
    }
    if (answerer_) {
      answerer_->Received(bytes, now);
      Pull();
      Wake(now);
    }
    return;
  }
  for (const char c : bytes) {
    if (c == '\r') {
      const std::string line = line_;
      line_.clear();
      if (!line.empty()) Command(line, now);
    } else if (c != '\n') {
      line_ += c;
    }
  }
}

void FakeModem::Command(const std::string& line, int64_t now) {
  // Recorded before the `silent` check, so a test sees what was sent even to a modem that does not
  // answer.
  commands.push_back(line);
  if (silent) return;
  if (echo) out_ += line + "\r";
  if (line.find("E0") != std::string::npos) echo = false;
  if (result_at_ >= 0) {  // a key during the dial ends it
    result_at_ = -1;
    Say("NO CARRIER");
  }
  if (line.rfind("ATD", 0) == 0) {
    ++dials;
    pending_ = calls.empty() ? FakeCall{} : calls.front();
    if (!calls.empty()) calls.pop_front();
    result_at_ = now + pending_.handshake_ms;
    return;
  }
  if (line == "ATA" && incoming > 0) {
    --incoming;
    ++answered;
    ring_at_ = -1;
    caller_ = true;
    pending_ = FakeCall{"CONNECT 2400", 1000, -1};
    result_at_ = now + pending_.handshake_ms;
    return;
  }
  if (line.find("Q0V1") != std::string::npos && incoming > 0 && !data_mode_) {
    ring_at_ = now + 2000;
  }
  // Handled before `refused` and `replies`, so an entry for ATH0 in either has no effect.
  if (line == "ATH0") {
    if (!ignore_hang_up) Say("OK");
    return;
  }
  if (refused.count(line)) {
    Say("ERROR");
    return;
  }
  if (auto r = replies.find(line); r != replies.end()) out_ += "\r\n" + r->second;
  Say("OK");
}

}  // namespace linktest::testing
