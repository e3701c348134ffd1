// linktest answer --answer-call --calls N | --forever: a station that
// answers call after call.  After each call it waits for the carrier to
// go (the caller hangs up), brings the modem back to command mode if it is
// not, sends the init again and waits for the next RING.  Pure logic on
// the services of linktest_app.h.
#pragma once

#include <functional>
#include <string>

#include "linktest_app.h"
#include "options.h"
#include "status/status.h"

namespace linktest {

struct StationServices {
  AppServices& app;
  // Appends one line to the --log file, durably; a failure's message is
  // "LOG: reason".
  std::function<base::Status(const std::string& line)> append_log;
  std::function<std::string()> utc_now;
};

// Serves options.calls calls, or until a signal with options.forever.
// Exit status 0 after the planned calls, 128 + n after signal n (the port
// put back first), 2 when the port or the modem cannot be used, 3 when the
// log cannot be written.
AppResult RunStation(const Options& options, StationServices& services);

}  // namespace linktest
