/*
 * Checks typed answers against the file name that DestinationName makes of each.
 */
#include "core/destination_name.h"

#include <gtest/gtest.h>

namespace tabview {
namespace {

TEST(DestinationNameTest, AddsTheExtensionOnlyWithoutADot) {
  // A dot at the very end, as in "run2.", is enough to keep the answer unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"run2", "run2.tab"},      {"run2.dat", "run2.dat"},
      {"run2.tab", "run2.tab"},  {"Run2", "Run2.tab"},
      {"RUN2.TAB", "RUN2.TAB"},  {"run2.", "run2."},
      {"vantor", "vantor.tab"},  {"sub/run2", "sub/run2.tab"},
      {"../run2", "../run2"},    // the dot of the path counts as well
  };
  for (const auto& [answer, name] : cases) EXPECT_EQ(DestinationName(answer), name) << answer;
}

}  // namespace
}  // namespace tabview
