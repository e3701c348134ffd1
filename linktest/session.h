// The session loop: moves bytes between a role and the port, wakes the
// role when it asked to be, and stops on a signal or a failing port.
#pragma once

#include <functional>
#include <string>

#include "role.h"
#include "services.h"

namespace linktest {

struct SessionEnd {
  enum Kind { kFinished, kStopped, kPortFailed };
  Kind kind = kFinished;
  int signal = 0;        // kStopped
  std::string reason;    // kPortFailed
};

// Runs `role` until it has finished, a stop signal came or the port
// failed.  `tick` is called at least ten times a second (for the progress
// line).  When a wake comes due, what the port holds is handed over first
// (once: a flood cannot put the wake off), so that a stop of the program
// longer than the role's wait does not make bytes that came in time look
// late.  With `ignore_signals` (the hang-up after a stop) signals are not
// looked at.
SessionEnd RunRole(Role& role, Port& port, Clock& clock, StopSignals& signals,
                   const std::function<void(int64_t)>& tick, bool ignore_signals = false);

// Follows the port's carrier line (Port::Carrier: 1, 0, -1 unknown): true
// from the moment it falls after it was seen up.
class CarrierFollower {
 public:
  bool Fell(int carrier) {
    if (carrier == 1) seen_ = true;
    return seen_ && carrier == 0;
  }

 private:
  bool seen_ = false;
};

}  // namespace linktest
