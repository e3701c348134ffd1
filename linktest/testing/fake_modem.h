// A scripted modem as the far end of a FakeLinkPort: AT commands in
// command mode, a dial's result after a scripted time, then data mode with
// the real answerer behind it until "+++"; statistics replies; a modem
// that ignores ATH0, or one that answers nothing.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "answerer.h"
#include "role.h"

namespace linktest::testing {

struct FakeCall {
  std::string result = "CONNECT 2400/ARQ/V42BIS";  // or "BUSY", "NO ANSWER", ...
  int64_t handshake_ms = 3000;                     // ATD to the result
  int64_t drop_after_bytes = -1;                   // data bytes before NO CARRIER
};

class FakeModem : public Role {
 public:
  FakeModem() = default;

  void Received(std::string_view bytes, int64_t now) override;
  std::string_view Outgoing() const override { return out_; }
  void Sent(size_t count, int64_t) override { out_.erase(0, count); }
  int64_t WakeAt() const override;
  void Wake(int64_t now) override;
  bool Finished() const override { return false; }

  // Back to command mode, on hook (what KELDRO's escalation achieves).
  void Reset();
  bool data_mode() const { return data_mode_; }

  std::deque<FakeCall> calls;                  // one per ATD; then the default
  std::map<std::string, std::string> replies;  // command -> reply before OK
  std::set<std::string> refused;               // commands that draw ERROR
  bool ignore_hang_up = false;                 // ATH0 draws nothing
  bool silent = false;                         // nothing is answered at all
  bool echo = true;
  int64_t guard_ms = 1000;
  std::vector<std::string> commands;           // every command line, in order
  int dials = 0;
  // Calls that come in: after each OK to ATE0Q0V1, RING every 2 s while
  // some are left; ATA answers.  The caller's part in data mode is
  // made by `make_caller`; when it has finished the caller hangs up (NO
  // CARRIER).
  int incoming = 0;
  std::function<std::unique_ptr<Role>()> make_caller;
  int answered = 0;

 private:
  void Say(const std::string& line) { out_ += "\r\n" + line + "\r\n"; }
  void Command(const std::string& line, int64_t now);
  void Pull();

  std::string out_;
  std::string line_;
  bool data_mode_ = false;
  int64_t result_at_ = -1;
  FakeCall pending_;
  int64_t escape_at_ = -1;
  int64_t data_bytes_ = 0;
  int64_t drop_after_ = -1;
  std::unique_ptr<Role> answerer_;  // the far end in data mode
  bool caller_ = false;              // answerer_ is a caller that hangs up
  int64_t ring_at_ = -1;
};

}  // namespace linktest::testing
