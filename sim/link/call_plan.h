// What link_sim decides for each call it carries: drawn at the dial from
// the seed and the call's number alone, so that a run is reproducible and
// one call's plan does not depend on what the calls before it did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// How the calls behave (link_sim's call options).
struct CallProfile {
  double busy = 0, no_answer = 0, no_carrier = 0;  // probabilities at the dial
  int handshake_lo_ms = 300, handshake_hi_ms = 300;  // answer -> CONNECT
  std::vector<int> rates;                          // connect rates (bps) to draw from
  double drop = 0;                                 // carrier lost during the call
  int drop_lo_s = 10, drop_hi_s = 60;              // ... this long after CONNECT
  double retrain = 0;                              // each further retrain
  int retrain_max = 2;
  int retrain_lo_s = 5, retrain_hi_s = 30;         // after CONNECT or the one before
};

enum class DialOutcome { kConnect, kBusy, kNoAnswer, kNoCarrier };
const char* DialOutcomeName(DialOutcome outcome);  // "connect", "busy", ...

struct Retrain {
  int64_t at_ms;  // after CONNECT
  int rate;       // the line rate from then on
};

struct CallPlan {
  int call = 0;                   // from 1, counted over the run
  DialOutcome outcome = DialOutcome::kConnect;
  int handshake_ms = 0;           // answer -> CONNECT; dial -> NO CARRIER
  int rate = 0;                   // at CONNECT (bps)
  std::vector<Retrain> retrains;  // in time order, each at a lower rate
  int64_t carrier_lost_ms = -1;   // after CONNECT; -1: the carrier holds
  int snr_tenths_db = 0;          // signal to noise ratio, 0.1 dB
  int blocks_resent = 0;
};

// The plan of call `call` (from 1) of a run with `seed`; `line_bps` is
// the rate when the profile names none.
CallPlan DrawCall(const CallProfile& profile, uint64_t seed, int call, int line_bps);

// The standard line rate below `bps` (33600, 31200, ... 2400, 1200, 300);
// 300 stays 300.
int LowerRate(int bps);

}  // namespace sim
