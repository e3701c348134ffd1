// A modem with a command mode and a data mode: the one model behind the
// scripted modem of the fakes (fake_services.h) and tools/modem_sim.  Pure:
// it is told what it hears and when, and returns what it says.  Times are
// milliseconds of any clock that may wrap (compared as differences).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "serial/line_buffer.h"

namespace keldro::testing {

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

class ModemModel {
 public:
  explicit ModemModel(ModemBehaviour behaviour);

  // Hears `bytes` at `now`, one after the other; returns what the modem
  // says at once (echo, answers).  Call Tick(now) first, so that an escape
  // that completed meanwhile counts before these bytes.
  std::string Hear(std::string_view bytes, uint32_t now);
  // When something is due without a byte heard (a guard-time escape
  // completing); nothing when nothing is.
  std::optional<uint32_t> DueAt() const;
  // Lets time pass up to `now`; returns what the modem says because of it.
  std::string Tick(uint32_t now);

  bool online() const { return b_.online; }

 private:
  std::string HearByte(char c, uint32_t now);
  std::string HearOnline(char c, uint32_t now, bool quiet_before);
  std::string Answer() const;

  ModemBehaviour b_;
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

}  // namespace keldro::testing
