#include "options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace linktest {
namespace {

using ::testing::HasSubstr;

ParsedOptions Parse(std::vector<std::string> args) { return ParseOptions(args); }

TEST(OptionsTest, TakesTheRoleThePortAndTheSettings) {
  const ParsedOptions p = Parse({"send", "/dev/ttyUSB0", "--speed", "115200", "--flow=none",
                                 "-n", "100", "--seed", "4294967295", "--title", "Run 1",
                                 "--output", "run1", "--dial", "555-1234", "--timeout", "5"});
  ASSERT_EQ(p.error, "");
  const Options& o = p.options;
  EXPECT_EQ(o.mode, Options::Mode::kSend);
  EXPECT_EQ(o.port, "/dev/ttyUSB0");
  EXPECT_EQ(o.speed, 115200);
  EXPECT_FALSE(o.rts_cts);
  EXPECT_EQ(o.count, 100);
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_EQ(o.title, "Run 1");
  EXPECT_EQ(o.output, "run1");
  EXPECT_EQ(o.dial, "555-1234");
  EXPECT_EQ(o.timeout_s, 5);

  const Options d = Parse({"answer", "/dev/pts/3", "--answer-call"}).options;
  EXPECT_EQ(d.mode, Options::Mode::kAnswer);
  EXPECT_TRUE(d.answer_call);
  EXPECT_TRUE(d.rts_cts);
  EXPECT_EQ(d.speed, 19200);
  EXPECT_EQ(d.count, 32);
  EXPECT_EQ(Parse({"--version"}).options.mode, Options::Mode::kVersion);
  EXPECT_EQ(Parse({"send", "-h"}).options.mode, Options::Mode::kHelp);
}

TEST(OptionsTest, RefusesWhatCannotBeRun) {
  const struct { std::vector<std::string> args; const char* error; } cases[] = {
      {{}, "say send or answer"},
      {{"listen", "/dev/x"}, "not \"listen\""},
      {{"send"}, "which port?"},
      {{"send", "ttyUSB0"}, "a device path"},
      {{"send", "/dev/a", "/dev/b"}, "one port only"},
      {{"send", "/dev/a", "--speed", "14400"}, "--speed must be one of"},
      {{"send", "/dev/a", "-n", "0"}, "from 1 to 16380"},
      {{"send", "/dev/a", "-n", "16381"}, "from 1 to 16380"},
      {{"send", "/dev/a", "-n", "12x"}, "not \"12x\""},
      {{"send", "/dev/a", "--flow", "xon"}, "rtscts or none"},
      {{"send", "/dev/a", "--dial"}, "--dial needs a number"},
      {{"send", "/dev/a", "--dial", "1", "--answer-call"}, "exclude each other"},
      {{"send", "/dev/a", "--bogus"}, "unknown option --bogus"},
      {{"answer", "/dev/a", "-n", "5"}, "-n is for linktest send"},
      {{"answer", "/dev/a", "--output", "run1"}, "--output is for linktest send"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(Parse(c.args).error, HasSubstr(c.error)) << ::testing::PrintToString(c.args);
  }
}

TEST(OptionsTest, TableNamesGetTabAsTabviewAddsIt) {
  EXPECT_EQ(TableFileName(""), "vantor.tab");
  EXPECT_EQ(TableFileName("run1"), "run1.tab");
  EXPECT_EQ(TableFileName("RUN1.TAB"), "RUN1.TAB");
  EXPECT_EQ(TableFileName("dir/x.Tab"), "dir/x.Tab");
  EXPECT_EQ(TableFileName("a.txt"), "a.txt.tab");
}

TEST(OptionsTest, HelpStatesTheLargestRecordCount) {
  EXPECT_THAT(HelpText(), HasSubstr("1 to 16380"));
}

}  // namespace
}  // namespace linktest
