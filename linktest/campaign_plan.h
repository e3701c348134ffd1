// The order of a campaign's calls: round after round, each arm once a
// round, the arms' order within a round shuffled by the seed (or fixed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace linktest {

struct PlannedCall {
  int arm = 0;    // index into the campaign's arms
  int call = 0;   // the arm's call number, from 1 (= the round)
  int round = 0;  // from 1
};

// `calls` rounds over `arms` arms.  The same seed gives the same plan, so
// that a resumed campaign goes on in the order it began.
std::vector<PlannedCall> PlanCalls(int arms, int calls, bool fixed_order, uint32_t seed);

// "good-007.tab": the call's number with at least three digits.
std::string CallTableName(const std::string& arm, int call);

}  // namespace linktest
