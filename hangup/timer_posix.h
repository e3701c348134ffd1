// Pauses and the clock on Linux: CLOCK_MONOTONIC, so that a change of the
// wall clock changes no wait.
#pragma once

#include "services.h"

namespace keldro {

class PosixTimer : public Timer {
 public:
  void Pause(int units) override;
  uint32_t Clock() override;
};

}  // namespace keldro
