#include "text/ascii_case.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(AsciiCaseTest, OnlyAsciiLettersMatchEitherWay) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"vantor.tab", "VANTOR.TAB", true},
      {"Run1.Tab", "rUN1.tAB", true},
      {"", "", true},
      {"run1.tab", "run1.tabx", false},  // a longer name is another name
      {"run[1]", "run{1}", false},       // '[' and '{' are 32 apart, not letters
      {"r@n", "r`n", false},             // nor are '@' and '`'
      {"\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", false},  // é and É: other bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace base
