// What the simulators (modem_sim, link_sim) share: a pseudo-terminal held
// open as a serial line, the speed its user set, the stop signals and the
// clock.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>

namespace sim {

// A pseudo-terminal as a simulator holds it: the master is the simulator's
// end (non-blocking); the slave is held open so that the master never sees
// a hang-up between users, and is raw, so that nothing is changed or
// echoed before a user sets it.
struct PtyLine {
  int master = -1, slave = -1;
  std::string path;  // the slave's, for users to open
};

// Makes `line`, the slave at `speed` (B0: the pseudo-terminal's own).
// Returns "" or what failed, with the reason; on failure what was opened
// stays open (a simulator then ends).
std::string OpenPtyLine(PtyLine* line, speed_t speed);

// The output speed set on `fd` in bits per second; 2400 when it cannot be
// read or is not one of 4800 to 460800.
int LineBitsPerSecond(int fd);

// SIGINT and SIGTERM make StopRequested() true; SIGPIPE is ignored.
void InstallStopHandlers();
bool StopRequested();

// The monotonic clock in microseconds.
int64_t MonotonicUs();

}  // namespace sim
