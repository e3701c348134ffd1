/*
 * Checks the plan as a whole: each round holds each arm once, the seed alone decides the shuffle,
 * and the fixed order ignores it. The table names are checked on both sides of three digits.
 */
#include "campaign_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace linktest {
namespace {

TEST(CampaignPlanTest, EachArmOnceARoundInAnOrderTheSeedShuffles) {
  const std::vector<PlannedCall> plan = PlanCalls(3, 20, false, 7);
  ASSERT_EQ(plan.size(), 60u);
  std::set<std::vector<int>> orders;
  for (int round = 1; round <= 20; ++round) {
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
      // Rounds lie one after another, three calls each, so round 2 begins at index 3.
      const PlannedCall& c = plan[static_cast<size_t>((round - 1) * 3 + i)];
      EXPECT_EQ(c.round, round);
      EXPECT_EQ(c.call, round);
      order.push_back(c.arm);
    }
    EXPECT_THAT(order, ::testing::UnorderedElementsAre(0, 1, 2));
    orders.insert(order);
  }
  // Three arms have six possible orders, and 20 rounds must show at least three of them.
  EXPECT_GT(orders.size(), 2u);  // the order changes from round to round
  // The same seed, the same plan; another seed, another.
  const auto arms = [](const std::vector<PlannedCall>& p) {
    std::vector<int> a;
    for (const PlannedCall& c : p) a.push_back(c.arm);
    return a;
  };
  EXPECT_EQ(arms(PlanCalls(3, 20, false, 7)), arms(plan));
  EXPECT_NE(arms(PlanCalls(3, 20, false, 8)), arms(plan));
  EXPECT_THAT(arms(PlanCalls(3, 2, true, 7)), ::testing::ElementsAre(0, 1, 2, 0, 1, 2));
}

TEST(CampaignPlanTest, TableNamesHaveAtLeastThreeDigits) {
  EXPECT_EQ(CallTableName("good", 7), "good-007.tab");
  EXPECT_EQ(CallTableName("good", 1000), "good-1000.tab");
}

}  // namespace
}  // namespace linktest
