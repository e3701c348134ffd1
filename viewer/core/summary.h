// The five summary lines that head every chart screen.
#pragma once

#include <optional>

#include "core/measurements.h"
#include "core/series_statistics.h"
#include "core/text_out.h"

namespace tabview {

struct SummaryFigures {
  SeriesFigures compressed;
  SeriesFigures uncompressed;
};

// The line turnaround time in milliseconds and the characters a 14,400
// baud line sends meanwhile, as the summary shows them.
struct TurnaroundFigures {
  float msec = 0.0f;
  float chars = 0.0f;
};

// Statistics of both series, each over the compressed count.
SummaryFigures ComputeSummaryFigures(const Measurements& m);

// The turnaround figures of `m`; nullopt when the jitter measurement
// failed (no span measured).
std::optional<TurnaroundFigures> ComputeTurnaround(const Measurements& m);

// Prints the summary at the current position of `out`.
void PrintSummary(TextOut& out, const Measurements& m, const SummaryFigures& f);

}  // namespace tabview
