// The progress line and the figures' number format.
#pragma once

#include <cstdint>
#include <string>

#include "sender.h"

namespace linktest {

// `value` with a comma between each group of three digits ("14,400").
std::string GroupedNumber(int64_t value);

// Minutes and seconds, "m:ss" ("0:07", "12:30").
std::string Duration(int64_t ms);

// One line, no line end: "incompressible  record 12 of 32  14,400 bytes/s
// elapsed 0:02  left 0:04".  Unknown figures show as "--".
std::string ProgressLine(const Progress& progress);

// The name of a phase as the progress line shows it.
const char* PhaseName(Phase phase);

// Decides when the progress line is drawn again: at most once each
// `interval_ms`, and whenever the phase changes.
class ProgressPacer {
 public:
  explicit ProgressPacer(int64_t interval_ms = 100) : interval_ms_(interval_ms) {}
  // True when the line should be drawn at `now` for `phase`.
  bool Due(int64_t now, Phase phase);

 private:
  int64_t interval_ms_;
  int64_t last_ = -1;
  Phase phase_ = Phase::kDone;
};

}  // namespace linktest
