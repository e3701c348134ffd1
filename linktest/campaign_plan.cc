/*
 * Lays out a campaign's calls round by round, with a seeded shuffle that can be repeated exactly,
 * and names each call's table file.
 */
#include "campaign_plan.h"

#include <cstdio>
#include <numeric>

#include "record_data.h"

namespace linktest {

std::vector<PlannedCall> PlanCalls(int arms, int calls, bool fixed_order, uint32_t seed) {
  std::vector<PlannedCall> plan;
  // The constant keeps the state from being zero when the seed is 0.
  uint64_t state = (uint64_t{seed} << 32) ^ 0x63616d7061696e00ull;  // "campain"
  std::vector<int> order(static_cast<size_t>(arms));
  for (int round = 1; round <= calls; ++round) {
    // Each round restarts from 0, 1, 2 and so on while the random state runs on, so rounds differ.
    std::iota(order.begin(), order.end(), 0);
    if (!fixed_order) {  // Fisher-Yates
      for (int i = arms - 1; i > 0; --i) {
        const int j = static_cast<int>(SplitMix64(&state) % static_cast<uint64_t>(i + 1));
        std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
      }
    }
    for (int arm : order) plan.push_back({arm, round, round});
  }
  return plan;
}

std::string CallTableName(const std::string& arm, int call) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", call);
  return arm + "-" + number + ".tab";
}

}  // namespace linktest
