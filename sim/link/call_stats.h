// A modem's own view of its last call, as link_sim keeps it for each side,
// and the replies to the statistics commands that report it: ATI6, ATI11,
// AT#UD and AT&V1, each in a shape of its own (docs/simulators.md and
// man/link_sim.1 give every line).  The counters are cleared by ATZ, AT&F,
// ATD and ATA.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.h"

namespace sim {

// Why the call ended, as this side saw it.
enum class Termination {
  kNone,            // no call since the counters were cleared
  kInProgress,      // still connected (asked after an escape)
  kLocalRequest,    // this side hung up (ATH)
  kDtrDropped,      // this side dropped DTR
  kRemoteRequest,   // the far side hung up
  kCarrierLost,     // the line went
};
// "none", "in_progress", "local_request", "dtr_dropped", "remote_request",
// "carrier_lost".
const char* TerminationName(Termination termination);

struct CallStats {
  bool connected = false;          // a call reached CONNECT since the clearing
  int initial_rate = 0, final_rate = 0;  // bps, the same each way
  int retrains_requested = 0, retrains_granted = 0;
  int snr_tenths_db = 0;
  int round_trip_ms = 0;
  int blocks_resent = 0;
  int64_t chars_sent = 0, chars_received = 0;    // at the DTE
  int64_t octets_sent = 0, octets_received = 0;  // on the line, compressed
  int64_t blocks_sent = 0, blocks_received = 0;
  int64_t online_s = 0;                          // connected time
  Termination termination = Termination::kNone;
};

// The reply to the statistics command `command` (as the modem model passes
// it: "I6", "I11", "#UD", "&V1"): its lines, each ended by CR LF, without
// the final OK; nothing for another command.
std::optional<std::string> StatsReply(const std::string& command, const CallStats& stats);

// The stats as one JSON object (link_sim's log).
json::Value StatsJson(const CallStats& stats);

}  // namespace sim
