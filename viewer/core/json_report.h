// The figures of one table as one JSON document, for scripts ("/J"): the
// header lines, the counts, the summary's figures and both series of record
// times.  The document's fields are described in docs/json.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/measurements.h"
#include "core/summary.h"
#include "stamps/record_times.h"

namespace tabview {

// `text` (code page 437) as a JSON string: its UTF-8 glyphs in quotes, with
// '"' and '\' escaped (the glyphs hold no control character).
std::string JsonString(std::string_view cp437);

// `value` as a JSON number: the shortest decimal text that reads back as the
// same float; null for an infinity or NaN, which JSON cannot hold.
std::string JsonNumber(float value);

// `value` as a JSON number: the shortest decimal text that reads back as the
// same double; null for an infinity or NaN.
std::string JsonNumber(double value);

// The document for `m` (loaded, its series as stored) with the figures `f`
// computed from it and `full`, the same table's figures at the resolution
// of its stamps; `unknown_items` are the texts of the unknown records as
// the summary prints them (code page 437).  Ends in '\n'.
std::string JsonReport(const Measurements& m, const SummaryFigures& f,
                       const stamps::RecordTimes& full,
                       const std::vector<std::string>& unknown_items);

}  // namespace tabview
