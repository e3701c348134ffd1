/*
 * Checks the tick arithmetic, the text helpers and then whole charts. The charts are tested by
 * searching the returned string for fragments, so a change to attribute order or class names in
 * the drawing code can fail these tests even when the picture is the same.
 */
#include "report_svg.h"

#include <gtest/gtest.h>

namespace linktest::svg {
namespace {

TEST(ReportSvgTest, TicksAreNiceNumbersThatCoverTheRange) {
  // The first and last ticks often lie outside the range: -7 to 7 has a raw step of 2.8, rounded
  // to 5, and so runs from -10 to 10.
  const struct {
    double low, high;
    double step, first, last;
  } cases[] = {
      {0, 13, 5, 0, 15},          // 13/5 = 2.6 -> 5
      {0, 9800, 2000, 0, 10000},  // a rate axis
      {0, 0.17, 0.05, 0, 0.2},
      {3.2, 3.9, 0.2, 3.2, 4.0},
      {0, 0, 0.2, 0, 1},          // no width: 0 to 1
      {-7, 7, 5, -10, 10},
      {0, 100, 20, 0, 100},       // the high end is a tick already
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
    const Ticks t = NiceTicks(c.low, c.high);
    EXPECT_DOUBLE_EQ(t.step, c.step);
    // Stops the test here if there are no ticks, since front() and back() on an empty vector are
    // undefined.
    ASSERT_FALSE(t.values.empty());
    EXPECT_NEAR(t.values.front(), c.first, 1e-9);
    EXPECT_NEAR(t.values.back(), c.last, 1e-9);
    EXPECT_LE(t.low, c.low);
    EXPECT_GE(t.high, c.high);
  }
}

TEST(ReportSvgTest, TickLabelsGroupThousandsAndShowTheStepsDecimals) {
  EXPECT_EQ(TickLabel(12500, 2500), "12,500");
  EXPECT_EQ(TickLabel(1000000, 500000), "1,000,000");
  EXPECT_EQ(TickLabel(0.25, 0.05), "0.25");
  // Floating-point products such as 17 * 0.2 carry this kind of residue; the step's one decimal
  // hides it.
  EXPECT_EQ(TickLabel(3.4000000000000004, 0.2), "3.4");
  EXPECT_EQ(TickLabel(-5, 5), "-5");
  EXPECT_EQ(TickLabel(-0.0000001, 0.5), "0.0");
}

TEST(ReportSvgTest, TextIsEscapedAndHoldsNoAddress) {
  EXPECT_EQ(Escape("a<b & \"c\">"), "a&lt;b &amp; &quot;c&quot;&gt;");
  // Covers upper case, "http" as the start of a longer word, and a "://" that follows some other
  // scheme.
  const std::string e = Escape("see HTTP://x and https://y, ftp://z");
  EXPECT_EQ(e.find("://"), std::string::npos) << e;
  EXPECT_EQ(e.find("http"), std::string::npos) << e;
  EXPECT_EQ(e.find("HTTP"), std::string::npos) << e;
  EXPECT_NE(e.find("ftp&#58;//z"), std::string::npos) << e;
}

// Every point is one mark with its title; an empty group says so.
TEST(ReportSvgTest, ChartsHoldOneTitledMarkPerPoint) {
  // The first title holds angle brackets to show that hover text is escaped. Group b has no
  // points, so it must bring out the note.
  std::vector<StripGroup> groups = {{"a", 0, {{0, 1, "one <1>"}, {0, 2, "two"}}, {{"median", 1}}},
                                    {"b", 1, {}, {}}};
  const std::string strip = StripChart(groups, "handshake (s)", "no CONNECT");
  size_t marks = 0;
  // The space after the m matters: it matches a class list that starts with m and goes on to a
  // colour.
  for (size_t at = 0; (at = strip.find("class=\"m ", at)) != std::string::npos; ++at) ++marks;
  EXPECT_EQ(marks, 2u);
  EXPECT_NE(strip.find("<title>one &lt;1&gt;</title>"), std::string::npos);
  EXPECT_NE(strip.find(">no CONNECT</text>"), std::string::npos);
  EXPECT_NE(strip.find(">handshake (s)</text>"), std::string::npos);
  // SVG placed inline in an HTML page needs no namespace declaration.
  EXPECT_EQ(strip.find("xmlns"), std::string::npos);

  const std::string lines =
      Lines({{"a", 0, {{1, 5, "r1"}, {2, 6, "r2"}}, "run 1"}, {"b", 1, {{1, 4, "r1"}}, "run 2"}},
            "record", "rate (B/s)");
  EXPECT_NE(lines.find("<polyline class=\"m l a0\""), std::string::npos);
  EXPECT_NE(lines.find("<title>run 2</title>"), std::string::npos);

  // The third category has no segment in any column, so its name must not turn up in the legend.
  const std::string columns =
      StackedColumns({{"a", {{0, 3, "a: measured 3"}, {1, 2, "a: busy 2"}}}},
                     {{"measured", "o-measured"}, {"busy", "o-busy"}, {"error", "o-error"}}, "calls");
  EXPECT_NE(columns.find("data-n=\"3\""), std::string::npos);
  EXPECT_NE(columns.find("data-n=\"2\""), std::string::npos);
  EXPECT_EQ(columns.find(">error<"), std::string::npos);  // no legend for what never came
}

}  // namespace
}  // namespace linktest::svg
