#include "sim/link/call_plan.h"

#include <algorithm>

namespace sim {
namespace {

// SplitMix64: a small generator whose sequence is fixed by its seed on
// every platform (the standard distributions are not).
class Draws {
 public:
  Draws(uint64_t seed, int call) : state_(seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(call)) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  // Uniform in [lo, hi] (lo when hi < lo).
  int64_t Between(int64_t lo, int64_t hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }

 private:
  uint64_t state_;
};

constexpr int kLadder[] = {33600, 31200, 28800, 26400, 24000, 21600, 19200, 16800,
                           14400, 12000, 9600,  7200,  4800,  2400,  1200,  300};

}  // namespace

const char* DialOutcomeName(DialOutcome outcome) {
  switch (outcome) {
    case DialOutcome::kBusy: return "busy";
    case DialOutcome::kNoAnswer: return "no_answer";
    case DialOutcome::kNoCarrier: return "no_carrier";
    case DialOutcome::kConnect: break;
  }
  return "connect";
}

int LowerRate(int bps) {
  for (int rate : kLadder) {
    if (rate < bps) return rate;
  }
  return 300;
}

CallPlan DrawCall(const CallProfile& p, uint64_t seed, int call, int line_bps) {
  Draws d(seed, call);
  CallPlan plan;
  plan.call = call;
  // Every draw is made whatever the outcome, so that the same seed and
  // number give the same figures when only a probability changes.
  const double dial = d.Unit();
  plan.handshake_ms = static_cast<int>(d.Between(p.handshake_lo_ms, p.handshake_hi_ms));
  plan.rate = p.rates.empty()
                  ? line_bps
                  : p.rates[static_cast<size_t>(d.Between(0, static_cast<int64_t>(p.rates.size()) - 1))];
  plan.snr_tenths_db = static_cast<int>(d.Between(250, 420));
  const double drop = d.Unit();
  const int64_t drop_at = d.Between(int64_t{p.drop_lo_s} * 1000, int64_t{p.drop_hi_s} * 1000);
  int64_t at = 0;
  int rate = plan.rate;
  bool retraining = true;
  for (int k = 0; k < p.retrain_max; ++k) {
    const double more = d.Unit();
    const int64_t after = d.Between(int64_t{p.retrain_lo_s} * 1000, int64_t{p.retrain_hi_s} * 1000);
    retraining = retraining && more < p.retrain;
    if (!retraining) continue;
    at += after;
    rate = LowerRate(rate);
    plan.retrains.push_back({at, rate});
  }
  plan.blocks_resent = static_cast<int>(d.Between(0, 2 + 4 * static_cast<int64_t>(plan.retrains.size())));
  if (drop < p.drop) {
    plan.carrier_lost_ms = drop_at;
    // Retrains after the carrier is gone never happen.
    std::erase_if(plan.retrains, [&](const Retrain& r) { return r.at_ms >= drop_at; });
  }
  if (dial < p.busy) {
    plan.outcome = DialOutcome::kBusy;
  } else if (dial < p.busy + p.no_answer) {
    plan.outcome = DialOutcome::kNoAnswer;
  } else if (dial < p.busy + p.no_answer + p.no_carrier) {
    plan.outcome = DialOutcome::kNoCarrier;
  }
  if (plan.outcome != DialOutcome::kConnect) {
    plan.retrains.clear();
    plan.carrier_lost_ms = -1;
    plan.blocks_resent = 0;
  }
  return plan;
}

}  // namespace sim
