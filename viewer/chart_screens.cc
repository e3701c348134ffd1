/*
 * Picks one of three ways through the chart phase: summary text only, a message when the display
 * has no graphics mode, or a return to the main flow.
 */
#include "chart_screens.h"

#include "graphics_mode.h"
#include "summary.h"

namespace tabview {

// `*end` is set to kEndProgram first, so every early return, errors included, ends the program.
Status ShowChartScreens(const ChartPhase& phase, Measurements& m, bool text_only,
                        ChartPhaseEnd* end) {
  *end = ChartPhaseEnd::kEndProgram;
  if (text_only) {
    PrintSummary(phase.text, m, ComputeSummaryFigures(m));
    return Status::Ok();
  }
  std::unique_ptr<Display> display;
  Status s = phase.display(&display);
  if (!s.ok()) return s;
  if (FindGraphicsMode(*display) == 0) {
    phase.text.WriteLine("Graphics screenmode required to display charts.");
    return Status::Ok();
  }
  // The chart screens themselves are not drawn by this build.
  *end = ChartPhaseEnd::kReturned;
  return Status::Ok();
}

}  // namespace tabview
