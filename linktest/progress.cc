/*
 * Turns a Progress record into one line of text and decides when that line is due again.
 * ProgressLine puts the line together from the other formatters, which keep no state.
 * ProgressPacer alone remembers something between calls: when it last said yes, and for which
 * phase.
 */
#include "progress.h"

#include <cstdio>

namespace linktest {

std::string GroupedNumber(int64_t value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come, this one included, are a multiple of three:
    // in 14400 that is at i = 2.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return negative ? "-" + text : text;
}

std::string Duration(int64_t ms) {
  if (ms < 0) return "--";
  // Adding 500 rounds to the nearest second, so 6500 ms shows as 0:07, and so does 7400 ms.
  const int64_t seconds = (ms + 500) / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::kHello: return "hello";
    case Phase::kCompressible: return "compressible";
    case Phase::kIncompressible: return "incompressible";
    case Phase::kTurnaround: return "turnaround";
    case Phase::kBye: return "goodbye";
    case Phase::kDone: return "done";
  }
  return "";
}

std::string ProgressLine(const Progress& p) {
  std::string line = PhaseName(p.phase);
  if (p.phase == Phase::kTurnaround) {
    line += "  probe " + std::to_string(p.done) + " of " + std::to_string(p.total);
  } else if (p.phase == Phase::kCompressible || p.phase == Phase::kIncompressible) {
    line += "  record " + std::to_string(p.done) + " of " + std::to_string(p.total);
    line += "  " + (p.rate > 0 ? GroupedNumber(static_cast<int64_t>(p.rate + 0.5)) : "--") +
            " bytes/s";
  }
  line += "  elapsed " + Duration(p.elapsed_ms);
  if (p.phase == Phase::kCompressible || p.phase == Phase::kIncompressible) {
    line += "  left " + Duration(p.left_ms);
  }
  return line;
}

bool ProgressPacer::Due(int64_t now, Phase phase) {
  // Only a yes moves last_, so the interval runs from the last draw, not the last question. The
  // starting -1 makes the first call due in any phase.
  if (phase != phase_ || last_ < 0 || now - last_ >= interval_ms_) {
    phase_ = phase;
    last_ = now;
    return true;
  }
  return false;
}

}  // namespace linktest
