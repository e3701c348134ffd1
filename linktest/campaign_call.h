// The modem's side of one campaign call, as roles for the session loop
// (session.h): the init and the dial with its handshake time, a command
// whose reply is kept whole (the statistics), the caller's hang-up and a
// quiet wait.  Pure logic; times are milliseconds of a monotonic clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "campaign_log.h"
#include "role.h"

namespace linktest {

// The rate and the protocol words of a CONNECT line: "CONNECT 2400/ARQ/V42BIS"
// gives 2400 and {"ARQ", "V42BIS"}; "CONNECT" alone gives no rate.
struct ConnectInfo {
  std::optional<int64_t> rate;
  std::vector<std::string> protocol;
};
ConnectInfo ParseConnect(std::string_view line);

// Splits modem bytes into lines (CR or LF ends one; blank lines dropped).
class LineSplitter {
 public:
  // Appends `bytes`; returns the lines they completed, blanks trimmed.
  std::vector<std::string> Add(std::string_view bytes);

 private:
  std::string partial_;
};

struct CallTimes {
  int64_t command_ms = 5000;   // an OK to a plain command
  int64_t connect_ms = 60000;  // CONNECT after ATD
  int64_t guard_ms = 1100;     // silence around "+++"
};

// ATE0Q0V1, then each command of `init` (each must draw OK), then ATD.
class CallDialogue : public Role {
 public:
  CallDialogue(std::vector<std::string> init, std::string number, const CallTimes& times);

  void Received(std::string_view bytes, int64_t now) override;
  std::string_view Outgoing() const override { return out_; }
  void Sent(size_t count, int64_t now) override;
  int64_t WakeAt() const override { return finished_ ? kNever : deadline_; }
  void Wake(int64_t now) override;
  bool Finished() const override { return finished_ && out_.empty(); }

  // After Finished(): connected, or the outcome and its detail; silent()
  // when the modem answered no command at all (it may be in data mode).
  bool connected() const { return connected_; }
  bool silent() const { return silent_; }
  Outcome outcome() const { return outcome_; }
  const std::string& detail() const { return detail_; }
  // True when the modem may be off hook (a dial that timed out).
  bool needs_hang_up() const { return needs_hang_up_; }
  std::optional<int64_t> handshake_ms() const { return handshake_ms_; }
  const std::string& connect_line() const { return connect_; }
  // Bytes after the CONNECT line: the far end's first data.
  const std::string& leftover() const { return leftover_; }
  // True while the dial command is out and CONNECT not yet come.
  bool dialling() const { return step_ == kDialling; }

 private:
  enum Step { kStart, kCommand, kDialling };
  void Next(int64_t now);
  void Line(const std::string& line, int64_t now);
  void End(Outcome outcome, std::string detail) {
    outcome_ = outcome;
    detail_ = std::move(detail);
    finished_ = true;
  }

  std::vector<std::string> commands_;
  std::string number_;
  CallTimes times_;
  size_t index_ = 0;
  Step step_ = kStart;
  std::string out_;
  LineSplitter lines_;
  int64_t deadline_ = 0;
  int64_t dial_sent_ = -1;
  bool dial_pending_ = false;  // the dial command has not all left
  bool finished_ = false, connected_ = false, silent_ = false, needs_hang_up_ = false;
  bool answered_ = false;  // some command drew a reply
  Outcome outcome_ = Outcome::kError;
  std::string detail_;
  std::optional<int64_t> handshake_ms_;
  std::string connect_;
  std::string leftover_;
};

// Sends one command and keeps its reply whole, up to the final OK or ERROR
// (or `timeout_ms`).
class CommandQuery : public Role {
 public:
  CommandQuery(std::string command, int64_t timeout_ms);

  void Received(std::string_view bytes, int64_t now) override;
  std::string_view Outgoing() const override { return out_; }
  void Sent(size_t count, int64_t) override { out_.erase(0, count); }
  int64_t WakeAt() const override { return finished_ ? kNever : deadline_; }
  void Wake(int64_t now) override;
  bool Finished() const override { return finished_ && out_.empty(); }

  // The reply's lines joined by "\n": the command's echo and the final OK
  // left out, an ERROR kept; bytes above 0x7F as U+0080..U+00FF.
  std::string reply() const;
  bool answered() const { return answered_; }  // OK or ERROR came

 private:
  std::string command_;
  int64_t timeout_ms_;
  std::string out_;
  std::string raw_;
  int64_t deadline_ = 0;
  bool started_ = false, finished_ = false, answered_ = false;
  size_t reply_end_ = std::string::npos;
};

// The caller's hang-up: with `escape`, silence, "+++", silence (or the
// modem's OK), then ATH0; without, ATH0 at once.  A NO CARRIER meanwhile
// means command mode: ATH0 goes at once.
class HangUpCall : public Role {
 public:
  HangUpCall(bool escape, const CallTimes& times);

  void Received(std::string_view bytes, int64_t now) override;
  std::string_view Outgoing() const override { return out_; }
  void Sent(size_t count, int64_t) override { out_.erase(0, count); }
  int64_t WakeAt() const override { return finished_ ? kNever : deadline_; }
  void Wake(int64_t now) override;
  bool Finished() const override { return finished_ && out_.empty(); }

  bool succeeded() const { return ok_; }  // ATH0 drew OK

 private:
  enum Step { kStart, kGuardBefore, kGuardAfter, kHangingUp };
  void SendHangUp(int64_t now);

  bool escape_;
  CallTimes times_;
  Step step_ = kStart;
  std::string out_;
  LineSplitter lines_;
  int64_t deadline_ = 0;
  bool finished_ = false, ok_ = false;
};

// A role's run cut short when the carrier goes: Lost() ends it at once
// (the modem's DCD fell), what it has not sent is dropped.
class UntilCarrierLost : public Role {
 public:
  explicit UntilCarrierLost(Role& inner) : inner_(inner) {}
  void Received(std::string_view bytes, int64_t now) override { if (!lost_) inner_.Received(bytes, now); }
  std::string_view Outgoing() const override { return lost_ ? std::string_view() : inner_.Outgoing(); }
  void Sent(size_t count, int64_t now) override { inner_.Sent(count, now); }
  int64_t WakeAt() const override { return lost_ ? kNever : inner_.WakeAt(); }
  void Wake(int64_t now) override { if (!lost_) inner_.Wake(now); }
  bool Finished() const override { return lost_ || inner_.Finished(); }
  void Lost() { lost_ = true; }
  bool lost() const { return lost_; }

 private:
  Role& inner_;
  bool lost_ = false;
};

// Waits until `until`, dropping what comes (the pause between calls).
class QuietWait : public Role {
 public:
  explicit QuietWait(int64_t until) : until_(until) {}
  void Received(std::string_view, int64_t) override {}
  std::string_view Outgoing() const override { return {}; }
  void Sent(size_t, int64_t) override {}
  int64_t WakeAt() const override { return done_ ? kNever : until_; }
  void Wake(int64_t now) override { done_ = done_ || now >= until_; }
  bool Finished() const override { return done_; }

 private:
  int64_t until_;
  bool done_ = false;
};

}  // namespace linktest
