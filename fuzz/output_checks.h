// Invariants of what the viewer shows, shared by several fuzz targets.
// Each aborts the run (fuzz::Require) when it does not hold.
#pragma once

#include <string_view>

namespace fuzz {

// Terminal text: valid UTF-8 with no control character (C0, DEL or C1)
// other than the line feed.
void RequireTerminalSafe(std::string_view utf8, std::string_view what);

// The summary as a terminal gets it (UTF-8, '\n' after each line): safe
// text of five lines, three header lines of 80 characters, and figure lines
// that hold nothing but their words, digits and the number forms (no NaN
// or infinity text, no stray letter).
void RequireSoundSummary(std::string_view utf8);

}  // namespace fuzz
