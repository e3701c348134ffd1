// A modem with a command mode and a data mode: the one AT model behind the
// scripted modem of KELDRO's fakes (hangup/testing/fake_services.h),
// modem_sim and link_sim.  Pure: it is told what it hears and when, and
// returns what it says.  Times are milliseconds of any clock that may wrap
// (compared as differences).
//
// Command mode: the bytes heard are echoed (when asked for) and gathered
// into a line ending at the carriage return; a line that holds "AT" (in
// either case) is a command, answered with the result word, or by the
// command handler when one is set (a call simulator's dialling, answering
// and hanging up).  Data mode: the bytes are the caller's data; "+++"
// between two guard times, or "+++AT<CR>" where taken, returns to command
// mode with the result word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "serial/line_buffer.h"

namespace sim {

// How the modem behaves.
struct ModemBehaviour {
  bool answers = true;          // false: never says anything
  bool echo = false;            // echoes what it hears in command mode
  bool online = false;          // starts in data mode: ignores commands
  bool takes_ties = true;       // "+++AT<CR>" brings it to command mode
  bool takes_guard = true;      // guard time, "+++", guard time does too
  bool ignores_hangup = false;  // a command holding "ATH0" draws no answer
  std::string result = "OK";    // its answer to a command it takes
  uint32_t guard_ms = 1000;     // register S12
};

// What a modem does with a command beyond answering it.
class ModemCommands {
 public:
  virtual ~ModemCommands() = default;
  // Takes `command`, the line from its last "AT" on, in capitals, without
  // "AT" and the carriage return ("DT5551234", "H0", "I6"), heard at
  // `now`.  Returns the text to say ("\r\nBUSY\r\n", "" for nothing yet),
  // or nothing for the modem's plain answer.
  virtual std::optional<std::string> Command(const std::string& command, uint32_t now) = 0;
};

class ModemModel {
 public:
  explicit ModemModel(ModemBehaviour behaviour);

  // Commands go to `commands` (kept, not owned; nullptr for none).
  void set_commands(ModemCommands* commands) { commands_ = commands; }

  // Hears `bytes` at `now`, one after the other; returns what the modem
  // says at once (echo, answers).  Call Tick(now) first, so that an escape
  // that completed meanwhile counts before these bytes.
  std::string Hear(std::string_view bytes, uint32_t now);
  // When something is due without a byte heard (a guard-time escape
  // completing); nothing when nothing is.
  std::optional<uint32_t> DueAt() const;
  // Lets time pass up to `now`; returns what the modem says because of it.
  std::string Tick(uint32_t now);

  // A call came up at `now`: data mode, the guard time counted from now.
  void GoOnline(uint32_t now);
  // The call is gone: command mode, no escape pending.
  void GoOffline();

  bool online() const { return b_.online; }

 private:
  std::string HearByte(char c, uint32_t now);
  std::string HearOnline(char c, uint32_t now, bool quiet_before);
  std::string Command(std::string_view line, uint32_t now);
  std::string Answer() const;

  ModemBehaviour b_;
  ModemCommands* commands_ = nullptr;
  static constexpr int kCommandCapacity = 200;
  base::LineBuffer heard_;               // command-mode bytes not yet in a line
  char line_[kCommandCapacity] = {};
  int line_length_ = 0;
  std::string data_;               // recent data-mode bytes, for "+++AT<CR>"
  bool heard_anything_ = false;
  uint32_t last_heard_ = 0;
  int plus_ = 0;                   // "+" heard in a row after a guard time
  bool escape_pending_ = false;
  uint32_t escape_at_ = 0;
};

}  // namespace sim
