/*
 * Runs command tails through ParseCommandTail and then BuiltTableName in one table of cases, and
 * checks JoinArguments separately. Each row holds the tail, the expected upper-cased name, the
 * text-only flag, the built name and, where needed, the JSON flag.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

namespace tabview {
namespace {

TEST(CommandLineTest, TailToTableAndSwitch) {
  // A removed switch leaves two blanks, and only the ends are trimmed: "runs/j/x" becomes
  // "RUNS/J/X", loses "/J" before the second "/", and ends as "RUNS  /X".
  const struct {
    const char* tail;
    const char* name;
    bool text_only;
    const char* built;
    // Last and defaulted, so that rows without "/J" can leave it out.
    bool json = false;
  } cases[] = {
      {"", "", false, "vantor.tab"},
      {"/T", "", true, "vantor.tab"},
      {"/t", "", true, "vantor.tab"},
      {"   /t   ", "", true, "vantor.tab"},
      {"run1", "RUN1", false, "RUN1.tab"},
      {"run1.tab", "RUN1.TAB", false, "RUN1.TAB"},
      {"run1.dat", "RUN1.DAT", false, "RUN1.DAT.tab"},
      {"run1 /t", "RUN1", true, "RUN1.tab"},
      {"/T run1", "RUN1", true, "RUN1.tab"},
      {"run1/T", "RUN1", true, "RUN1.tab"},
      {"/T/T", "/T", true, "/T.tab"},
      {"my run  2", "MY RUN  2", false, "MY RUN  2.tab"},
      // Linux paths: "/T" is the switch only before a blank, "/" or the end
      {"/tmp/run1", "/TMP/RUN1", false, "/TMP/RUN1.tab"},
      {"data/Tests/run1 /T", "DATA/TESTS/RUN1", true, "DATA/TESTS/RUN1.tab"},
      {"/tmp/run1 /t", "/TMP/RUN1", true, "/TMP/RUN1.tab"},
      {"/T /t", "/T", true, "/T.tab"},  // only the first switch is removed
      {"examples/example /T", "EXAMPLES/EXAMPLE", true, "EXAMPLES/EXAMPLE.tab"},
      {"r\xe9sum\xe9", "R\xe9SUM\xe9", false, "R\xe9SUM\xe9.tab"},  // only a-z change
      // "/J" is read the same way, beside "/T"
      {"/J", "", false, "vantor.tab", true},
      {"run1 /j", "RUN1", false, "RUN1.tab", true},
      {"run1/J", "RUN1", false, "RUN1.tab", true},
      {"/j/t run1", "RUN1", true, "RUN1.tab", true},
      {"/T/J", "", true, "vantor.tab", true},
      {"/J/J", "/J", false, "/J.tab", true},
      {"/jobs/run1", "/JOBS/RUN1", false, "/JOBS/RUN1.tab"},
      {"runs/j/x", "RUNS  /X", false, "RUNS  /X.tab", true},  // as with /T
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandTail(c.tail);
    // The brackets make leading and trailing blanks of the tail visible in a failure.
    EXPECT_EQ(line.table_name, c.name) << "tail [" << c.tail << "]";
    EXPECT_EQ(line.text_only, c.text_only) << "tail [" << c.tail << "]";
    EXPECT_EQ(line.json, c.json) << "tail [" << c.tail << "]";
    EXPECT_EQ(BuiltTableName(line), c.built) << "tail [" << c.tail << "]";
  }
}

TEST(CommandLineTest, ArgumentsJoinedBySingleBlanks) {
  // Writable arrays, because argv holds char* and a string literal does not convert to that.
  char a0[] = "tabview", a1[] = "run 1", a2[] = "/t", a3[] = "";
  char* argv[] = {a0, a1, a2, a3};
  // With argc 1 there is only the program name, which is skipped.
  EXPECT_EQ(JoinArguments(1, argv), "");
  EXPECT_EQ(JoinArguments(3, argv), "run 1 /t");
  // The empty last argument still brings its separating blank.
  EXPECT_EQ(JoinArguments(4, argv), "run 1 /t ");
}

}  // namespace
}  // namespace tabview
