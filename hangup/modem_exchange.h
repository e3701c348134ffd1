// Giving the modem a command and learning whether it took it.
#pragma once

#include <string_view>

#include "services.h"

namespace keldro {

// The commands, exactly as they go out.
inline constexpr std::string_view kResultWordsCommand = "ATQ0V1\r";
inline constexpr std::string_view kHangUpCommand = "ATH0\r";
inline constexpr std::string_view kTimedEscapeCommand = "+++AT\r";
inline constexpr std::string_view kGuardEscape = "+++";

// Outcome of one reply wait.
enum class Reply {
  kNoOk = 0,      // time-out, deadline, or only other lines
  kOk = 1,        // a line holding "OK" came
  kPortLost = 2,  // the device went away; reported once, nothing more to do
};

// The modem end of the dialogue: sends commands and waits for replies,
// showing each reply line on the console.
class ModemExchange {
 public:
  static constexpr int kReplyBufferSize = 80;
  static constexpr int kReadTimeoutMs = 3000;
  static constexpr uint32_t kReplyDeadlineMs = 10000;

  explicit ModemExchange(Services services) : s_(services) {}

  // Sends `command` as it stands; the outcome is not tested.
  void Send(std::string_view command);

  // Reads reply lines for up to ten seconds (plus the read under way) and
  // shows each.  Returns kOk as soon as a read brings "OK", kNoOk after a
  // read that timed out or when the deadline passed, kPortLost when the
  // device went away (the one message about it has then been shown).
  Reply ReplyWait();

 private:
  Services s_;
  char reply_[kReplyBufferSize] = {};
};

}  // namespace keldro
