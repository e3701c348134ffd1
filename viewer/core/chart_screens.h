// The chart phase: statistics, summary and the two chart screens.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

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

// Sees each chart (1..6) right after it was drawn: the settings with the
// layout written back, the values and the count it was drawn from.
using ChartObserver = std::function<void(int chart, const ChartSettings& settings,
                                         std::span<const float> values, int16_t count)>;

struct ChartPhase {
  TextOut& text;                  // the text screen
  const DisplayFactory& display;  // called only when charts are wanted
  ChartObserver observe = {};     // for tests; may be empty
};

// Runs the phase on `m` (whose series the charts may overwrite).  A failed
// Status (a display that cannot be made or used) also ends the program.
Status ShowChartScreens(const ChartPhase& phase, Measurements& m, bool text_only,
                        ChartPhaseEnd* end);

}  // namespace tabview
