// The chart phase: statistics, summary and the two chart screens.
#pragma once

#include "display_factory.h"
#include "measurements.h"
#include "status.h"
#include "text_out.h"

namespace tabview {

enum class ChartPhaseEnd {
  kReturned,    // both screens were shown; the main flow goes on
  kEndProgram,  // the program ends now (text only, no graphics, chart error)
};

struct ChartPhase {
  TextOut& text;                  // the text screen
  const DisplayFactory& display;  // called only when charts are wanted
};

// Runs the phase on `m` (whose series the charts may overwrite).  A failed
// Status (a display that cannot be made or used) also ends the program.
Status ShowChartScreens(const ChartPhase& phase, Measurements& m, bool text_only,
                        ChartPhaseEnd* end);

}  // namespace tabview
