/*
 * Checks the printed summary as exact text, starting from one filled-in record that the
 * table-driven tests vary before printing it to a string. The expected lines are literals, so a
 * change in field width, rounding or arithmetic shows up as a text difference.
 */
#include "core/summary.h"

#include <gtest/gtest.h>

namespace tabview {
namespace {

Measurements Example() {
  Measurements m;
  m.header_lines = {std::string(80, 'a'), std::string(80, ' '), "Run 3" + std::string(75, ' ')};
  m.compressed_count = 4;
  // Entry 0 of both series lies outside the count, so four records need five entries. The zero at
  // entry 3 exercises a record that has no rate of its own.
  m.compressed_times = {0.0f, 0.5f, 0.25f, 0.0f, 0.5f};
  m.uncompressed_times = {0.0f, 1.026f, 1.08f, 1.026f, 1.134f};
  m.uncompressed_count = 4;
  m.jitter_span = 4000.0f;
  return m;
}

std::string Printed(const Measurements& m) {
  StringTextOut out;
  PrintSummary(out, m, ComputeSummaryFigures(m));
  return out.text();
}

TEST(SummaryTest, WorkedExample) {
  // A rate is 1024 / time. The zero time counts as another 4,096, so the mean is (2,048 + 4,096 +
  // 4,096 + 2,048) / 4 = 3,072, and the sample deviation of 1,182 is 38 percent of it.
  EXPECT_EQ(Printed(Example()),
            std::string(80, 'a') + "\n" + std::string(80, ' ') + "\n" + "Run 3" +
                std::string(75, ' ') + "\n" +
                "1K recs:   4   Compr: 4,096; 3,072.0;  38     un-cmp:   998;   961.8;   5\n"
                " Line turnaround time:  40.0 msec or up to  230.4 chars at 14,400 baud\n");
}

TEST(SummaryTest, TurnaroundLine) {
  // A span of 1234 gives 12.34 msec and 12.34 * 5.76 = 71.08 chars, so the chars come from the
  // unrounded time.
  const struct {
    float span;
    const char* line;
  } cases[] = {
      {1234.0f, " Line turnaround time:  12.3 msec or up to   71.1 chars at 14,400 baud"},
      {-1234.0f, " Line turnaround time: -12.3 msec or up to  -71.1 chars at 14,400 baud"},
      {0.0f, "Jitter failed, probably line noise, no turnaround time measurement."},
  };
  for (const auto& c : cases) {
    Measurements m = Example();
    m.jitter_span = c.span;
    const std::string text = Printed(m);
    // Searching from size - 2 passes over the final line end and finds the one before the last
    // line.
    const size_t last = text.rfind('\n', text.size() - 2);
    EXPECT_EQ(text.substr(last + 1), std::string(c.line) + "\n") << c.span;
  }
}

// The figures' line for series whose figures are not defined, and a count
// too wide for its field.
TEST(SummaryTest, FiguresLineOfDegenerateSeries) {
  // A leading % marks a value wider than its field; -99,999 stands as the maximum when no record
  // has a rate.
  const struct {
    int16_t count;
    std::vector<float> compressed, uncompressed;
    const char* line;
  } cases[] = {
      {0, {0}, {0}, "1K recs:   0   Compr:%-99,999;     0.0;   0     un-cmp:%-99,999;     0.0;   0"},
      {1, {0, 0.5f}, {0, 1.026f}, "1K recs:   1   Compr: 2,048; 2,048.0;   0     un-cmp:   998;   998.1;   0"},
      {2, {0, 0.5f, 0.5f}, {0, 0, 0}, "1K recs:   2   Compr: 2,048; 2,048.0;   0     un-cmp:%-99,999;     0.0;   0"},
      {10000, std::vector<float>(10001, 0.054f), std::vector<float>(10001, 0.054f),
       "1K recs:%10000   Compr:18,963;18,961.2;   1     un-cmp:18,963;18,961.2;   1"},
  };
  for (const auto& c : cases) {
    Measurements m = Example();
    // The uncompressed count stays 4: both series are taken over this one.
    m.compressed_count = c.count;
    m.compressed_times = c.compressed;
    m.uncompressed_times = c.uncompressed;
    const std::string text = Printed(m);
    EXPECT_EQ(text.substr(3 * 81, text.find('\n', 3 * 81) - 3 * 81), c.line) << c.count;
  }
}

}  // namespace
}  // namespace tabview
