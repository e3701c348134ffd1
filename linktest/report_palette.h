// The report's colours: the Okabe-Ito palette, which readers with the
// common colour-blindnesses tell apart, as classes of the page's style.
#pragma once

#include <string>

#include "campaign_log.h"

namespace linktest {

// Arm colours in the order arms get them; arm k has class "a<k mod 8>".
inline constexpr const char* kArmColours[] = {"#0072B2", "#E69F00", "#009E73", "#D55E00",
                                              "#56B4E9", "#CC79A7", "#F0E442", "#000000"};
inline constexpr int kArmColourCount = 8;

// The fill of each outcome's segment (class "o-NAME"): measured green,
// failures after CONNECT warm, failures before it cool and grey.
const char* OutcomeColour(Outcome outcome);

// The page's style rules for the arm and outcome classes.
std::string PaletteStyle();

}  // namespace linktest
