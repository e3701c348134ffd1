/*
 * Drives the whole chart phase against a fake display and checks what it leaves behind: shown
 * screens, key waits, text output and the settings and values of the drawn charts. A test builds
 * its measurements with Table, chooses the offered modes in a PhaseRun and calls RunPhase, which
 * fills that PhaseRun for the checks. The phase overwrites both series with bytes per second, so
 * measurements are built afresh for a run. Expected numbers follow from the window fractions, the
 * histogram counts and 1024 / sample.
 */
#include "core/chart_screens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/display_wrapper.h"
#include "testing/fake_display.h"

namespace tabview {
namespace {

// Measurements with the given samples (slot 0 is added) in both series.
Measurements Table(std::vector<float> compressed, std::vector<float> uncompressed, int16_t n_c,
                   int16_t n_u, float jitter = 4000.0f) {
  // The counts are taken as given and need not match the number of samples: a test can pass three
  // samples with a count of 0 to provoke an empty chart. The shorter series is padded with zeros,
  // because the phase reads the uncompressed series up to the compressed count in places. Four
  // compressed and two uncompressed samples give five slots in both and a capacity of 4.
  Measurements m;
  m.header_lines = {"First header" + std::string(68, ' '), std::string(80, ' '), std::string(80, ' ')};
  compressed.insert(compressed.begin(), 0.0f);
  uncompressed.insert(uncompressed.begin(), 0.0f);
  const size_t slots = std::max(compressed.size(), uncompressed.size());
  compressed.resize(slots, 0.0f);
  uncompressed.resize(slots, 0.0f);
  m.series_capacity = static_cast<int16_t>(slots - 1);
  m.compressed_times = compressed;
  m.uncompressed_times = uncompressed;
  m.compressed_count = n_c;
  m.uncompressed_count = n_u;
  m.jitter_span = jitter;
  return m;
}

// What one run produced. `end` starts as kReturned, so a test that expects kEndProgram also proves
// that the phase wrote it.
struct PhaseRun {
  explicit PhaseRun(ModeSet modes) : display(modes) {}
  StringTextOut text;
  FakeDisplay display;
  std::map<int, DrawnChart> charts;
  ChartPhaseEnd end = ChartPhaseEnd::kReturned;
  Status status;
  int displays_made = 0;
};

// The phase destroys the display it was given before it returns, so the factory hands out a
// wrapper while the fake itself stays in `run`, where its records can still be read.
void RunPhase(Measurements& m, PhaseRun& run, bool text_only = false) {
  DisplayFactory factory = [&run](std::unique_ptr<Display>* d) {
    ++run.displays_made;
    *d = std::make_unique<DisplayWrapper>(run.display);
    return Status::Ok();
  };
  std::vector<DrawnChart> drawn;
  run.status = ShowChartScreens(ChartPhase{run.text, factory}, m, text_only, &run.end, &drawn);
  for (DrawnChart& d : drawn) {
    // Checked before the assignment, which would otherwise silently replace the earlier chart of
    // the same number.
    EXPECT_EQ(run.charts.count(d.chart), 0u) << "chart " << d.chart << " drawn twice";
    run.charts[d.chart] = std::move(d);
  }
}

TEST(ChartScreensTest, BothScreensWithTheirChartsKeyWaitsAndCorners) {
  struct Case {
    int16_t offered;
    std::vector<std::array<int16_t, 4>> corners;  // charts 1..6
  };
  const Case cases[] = {
      {12, {{0, 96, 319, 450}, {320, 96, 639, 450}, {8, 96, 320, 288}, {328, 96, 639, 288},
            {0, 288, 319, 479}, {320, 288, 639, 479}}},
      {3, {{0, 70, 359, 318}, {360, 70, 719, 318}, {9, 70, 360, 209}, {369, 70, 719, 209},
           {0, 209, 359, 347}, {360, 209, 719, 347}}},
      {1, {{0, 40, 159, 170}, {160, 40, 319, 170}, {4, 40, 160, 120}, {164, 40, 319, 120},
           {0, 120, 159, 199}, {160, 120, 319, 199}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    Measurements m = Table({0.324f, 0.378f, 0.324f}, {0.81f, 0.756f, 0.81f}, 3, 3);
    PhaseRun run(Modes({c.offered}));
    RunPhase(m, run);
    ASSERT_TRUE(run.status.ok());
    EXPECT_EQ(run.end, ChartPhaseEnd::kReturned);
    ASSERT_EQ(run.display.shown.size(), 2u);
    EXPECT_EQ(run.display.shown[0].name, "screen-1");
    EXPECT_EQ(run.display.shown[1].name, "screen-2");
    EXPECT_EQ(run.display.shown[0].screen.mode().number, c.offered);
    // The first screen waits with true, the second with false; the order of the flags also shows
    // the order of the waits.
    EXPECT_EQ(run.display.waits, (std::vector<bool>{true, false}));
    EXPECT_GE(run.display.left_graphics, 1);
    EXPECT_EQ(run.text.text(), "");  // everything went to the chart screens
    // Each screen starts with the summary.
    for (const auto& shown : run.display.shown) EXPECT_EQ(TextRow(shown.screen, 0), "First header");
    ASSERT_EQ(run.charts.size(), 6u);
    for (int chart = 1; chart <= 6; ++chart) {
      // The phase reuses one settings record for its charts, but a DrawnChart holds a copy taken
      // right after the drawing, so the six windows can still be told apart here.
      const ChartWindow& w = run.charts[chart].settings.chart_window;
      EXPECT_EQ((std::array<int16_t, 4>{w.x1, w.y1, w.x2, w.y2}), c.corners[chart - 1]) << chart;
      EXPECT_FALSE(w.border);
    }
  }
}

// The limits of the log-2 axis are exponents, so 0 to 3 means 1 to 8 records. Three different
// compressed times give the counts 1, 1, 1, with slot 0 unused; the uncompressed times 0.054,
// 0.054, 0.108 give two categories with the counts 2 and 1.
TEST(ChartScreensTest, FrequencyChartsKeepOneToEightRecordsWhenEveryCountIsOne) {
  Measurements m = Table({0.054f, 0.108f, 0.162f}, {0.054f, 0.054f, 0.108f}, 3, 3);
  PhaseRun run(Modes({12}));
  RunPhase(m, run);
  const ChartAxis& first = run.charts[1].settings.value_axis;
  EXPECT_EQ(first.range_type, kLogAxis);
  EXPECT_EQ(first.scale_min, 0.0f);
  EXPECT_EQ(first.scale_max, 3.0f);
  EXPECT_EQ(run.charts[1].values, (std::vector<float>{0, 1, 1, 1}));
  // The second has a count of 2: its scale follows the largest count (2,
  // plus 1 %, rounded up to a whole power: 2^2).
  EXPECT_EQ(run.charts[2].settings.value_axis.scale_min, 0.0f);
  EXPECT_EQ(run.charts[2].settings.value_axis.scale_max, 2.0f);
  EXPECT_EQ(run.charts[2].count, 2);
}

// A zero sample cannot be divided into 1024, so it takes the largest throughput so far, not the
// latest. In the third case 0.25 gives 4096 and 0.5 gives 2048, and the zero after them becomes
// 4096. A leading zero has nothing before it and becomes -1, which then is also the minimum of the
// scale.
TEST(ChartScreensTest, ZeroSamplesInTheThroughputCharts) {
  struct Case {
    std::vector<float> compressed;
    std::vector<float> bytes_per_second;  // chart 5's values, slot 1 on
  };
  const Case cases[] = {
      {{0.0f, 0.5f, 0.25f}, {-1.0f, 2048.0f, 4096.0f}},  // leads: -1
      {{0.5f, 0.0f, 0.25f}, {2048.0f, 2048.0f, 4096.0f}},  // the largest before it
      {{0.25f, 0.5f, 0.0f}, {4096.0f, 2048.0f, 4096.0f}},
  };
  for (const Case& c : cases) {
    Measurements m = Table(c.compressed, {1.0f, 1.0f, 1.0f}, 3, 3);
    PhaseRun run(Modes({12}));
    RunPhase(m, run);
    ASSERT_EQ(run.end, ChartPhaseEnd::kReturned);
    const DrawnChart& five = run.charts[5];
    EXPECT_EQ(std::vector<float>(five.values.begin() + 1, five.values.end()), c.bytes_per_second);
    const float smallest = *std::min_element(c.bytes_per_second.begin(), c.bytes_per_second.end());
    // The drawing writes its own scale back into the settings, so the test accepts a minimum at or
    // below the smallest value rather than an exact one.
    EXPECT_LE(five.settings.value_axis.scale_min, smallest);
    if (smallest < 0) {
      EXPECT_LE(five.settings.value_axis.scale_max, 5000.0f);
    }
  }
}

TEST(ChartScreensTest, FewerUncompressedThanCompressedRecords) {
  // N_u = 2 < N_c = 4: slots 3 and 4 of the uncompressed series hold 0.
  Measurements m = Table({0.324f, 0.378f, 0.324f, 0.432f}, {1.026f, 1.08f}, 4, 2);
  PhaseRun run(Modes({12}));
  RunPhase(m, run);
  ASSERT_EQ(run.end, ChartPhaseEnd::kReturned);
  // The histogram of the uncompressed series runs over the compressed count, here 4, so it also
  // counts the two padded zeros.
  EXPECT_EQ(run.charts[2].count, 3);  // 1026, 1080 and the zero samples' row
  EXPECT_EQ(run.charts[4].count, 2);
  EXPECT_EQ(run.charts[4].settings.value_axis.scale_min, 0.0f);  // the zeros' minimum
  // The conversion to bytes per second and the drawing both stop at the uncompressed count, so the
  // padded slots get no column.
  EXPECT_EQ(run.charts[6].count, 2);
}

TEST(ChartScreensTest, FirstThroughputOfChartSixLosesTheTurnaroundSpan) {
  // The difference is formed in extended precision and rounded once when
  // stored: 3792.5925 - 1.00354 gives 3791.58911, where a rounded quotient
  // would give 3791.58887.
  const struct {
    float sample, jitter, first;
  } cases[] = {
      {0.5f, 4000.0f, 2048.0f - 4000.0f / 100000.0f},
      {0.27f, 100354.0f, 3791.58911f},
      {0.27f, 102771.0f, 3791.5647f},
  };
  // The comparison must be exact. Floats near 3791 lie about 0.00024 apart, so the two results
  // named above are neighbours, and EXPECT_FLOAT_EQ, which allows four such steps, would accept
  // either.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jitter);
    Measurements m = Table({0.5f}, {c.sample, 0.25f}, 1, 2, c.jitter);
    PhaseRun run(Modes({12}));
    RunPhase(m, run);
    EXPECT_EQ(run.charts[6].values[1], c.first);
    // The span comes off slot 1 alone; slot 2 stays 1024 / 0.25 = 4096.
    EXPECT_EQ(run.charts[6].values[2], 4096.0f);
  }
}

// A count of 0 makes chart 1 fail when it is the compressed one and chart 4 when it is the
// uncompressed one, since chart 2 takes the compressed count. In mode 9, 640 pixels wide, chart 4
// starts at x = 320 + 8 = 328, which is text column 41 and explains the 41 spaces.
TEST(ChartScreensTest, ChartFailuresEndOnTheirScreenWithTheMessage) {
  struct Case {
    const char* what;
    int16_t mode;
    int16_t n_c, n_u;
    const char* screen;
    int charts;
    std::string row_5;  // the text row below the five summary lines
  };
  const std::string message = "No data in series (N=0)";
  const Case cases[] = {
      {"no compressed records", 12, 0, 3, "screen-1", 1, message},
      {"no compressed records, mode 9", 9, 0, 3, "screen-1", 1, message},
      {"no uncompressed records", 12, 3, 0, "screen-2", 4, message},
      // Chart 3's title lies on that row: the message goes into the room of
      // chart 4, which drew nothing, instead of over the title.
      {"no uncompressed records, mode 9", 9, 3, 0, "screen-2", 4, std::string(41, ' ') + message},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Measurements m = Table({0.324f, 0.378f, 0.324f}, {0.81f, 0.756f, 0.81f}, c.n_c, c.n_u);
    PhaseRun run(Modes({c.mode}));
    RunPhase(m, run);
    // A chart that cannot be drawn is no failed Status; it shows in `end` and in the message.
    ASSERT_TRUE(run.status.ok());
    EXPECT_EQ(run.end, ChartPhaseEnd::kEndProgram);
    ASSERT_EQ(run.display.shown.size(), std::string(c.screen) == "screen-1" ? 1u : 2u);
    const FakeDisplay::Shown& last = run.display.shown.back();
    EXPECT_EQ(last.name, c.screen);
    EXPECT_EQ(TextRow(last.screen, 5), c.row_5);
    const int ch = last.screen.mode().cell_height;
    // Pixel range of the message on its row, from the padding in front of it: 41 spaces and 23
    // characters give x = 328 to 511.
    const int x1 = 8 * static_cast<int>(c.row_5.size() - message.size()), x2 = 8 * static_cast<int>(c.row_5.size()) - 1;
    for (const PixelLabel& l : last.screen.labels()) {  // no chart text under the message
      const int lx2 = l.x + 8 * static_cast<int>(l.cp437.size()) - 1;
      EXPECT_TRUE(l.upwards || lx2 < x1 || l.x > x2 || l.y + ch - 1 < 5 * ch || l.y > 6 * ch - 1) << l.cp437;
    }
    EXPECT_EQ(run.text.text(), message + "\n");
    // The failed chart is recorded too, because Draw stores it before checking the outcome.
    EXPECT_EQ(static_cast<int>(run.charts.size()), c.charts);
    // A failure skips the key wait of its own screen, so a failure on the second screen leaves
    // just the wait of the first.
    EXPECT_EQ(run.display.waits.size(), std::string(c.screen) == "screen-1" ? 0u : 1u);
  }
}

// Two refusals are told apart: no usable mode is found at all, or one is found but the chart
// service will not open it. Both come before the summary is printed.
TEST(ChartScreensTest, ModesThatGiveNoChartScreen) {
  struct Case {
    ModeSet offered;
    const char* message;
  };
  const Case cases[] = {
      {Modes({}), "Graphics screenmode required to display charts.\n"},
      {Modes({5, 6}), "Graphics screenmode required to display charts.\n"},
      {Modes({10}), "Cannot switch to a graphics screen mode.\n"},  // 10 -> 9, not offered
      {Modes({11, 4}), "Cannot switch to a graphics screen mode.\n"},
  };
  for (const Case& c : cases) {
    Measurements m = Table({0.324f}, {0.81f}, 1, 1);
    PhaseRun run(c.offered);
    RunPhase(m, run);
    EXPECT_TRUE(run.status.ok());
    EXPECT_EQ(run.end, ChartPhaseEnd::kEndProgram);
    EXPECT_EQ(run.text.text(), c.message);  // and no summary
    EXPECT_TRUE(run.display.shown.empty());
  }
}

TEST(ChartScreensTest, TextOnlyPrintsTheSummaryWithoutADisplay) {
  Measurements m = Table({0.324f}, {0.81f}, 1, 1);
  PhaseRun run(Modes({12}));
  RunPhase(m, run, true);
  EXPECT_EQ(run.displays_made, 0);
  EXPECT_EQ(run.end, ChartPhaseEnd::kEndProgram);
  EXPECT_EQ(run.text.text().substr(0, 12), "First header");
}

// A factory that has no display for charts at all gives what text only
// gives: the summary, and the end of the program.
TEST(ChartScreensTest, NoDisplayAtAllGivesTheSummaryAsTextOnly) {
  // Two copies of the same measurements, so that the outputs of the two runs can be compared as a
  // whole.
  Measurements text_only = Table({0.324f}, {0.81f}, 1, 1), none = text_only;
  PhaseRun wanted(Modes({12}));
  RunPhase(text_only, wanted, true);
  StringTextOut text;
  ChartPhaseEnd end = ChartPhaseEnd::kReturned;
  // Succeeds but leaves the pointer null, which the phase takes as having no display.
  const DisplayFactory no_display = [](std::unique_ptr<Display>*) { return Status::Ok(); };
  EXPECT_TRUE(ShowChartScreens(ChartPhase{text, no_display}, none, false, &end).ok());
  EXPECT_EQ(end, ChartPhaseEnd::kEndProgram);
  EXPECT_EQ(text.text(), wanted.text.text());
}

}  // namespace
}  // namespace tabview
