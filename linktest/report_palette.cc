/*
 * Turns outcomes and arm indices into fixed colours and writes the CSS rules for them, so a mark
 * in the page gets its colour from a class name alone.
 */
#include "report_palette.h"

namespace linktest {

const char* OutcomeColour(Outcome outcome) {
  switch (outcome) {
    case Outcome::kMeasured: return "#009E73";
    case Outcome::kRunFailed: return "#D55E00";
    case Outcome::kCarrierLost: return "#CC79A7";
    case Outcome::kTurnaroundFailed: return "#F0E442";
    case Outcome::kBusy: return "#E69F00";
    case Outcome::kNoAnswer: return "#56B4E9";
    case Outcome::kNoCarrier: return "#0072B2";
    case Outcome::kNoDialtone: return "#000000";
    case Outcome::kError: return "#999999";
    case Outcome::kConnectTimeout: return "#5A5A5A";
  }
  // A value outside the enumerators gets the same grey as kError.
  return "#999999";
}

std::string PaletteStyle() {
  std::string css;
  for (int k = 0; k < kArmColourCount; ++k) {
    const std::string c = kArmColours[k];
    // Arm 0 becomes .a0 with #0072B2 as fill, stroke and color, so one class can colour dots and
    // lines alike.
    css += ".a" + std::to_string(k) + "{fill:" + c + ";stroke:" + c + ";color:" + c + "}";
  }
  for (Outcome o : kAllOutcomes) {
    css += ".o-" + std::string(OutcomeName(o)) + "{fill:" + OutcomeColour(o) + "}";
  }
  return css + "\n";
}

}  // namespace linktest
