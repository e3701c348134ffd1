/*
 * Turns lists of command-line words into options through ParseOptions and checks either the fields
 * that result or a piece of the one-line error. Commands expected to work are mostly checked for
 * an empty error before their fields are read, while refused ones sit in a single table matched by
 * substring. The file-name helper and the help text are called directly. The tests share no state,
 * so they can run in any order.
 */
#include "options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace linktest {
namespace {

using ::testing::HasSubstr;

ParsedOptions Parse(std::vector<std::string> args) { return ParseOptions(args); }

TEST(OptionsTest, TakesTheRoleThePortAndTheSettings) {
  // The words mix a value joined by "=" (--flow=none) with values given as the next word, so both
  // forms are met in one command.
  const ParsedOptions p = Parse({"send", "/dev/ttyUSB0", "--speed", "115200", "--flow=none",
                                 "-n", "100", "--seed", "4294967295", "--title", "Run 1",
                                 "--output", "run1", "--dial", "555-1234", "--timeout", "5"});
  // An ASSERT ends the test here, since the field checks below would only add noise once the line
  // has been refused.
  ASSERT_EQ(p.error, "");
  const Options& o = p.options;
  EXPECT_EQ(o.mode, Options::Mode::kSend);
  EXPECT_EQ(o.port, "/dev/ttyUSB0");
  EXPECT_EQ(o.speed, 115200);
  EXPECT_FALSE(o.rts_cts);
  EXPECT_EQ(o.count, 100);
  // 4294967295 is 2^32 - 1, the largest uint32_t, so reading the seed through a signed 32-bit type
  // would break this.
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_EQ(o.title, "Run 1");
  EXPECT_EQ(o.output, "run1");
  EXPECT_EQ(o.dial, "555-1234");
  EXPECT_EQ(o.timeout_s, 5);

  // This command gives no speed, flow or count, so the checks after it pin the defaults: 19200,
  // RTS/CTS on and 32 records.
  const Options d = Parse({"answer", "/dev/pts/3", "--answer-call"}).options;
  EXPECT_EQ(d.mode, Options::Mode::kAnswer);
  EXPECT_TRUE(d.answer_call);
  EXPECT_TRUE(d.rts_cts);
  EXPECT_EQ(d.speed, 19200);
  EXPECT_EQ(d.count, 32);
  // --version needs neither role nor port. Help likewise wins over a missing port: "send -h" asks
  // for help, while "send" alone is refused in the next test.
  EXPECT_EQ(Parse({"--version"}).options.mode, Options::Mode::kVersion);
  EXPECT_EQ(Parse({"send", "-h"}).options.mode, Options::Mode::kHelp);
}

TEST(OptionsTest, RefusesWhatCannotBeRun) {
  // Each row pairs one unusable command with a fragment its error must contain, so the wording
  // around the fragment may change freely. The -n rows use 0 and 16381, the nearest values outside
  // 1 to 16380, and "12x", which must be refused whole and not read as 12.
  const struct { std::vector<std::string> args; const char* error; } cases[] = {
      {{}, "say send, answer, campaign or report"},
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
      // The option and the role it belongs to, never a hint about counts.
      {{"answer", "/dev/a", "-o", "x"}, "-o is for linktest send, not for linktest answer"},
      {{"send", "/dev/a", "--arm", "a=1"}, "--arm is for linktest campaign or report, not for linktest send"},
      {{"send", "/dev/a", "--answer-call=yes"}, "--answer-call takes no value"},
      {{"send", "/dev/a", "-n"}, "-n needs a value"},
      {{"send", "/dev/a", "--output"}, "--output needs a name"},
      {{"send", "/dev/a", "--output="}, "--output needs a name"},
      {{"send", "/dev/a", "-x"}, "unknown option -x"},
      {{"send", "/dev/a", "--bogus=1"}, "unknown option --bogus"},
      {{"send", "/dev/a", "--", "-n"}, "one port only: \"-n\" is too many"},
      {{"campaign", "/dev/a"}, "at least one --arm"},
      {{"campaign", "--arm", "a=1"}, "which port?"},
      {{"campaign", "/dev/a", "--arm", "a=1", "--arm", "a=2"}, "two arms are named \"a\""},
      {{"campaign", "/dev/a", "--arm", "a b=1"}, "an arm's name is"},
      {{"campaign", "/dev/a", "--arm", "a=,ATS7=60"}, "arm \"a\" has no number"},
      {{"campaign", "/dev/a", "--arm", "a"}, "NAME=NUMBER[,INIT]"},
      {{"campaign", "/dev/a", "--arm", "a=1", "--order", "random"}, "shuffled or fixed"},
      {{"campaign", "/dev/a", "--arm", "a=1", "--json"}, "--json is for campaign --summary"},
      {{"campaign", "--resume", "d", "--calls", "3"}, "--calls cannot be given with it"},
      {{"campaign", "--summary", "d", "/dev/a"}, "--summary takes a folder"},
      {{"answer", "/dev/a", "--calls", "3"}, "add --answer-call"},
      {{"answer", "/dev/a", "--answer-call", "--calls", "3", "--forever"}, "exclude each other"},
      {{"report"}, "which campaign folder or tables?"},
      {{"report", "d", "--arm", "x"}, "NAME=TABLE,TABLE"},
  };
  for (const auto& c : cases) {
    // EXPECT lets the remaining rows run after a failure, and the printed words tell which row
    // failed, as they all share this line.
    EXPECT_THAT(Parse(c.args).error, HasSubstr(c.error)) << ::testing::PrintToString(c.args);
  }
}

TEST(OptionsTest, ValuesJoinedOrApartAndTheEndOfTheOptions) {
  // Four spellings of one command must give the same result. The last puts -n before the role, so
  // whether an option suits its role cannot be settled at the moment the option is met.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"send", "/dev/a", "-n5", "-obb"},
           {"send", "/dev/a", "-n", "5", "-o", "bb"},
           {"send", "/dev/a", "--records=5", "--output=bb"},
           {"-n", "5", "send", "--output", "bb", "/dev/a"}}) {
    const ParsedOptions p = Parse(args);
    ASSERT_EQ(p.error, "") << ::testing::PrintToString(args);
    EXPECT_EQ(p.options.count, 5);
    EXPECT_EQ(p.options.output, "bb");
    EXPECT_EQ(p.options.port, "/dev/a");
  }
  // After "--" a word that looks like an option is a word.
  const ParsedOptions p = Parse({"send", "--title", "-n", "--", "/dev/-n"});
  ASSERT_EQ(p.error, "");
  // An option that needs a value takes the next word even when it starts with a dash, so "-n" is
  // the title here and not a record count.
  EXPECT_EQ(p.options.title, "-n");
  EXPECT_EQ(p.options.port, "/dev/-n");
}

TEST(OptionsTest, ACampaignWithItsArmsAndItsDefaults) {
  const ParsedOptions p = Parse({"campaign", "/dev/ttyUSB0", "--arm", "g711=5551234,ATS7=60",
                                 "--arm=far=9,,5559876", "--stats", "ATI6", "--stats", "ATI11",
                                 "--calls", "3", "--order", "fixed", "--dir", "c1"});
  ASSERT_EQ(p.error, "");
  const Options& o = p.options;
  EXPECT_EQ(o.mode, Options::Mode::kCampaign);
  ASSERT_EQ(o.arms.size(), 2u);
  // In "g711=5551234,ATS7=60" the name ends at the first "=", and the comma before "AT" starts the
  // init. The later "=" belongs to the init string.
  EXPECT_EQ(o.arms[0].name, "g711");
  EXPECT_EQ(o.arms[0].number, "5551234");
  EXPECT_EQ(o.arms[0].init, "ATS7=60");
  // The second arm came as "--arm=far=9,,5559876": the first "=" ends the option's name, the next
  // one the arm's. No "AT" follows a comma, so the whole rest is the number and the init stays
  // empty.
  EXPECT_EQ(o.arms[1].number, "9,,5559876");  // the modem's pauses are the number's
  EXPECT_EQ(o.arms[1].init, "");
  // A repeated --stats adds a command instead of replacing the last one, and the order given is
  // kept.
  EXPECT_THAT(o.stats, ::testing::ElementsAre("ATI6", "ATI11"));
  EXPECT_EQ(o.calls, 3);
  EXPECT_TRUE(o.fixed_order);
  EXPECT_EQ(o.dir, "c1");
  // Options itself starts count at 32, so the parser has to put 8 there for a campaign without -n.
  EXPECT_EQ(o.count, 8);
  EXPECT_EQ(o.pause_s, 5);
  EXPECT_EQ(o.connect_timeout_s, 60);

  // Resuming needs no port and no --arm, unlike a new campaign, which is refused without them.
  const Options r = Parse({"campaign", "--resume", "c1"}).options;
  EXPECT_EQ(r.resume, "c1");
  // --json is accepted beside --summary, whereas the table of refusals has it turned down for a
  // campaign that makes calls.
  const ParsedOptions s = Parse({"campaign", "--summary", "c1", "--json"});
  ASSERT_EQ(s.error, "");
  EXPECT_TRUE(s.options.json);

  const ParsedOptions station =
      Parse({"answer", "/dev/a", "--answer-call", "--forever", "--log", "calls.jsonl"});
  ASSERT_EQ(station.error, "");
  EXPECT_TRUE(station.options.forever);
  EXPECT_EQ(station.options.log, "calls.jsonl");

  // For a report the plain words are paths, so two of them are fine where send allows one port.
  // Its --arm text is stored as given in report_arms and is not split into name and number.
  const ParsedOptions report =
      Parse({"report", "a.tab", "b.tab", "--arm", "x=a.tab,b.tab", "--html", "r.html"});
  ASSERT_EQ(report.error, "");
  EXPECT_EQ(report.options.mode, Options::Mode::kReport);
  EXPECT_THAT(report.options.paths, ::testing::ElementsAre("a.tab", "b.tab"));
  EXPECT_THAT(report.options.report_arms, ::testing::ElementsAre("x=a.tab,b.tab"));
  EXPECT_EQ(report.options.html, "r.html");
}

// Only a ".tab" ending counts, in any case and with its spelling left alone. Another extension
// stays part of the name, so "a.txt" becomes "a.txt.tab", and an empty name gets the default.
TEST(OptionsTest, TableNamesGetTabAsTabviewAddsIt) {
  EXPECT_EQ(TableFileName(""), "vantor.tab");
  EXPECT_EQ(TableFileName("run1"), "run1.tab");
  EXPECT_EQ(TableFileName("RUN1.TAB"), "RUN1.TAB");
  EXPECT_EQ(TableFileName("dir/x.Tab"), "dir/x.Tab");
  EXPECT_EQ(TableFileName("a.txt"), "a.txt.tab");
}

// The limit in the help must agree with the one the parser enforces, so a change to 16380 has to
// reach both.
TEST(OptionsTest, HelpStatesTheLargestRecordCountAndEachOption) {
  const std::string help = HelpText();
  EXPECT_THAT(help, HasSubstr("1 to 16380"));
  // These are whole option-and-value labels, so renaming a placeholder such as NAME in the help
  // breaks the test too.
  for (const char* name : {"-n, --records N", "-o, --output NAME", "--arm NAME=NUMBER[,INIT]",
                           "--stats COMMAND", "--resume DIR", "--forever", "--html FILE"}) {
    EXPECT_THAT(help, HasSubstr(name));
  }
}

}  // namespace
}  // namespace linktest
