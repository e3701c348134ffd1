// A modem's statistics reply after a call (ATI6, ATI11, AT#UD, AT&V1 and
// the like): its shape recognised and its figures read, or kept whole and
// never guessed at.  Pure functions.
#pragma once

#include <string>
#include <string_view>

#include "campaign_log.h"

namespace linktest {

// The shape of `reply` and what it says:
//   "conexant"  a Unimodem diagnostics line, DIAG <2A4D3263 k=v ...>
//               (hexadecimal keys and values)
//   "multitech" dotted labels, "TERMINATION REASON.......... LOCAL REQUEST"
//   "keyvalue"  every line "KEY: value"
//   "usr"       the labelled columns of ATI6 / ATI11 ("Retrains Granted  1",
//               "Final Transmit Carrier Rate  31200")
//   "unknown"   anything else: nothing parsed
// `reply` is the reply whole, lines joined by "\n", without the final OK.
StatsReply ParseStatsReply(std::string_view command, std::string_view reply);

}  // namespace linktest
