// The AT dialogue with a modem: placing a call, taking one, waiting for
// the far end to hang up, hanging up.  Word result codes without command
// echo (ATE0Q0V1) are asked for first, so that every answer is a line of
// words.  Each line the modem says is passed on as a note, its control
// bytes made visible; the echo of a command just sent is not.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "role.h"

namespace linktest {

struct DialogueTimes {
  int64_t command_ms = 5000;    // an OK to a plain command
  int64_t connect_ms = 60000;   // CONNECT after ATD or ATA
  int64_t guard_ms = 1100;      // silence around the escape "+++"
  int64_t carrier_ms = 10000;   // the far end's hang-up, after the goodbye
};

class ModemDialogue : public Role {
 public:
  // kAwaitCarrierLoss: after the goodbye on the answering end, waits
  // for the caller to hang up ("NO CARRIER"); it fails when the carrier
  // stays, and the call is then hung up with kHangUp.
  enum class Goal { kDial, kAnswerCall, kAwaitCarrierLoss, kHangUp };
  // `number` is used by kDial only.
  ModemDialogue(Goal goal, std::string number, const DialogueTimes& times,
                std::function<void(std::string)> note);

  void Received(std::string_view bytes, int64_t now) override;
  std::string_view Outgoing() const override { return out_; }
  void Sent(size_t count, int64_t) override { out_.erase(0, count); }
  int64_t WakeAt() const override { return finished_ ? kNever : deadline_; }
  void Wake(int64_t now) override;
  bool Finished() const override { return finished_ && out_.empty(); }
  // The port saw the carrier (DCD) go: as "NO CARRIER".
  void CarrierGone(int64_t now) { Line("NO CARRIER", now, /*from_modem=*/false); }

  // After Finished(): true when the goal was reached.
  bool succeeded() const { return failure_.empty(); }
  // Why it failed; a failed dial that may have left the modem off hook
  // says so in needs_hang_up().
  const std::string& failure() const { return failure_; }
  bool needs_hang_up() const { return needs_hang_up_; }
  // The modem answered no command at all (no OK to the init).
  bool silent() const { return silent_; }
  // The CONNECT line ("CONNECT 2400/ARQ"), after a call was made or taken.
  const std::string& connect_text() const { return connect_; }
  // Bytes that came after the CONNECT line: the far end's first data.
  const std::string& leftover() const { return leftover_; }

 private:
  enum class Step { kStart, kInit, kDialling, kWaitRing, kAnswering, kAwaitCarrierLoss,
                    kGuardBefore, kGuardAfter, kHangingUp };
  void Start(int64_t now);
  void Line(const std::string& line, int64_t now, bool from_modem = true);
  // Sends a command line: `command` and a carriage return.
  void Command(const std::string& command) {
    out_ += command + "\r";
    echo_ = command;
  }
  void Fail(const std::string& why) {
    failure_ = why;
    finished_ = true;
  }

  Goal goal_;
  std::string number_;
  DialogueTimes times_;
  std::function<void(std::string)> note_;
  Step step_ = Step::kStart;
  std::string out_;
  std::string partial_;  // a line not yet ended
  std::string echo_;     // the last command, whose echo is not shown
  int64_t deadline_ = 0;
  bool finished_ = false;
  bool needs_hang_up_ = false;
  bool silent_ = false;
  std::string failure_;
  std::string connect_;
  std::string leftover_;
};

}  // namespace linktest
