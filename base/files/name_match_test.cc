/*
 * Checks LexicallyNormal against a table of paths and expected results, with no file system
 * involved.
 */
#include "files/name_match.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(LexicallyNormalTest, NamesAloneLinksAside) {
  const struct {
    const char* path;
    const char* normal;
  } cases[] = {
      {"/usr/bin/../lib/x86_64-linux-gnu/tabview/m.so", "/usr/lib/x86_64-linux-gnu/tabview/m.so"},
      {"/opt/tv/bin/./../lib//m.so", "/opt/tv/lib/m.so"},
      {"/bin/../../../m.so", "/m.so"},  // above the root is the root
      {"/", "/"},
      {"//", "/"},
      {"a/b/../../..", ".."},
      {"../x/./y", "../x/y"},
      {"a/..", "."},
      {"", ""},
  };
  // The path goes into the failure message because several rows share a result, such as "/" and
  // "//".
  for (const auto& c : cases) EXPECT_EQ(LexicallyNormal(c.path), c.normal) << c.path;
}

}  // namespace
}  // namespace base
