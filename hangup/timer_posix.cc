/*
 * Sleeps until an absolute end time worked out from pause units, and gives the same clock as
 * 32-bit milliseconds.
 */
#include "timer_posix.h"

#include <errno.h>
#include <time.h>

namespace keldro {

void PosixTimer::Pause(int units) {
  timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  const long total_ms = long{units} * kPauseUnitMs;
  until.tv_sec += total_ms / 1000;
  until.tv_nsec += (total_ms % 1000) * 1000000L;
  // clock_nanosleep rejects a tv_nsec of a second or more: 0.9 s plus 200 ms must become 1 s and
  // 0.1 s.
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  // An absolute end time: a signal that interrupts the sleep shortens
  // nothing.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) ==
         EINTR) {
  }
}

uint32_t PosixTimer::Clock() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Wraps after about 49.7 days, so callers must compare differences.
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

}  // namespace keldro
