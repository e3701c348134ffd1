// How long Pause 20 (the guard time around "+++") and Pause 3 really last
// on this machine, against CLOCK_MONOTONIC.
#include <time.h>

#include <algorithm>
#include <cstdio>

#include "timer_posix.h"

namespace {

double NowSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
  keldro::PosixTimer timer;
  for (int units : {20, 3}) {
    double shortest = 1e9, longest = 0;
    constexpr int kRuns = 5;
    for (int i = 0; i < kRuns; ++i) {
      const double start = NowSeconds();
      timer.Pause(units);
      const double took = NowSeconds() - start;
      shortest = std::min(shortest, took);
      longest = std::max(longest, took);
    }
    std::printf("Pause %2d: %d runs, shortest %.4f s, longest %.4f s\n", units,
                kRuns, shortest, longest);
  }
  return 0;
}
