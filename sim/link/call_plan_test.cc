/*
 * Checks DrawCall and LowerRate over many calls drawn from fixed seeds, so that even the
 * statistical bounds give the same result on each run. Lively supplies a profile with frequent
 * drops and retrains, the tests change probabilities in their own copies of it, and Same compares
 * two plans figure by figure.
 */
#include "sim/link/call_plan.h"

#include <gtest/gtest.h>

#include <set>

namespace sim {
namespace {

// The three dial probabilities stay 0, so each call connects unless a test sets one of them.
CallProfile Lively() {
  CallProfile p;
  p.handshake_lo_ms = 2000;
  p.handshake_hi_ms = 9000;
  p.rates = {2400, 9600, 14400};
  p.drop = 0.5;
  p.drop_lo_s = 20;
  p.drop_hi_s = 40;
  p.retrain = 0.6;
  p.retrain_max = 3;
  p.retrain_lo_s = 5;
  p.retrain_hi_s = 15;
  return p;
}

// Leaves out the call number; the retrain counts are compared first because the loop indexes both
// lists by the size of one.
bool Same(const CallPlan& a, const CallPlan& b) {
  if (a.retrains.size() != b.retrains.size()) return false;
  for (size_t k = 0; k < a.retrains.size(); ++k) {
    if (a.retrains[k].at_ms != b.retrains[k].at_ms || a.retrains[k].rate != b.retrains[k].rate) {
      return false;
    }
  }
  return a.outcome == b.outcome && a.handshake_ms == b.handshake_ms && a.rate == b.rate &&
         a.carrier_lost_ms == b.carrier_lost_ms && a.snr_tenths_db == b.snr_tenths_db &&
         a.blocks_resent == b.blocks_resent;
}

// A call's plan is fixed by the seed and its number alone; another seed
// gives other calls.
TEST(CallPlanTest, TheSeedAndTheNumberFixTheCall) {
  CallProfile p = Lively();
  p.busy = 0.2;
  int differ = 0;
  for (int call = 1; call <= 50; ++call) {
    EXPECT_TRUE(Same(DrawCall(p, 7, call, 2400), DrawCall(p, 7, call, 2400))) << call;
    if (!Same(DrawCall(p, 7, call, 2400), DrawCall(p, 8, call, 2400))) ++differ;
  }
  // Leaves room for a few plans that agree by chance, such as failed dials with like figures.
  EXPECT_GT(differ, 40);
}

// Every figure stays within its option's bounds, over many calls.
TEST(CallPlanTest, FiguresStayWithinTheirRanges) {
  const CallProfile p = Lively();
  std::set<int> rates;
  bool lost = false, retrained = false;
  for (int call = 1; call <= 300; ++call) {
    const CallPlan c = DrawCall(p, 3, call, 2400);
    ASSERT_EQ(c.outcome, DialOutcome::kConnect);
    EXPECT_GE(c.handshake_ms, 2000);
    EXPECT_LE(c.handshake_ms, 9000);
    rates.insert(c.rate);
    EXPECT_LE(c.retrains.size(), 3u);
    int64_t at = 0;
    int rate = c.rate;
    for (const Retrain& r : c.retrains) {
      // Times count from CONNECT but the option bounds the gap, so each retrain is measured from
      // the one before, the first from 0.
      EXPECT_GE(r.at_ms - at, 5000);
      EXPECT_LE(r.at_ms - at, 15000);
      EXPECT_EQ(r.rate, LowerRate(rate));
      at = r.at_ms;
      rate = r.rate;
      retrained = true;
      if (c.carrier_lost_ms >= 0) {
        // Strictly less: DrawCall also removes a retrain that falls on the very millisecond of the
        // loss.
        EXPECT_LT(r.at_ms, c.carrier_lost_ms);
      }
    }
    if (c.carrier_lost_ms >= 0) {
      lost = true;
      EXPECT_GE(c.carrier_lost_ms, 20000);
      EXPECT_LE(c.carrier_lost_ms, 40000);
    }
  }
  EXPECT_EQ(rates, (std::set<int>{2400, 9600, 14400}));
  EXPECT_TRUE(lost);
  EXPECT_TRUE(retrained);
}

// The dial's outcome follows its probabilities; a failed dial carries no
// call figures; changing one probability leaves the other draws alone.
TEST(CallPlanTest, DialOutcomesFollowTheirProbabilities) {
  const struct {
    double busy, no_answer, no_carrier;
    DialOutcome all;
  } kCases[] = {
      {1, 0, 0, DialOutcome::kBusy},
      {0, 1, 0, DialOutcome::kNoAnswer},
      {0, 0, 1, DialOutcome::kNoCarrier},
      {0, 0, 0, DialOutcome::kConnect},
  };
  // The dial draw lies in [0, 1), so a probability of 1 takes each call and 0 takes none.
  for (const auto& c : kCases) {
    CallProfile p = Lively();
    p.busy = c.busy;
    p.no_answer = c.no_answer;
    p.no_carrier = c.no_carrier;
    for (int call = 1; call <= 40; ++call) {
      const CallPlan plan = DrawCall(p, 11, call, 2400);
      // The same seed and number with the dial probabilities at 0: handshake and rate must match
      // even when the dial fails, since DrawCall draws them before it settles the outcome.
      const CallPlan connected = DrawCall(Lively(), 11, call, 2400);
      EXPECT_EQ(plan.outcome, c.all);
      EXPECT_EQ(plan.handshake_ms, connected.handshake_ms);
      EXPECT_EQ(plan.rate, connected.rate);
      if (c.all != DialOutcome::kConnect) {
        EXPECT_TRUE(plan.retrains.empty());
        EXPECT_EQ(plan.carrier_lost_ms, -1);
      }
    }
  }
  CallProfile half = Lively();
  half.busy = 0.5;
  int busy = 0;
  for (int call = 1; call <= 400; ++call) busy += DrawCall(half, 5, call, 2400).outcome == DialOutcome::kBusy;
  // Half of 400 is 200, with a standard deviation of 10, so the bounds lie six deviations to
  // either side.
  EXPECT_GT(busy, 140);
  EXPECT_LT(busy, 260);
}

TEST(CallPlanTest, WithoutRatesTheLineRateIsTheCallsAndRetrainsStepDown) {
  const CallPlan c = DrawCall(CallProfile{}, 1, 1, 15447);
  EXPECT_EQ(c.rate, 15447);
  EXPECT_EQ(c.handshake_ms, 300);
  EXPECT_TRUE(c.retrains.empty());
  EXPECT_EQ(c.carrier_lost_ms, -1);
  // 15447 is not a standard rate; the first one below it is 14400. A standard rate gives the next
  // one down, and 300, with nothing below it, gives itself.
  EXPECT_EQ(LowerRate(15447), 14400);
  EXPECT_EQ(LowerRate(33600), 31200);
  EXPECT_EQ(LowerRate(2400), 1200);
  EXPECT_EQ(LowerRate(300), 300);
}

}  // namespace
}  // namespace sim
