// The five summary lines that head every chart screen.
#pragma once

#include "core/measurements.h"
#include "core/series_statistics.h"
#include "core/text_out.h"

namespace tabview {

struct SummaryFigures {
  SeriesFigures compressed;
  SeriesFigures uncompressed;
};

// Statistics of both series, each over the compressed count.
SummaryFigures ComputeSummaryFigures(const Measurements& m);

// Prints the summary at the current position of `out`.
void PrintSummary(TextOut& out, const Measurements& m, const SummaryFigures& f);

}  // namespace tabview
