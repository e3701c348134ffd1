// The chart phase: statistics, summary and the two chart screens.
#pragma once

#include <cstdint>
#include <vector>

#include "core/chart_settings.h"
#include "core/display.h"
#include "core/measurements.h"
#include "core/status.h"
#include "core/text_out.h"

namespace tabview {

enum class ChartPhaseEnd {
  kReturned,    // both screens were shown; the main flow goes on
  kEndProgram,  // the program ends now (text only, no graphics, chart error)
};

// One chart (1..6) as it was drawn: the settings with the layout written
// back, the values and the count it was drawn from.
struct DrawnChart {
  int chart = 0;
  ChartSettings settings;
  std::vector<float> values;
  int16_t count = 0;
};

struct ChartPhase {
  TextOut& text;                  // the text screen
  const DisplayFactory& display;  // called only when charts are wanted
};

// Runs the phase on `m` (whose series the charts may overwrite).  A failed
// Status (a display that cannot be made or used) also ends the program.
// `drawn`, when given, gets every chart drawn, in order (one that failed
// last).
Status ShowChartScreens(const ChartPhase& phase, Measurements& m, bool text_only,
                        ChartPhaseEnd* end, std::vector<DrawnChart>* drawn = nullptr);

}  // namespace tabview
