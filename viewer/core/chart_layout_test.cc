/*
 * These tests run the layout of a column chart on invented values and compare the resulting
 * numbers, so nothing is drawn. Two helpers build the settings, one for a log axis and one for a
 * linear axis, and two more put values and labels into lists that begin at slot 0. Layout joins
 * these with a screen mode and its default palette and returns the result, on which the tests
 * check scale, columns, texts and outcome. No state is shared between tests; a test that needs
 * other settings changes its own copy before the layout call. Expected positions are mostly
 * derived from the data window in the result, so they hold wherever the margins put that window.
 */
#include "core/chart_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/screen_mode.h"

namespace tabview {
namespace {

// The lookup result is dereferenced unchecked, so n must be a mode number that FindScreenMode
// knows.
const ScreenMode& Mode(int16_t n) { return *FindScreenMode(n); }

// Settings of a chart in window (x1, y1)-(x2, y2), as the viewer leaves them
// for its frequency charts: log 2 axis over 0..3, grid lines, titles.
ChartSettings HistogramSettings(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  ChartSettings s;
  // The defaults go in first, so that the window, titles and axis settings that follow take
  // precedence over them.
  SetChartDefaults(s, kColumnChart, kStyleSideBySide);
  s.chart_window = {x1, y1, x2, y2, false, 1, 0};
  // The eight leading blanks are deliberate: the layout drops them before centring, and the title
  // test counts on 29 remaining characters out of 37.
  SetTitleText(s.main_title, "        Compressed, # Records at time");
  SetTitleText(s.category_axis.axis_title, "Milliseconds");
  SetTitleText(s.value_axis.axis_title, "Number of Records");
  s.value_axis.range_type = kLogAxis;
  s.value_axis.log_base = 2.0f;
  s.value_axis.grid = true;
  s.value_axis.scale_min = 0.0f;
  // Axis units are powers here, so 3 stands for 2^3 = 8 records. It acts as the least upper end:
  // counts up to 5 keep it, while larger ones push the scale beyond it.
  s.value_axis.scale_max = 3.0f;
  return s;
}

// Sets only the lower end of the value axis; the upper end stays as SetChartDefaults leaves it.
// Tests pass the smallest value, or 0, as scale_min, and the layout may move it to a tick.
ChartSettings LinearSettings(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float scale_min) {
  ChartSettings s;
  SetChartDefaults(s, kColumnChart, kStyleSideBySide);
  s.chart_window = {x1, y1, x2, y2, false, 1, 0};
  // With category labels off, callers can pass an empty label list. A test about labels has to
  // switch this on again.
  s.category_axis.labelled = false;
  s.value_axis.scale_min = scale_min;
  return s;
}

// Slot 0 first, as the viewer's lists have it.
std::vector<float> Slots(std::vector<float> v) {
  // Moves each value up one slot, so {2, 5} becomes {0, 2, 5} and value i of the case sits in slot
  // i + 1. Result columns count from 0 again, which is why the tests compare columns[i] with entry
  // i of the case.
  v.insert(v.begin(), 0.0f);
  return v;
}

std::vector<std::string> Labels(int n) {
  std::vector<std::string> l(n + 1);
  // The blank in front imitates a number printed with room for a sign. The layout trims it, since
  // the tests look for "54" and not " 54".
  for (int i = 1; i <= n; ++i) l[i] = " " + std::to_string(54 * i);
  return l;
}

ChartLayout Layout(const ChartSettings& s, const std::vector<std::string>& labels,
                   const std::vector<float>& values, int count, int16_t mode = 12) {
  // The palette wants the highest colour number, not how many colours there are, hence the minus
  // 1: 16 colours give 15.
  return LayoutColumnChart(s, Mode(mode), DefaultChartPalette(Mode(mode).colours - 1), labels,
                           values, count);
}

// The upper end is the next whole power above the largest count, but at least the given 3. For 200
// records log2 is 7.64, which gives 8, or 256 records.
TEST(ChartLayoutTest, LogAxisKeepsOneToEightWhenEveryCountIsOneElseFollowsTheLargest) {
  struct Case {
    std::vector<float> counts;
    float high;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, 3.0f},     // 1..8 records, every column flat
      {{1, 5, 2}, 3.0f},        // log2 5 = 2.32, plus 1 % -> up to 8
      {{1, 8}, 4.0f},           // 3 plus 1 % of the range goes to the next power
      {{3, 200, 7}, 8.0f},      // up to 256
      {{1}, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts.size());
    const int n = static_cast<int>(c.counts.size());
    const ChartLayout L = Layout(HistogramSettings(0, 96, 319, 450), Labels(n), Slots(c.counts), n);
    ASSERT_EQ(L.outcome, kChartOk);
    EXPECT_EQ(L.scale.low, 0.0f);
    EXPECT_EQ(L.scale.high, c.high);
    EXPECT_EQ(L.scale.step, 1.0f);
    EXPECT_EQ(L.scale.base, 0.0f);
    // The base equals the low end here, so its row is the first one below the data window, where
    // the axis lies.
    EXPECT_EQ(L.base_y, L.data_window.y2 + 1);  // columns stand on the axis
    ASSERT_EQ(L.columns.size(), c.counts.size());
    for (int i = 0; i < n; ++i) {
      const ColumnItem& col = L.columns[i];
      // One record is 2^0, exactly the base of the axis, so its column has no height of its own
      // and must be flat.
      EXPECT_EQ(col.flat, c.counts[i] == 1.0f) << i;
      EXPECT_EQ(col.bottom, L.base_y - 1);
      // log2(count) / high of the data window's height, to the pixel.
      const int height = L.data_window.y2 - L.data_window.y1 + 1;
      // With the upper end at 3, a count of 2 takes 1/3 of the height and a count of 5 takes 2.32
      // / 3, about 77 percent. Rounding is to the nearest row, as the layout must do too.
      const int expected = static_cast<int>(std::lround(std::log2(c.counts[i]) / c.high * height));
      // A flat column still fills one row, although its computed height is 0, so it is compared as
      // 0.
      EXPECT_EQ(col.flat ? 0 : col.bottom - col.top + 1, expected) << i;
    }
  }
}

TEST(ChartLayoutTest, LogAxisTicksArePowersOfTheBaseWithAScaleTitle) {
  // The largest count, 20, has log2 = 4.32, so the scale ends at 5 and the ticks run from 1 to 2^5
  // = 32.
  const ChartLayout L = Layout(HistogramSettings(0, 96, 319, 450), Labels(3), Slots({2, 20, 9}), 3);
  std::vector<std::string> texts;
  for (const TextItem& t : L.texts) texts.push_back(t.text);
  for (const char* want : {"1", "2", "4", "8", "16", "32", "Log 2", "Milliseconds", "54", "108", "162"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  const int dotted = static_cast<int>(std::count_if(L.lines.begin(), L.lines.end(),
                                                    [](const LineItem& l) { return l.dotted; }));
  EXPECT_EQ(dotted, 5);  // grid lines at 2 .. 32, none on the axis
}

TEST(ChartLayoutTest, LinearScaleEndsAndColumnBase) {
  struct Case {
    const char* what;
    std::vector<float> values;
    // The scale_min handed to the layout, not the end expected from it: 0.324 goes in and 0.30
    // comes out.
    float given_min;
    float low, high, step, base;
  };
  const Case cases[] = {
      // Seconds per Kbyte: the given minimum is the smallest value, rounded
      // down to a tick; zero lies outside, so columns start at the low end.
      {"times", {0.324f, 0.594f, 0.432f}, 0.324f, 0.30f, 0.60f, 0.05f, 0.30f},
      // A leading zero sample became -1: the scale reaches below it and the
      // columns start at zero.
      {"throughput with -1", {-1.0f, 3160.0f, 1896.0f}, -1.0f, -500.0f, 3500.0f, 500.0f, 0.0f},
      // Zeros among the values (slots beyond the uncompressed count).
      {"zeros", {1.026f, 0.0f, 0.0f}, 0.0f, 0.0f, 1.2f, 0.2f, 0.0f},
      // All values below zero: the given maximum 0 stays the top.
      {"negative", {-5.0f, -2.0f}, -5.0f, -6.0f, 0.0f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.values.size());
    const ChartLayout L = Layout(LinearSettings(8, 96, 320, 288, c.given_min), {}, Slots(c.values), n);
    ASSERT_EQ(L.outcome, kChartOk);
    // Ends such as 0.30 have no exact float form, so they are compared with a tolerance; the step
    // gets a tighter one because it is the smaller number.
    EXPECT_NEAR(L.scale.low, c.low, 1e-6);
    EXPECT_NEAR(L.scale.high, c.high, 1e-6);
    EXPECT_NEAR(L.scale.step, c.step, 1e-7);
    EXPECT_NEAR(L.scale.base, c.base, 1e-6);
  }
}

// Collects the value axis labels in the order the layout lists them, which the callers expect to
// be from the low end upwards. A text counts if it lies left of the data window, is not turned
// like the axis title, and is not far above the window like the main title. The 16 rows of slack
// keep the label of the topmost tick.
std::vector<std::string> TickTexts(const ChartLayout& L) {
  std::vector<std::string> ticks;
  for (const TextItem& t : L.texts)
    if (!t.upwards && t.y > L.data_window.y1 - 16 && t.x < L.data_window.x1) ticks.push_back(t.text);
  return ticks;
}

// Tiny and damaged tables: values that are all equal, or differ only in
// their last float digits, get ticks a reader would write around them and
// columns of about half the height; an ordinary span keeps its scale.
TEST(ChartLayoutTest, NearlyEqualValuesAreDrawnAsOneOnNiceTicks) {
  // About 998.05 and 18962.96. At this size neighbouring floats lie so close together that the
  // small differences subtracted in the cases are tiny beside the values themselves.
  const float bps = 1024.0f / 1.026f, fast = 1024.0f / 0.054f;
  struct Case {
    const char* what;
    std::vector<float> values;
    float given_min;
    std::vector<std::string> ticks;
    // Defaults to true, so only rows whose span is wide enough for an ordinary scale need to say
    // false.
    bool as_one = true;  // columns of about half the height
  };
  const Case cases[] = {
      {"all samples equal, chart 6", {bps - 0.00005f, bps, bps}, bps, {"850", "900", "950", "1000", "1050", "1100"}},
      {"all samples equal, chart 5", {bps, bps, bps}, bps, {"850", "900", "950", "1000", "1050", "1100"}},
      {"one record, chart 6", {bps - 0.005f}, bps, {"850", "900", "950", "1000", "1050", "1100"}},
      {"seconds per Kbyte", {1.026f, 1.026f}, 1.026f, {"0.90", "0.95", "1.00", "1.05", "1.10", "1.15"}},
      {"54 ms samples, chart 6", {fast - 0.001f, fast}, fast, {"17000", "18000", "19000", "20000", "21000"}},
      // Spans a chart can show keep their scale: up to the given maximum 0,
      // or from the given minimum.
      {"equal and negative", {-2.0f, -2.0f}, -2.0f, {"-2.0", "-1.5", "-1.0", "-0.5", "0.0"}, false},
      {"ordinary span", {998.0f, 998.5f}, 998.0f, {"998.0", "998.1", "998.2", "998.3", "998.4", "998.5", "998.6"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.values.size());
    const ChartLayout L = Layout(LinearSettings(320, 288, 639, 479, c.given_min), {}, Slots(c.values), n);
    ASSERT_EQ(L.outcome, kChartOk);
    EXPECT_EQ(TickTexts(L), c.ticks);
    const int height = L.data_window.y2 - L.data_window.y1 + 1;
    for (const ColumnItem& col : L.columns) {
      EXPECT_FALSE(col.flat);
      // In the ordinary span 998.0 lies on the low end, where its computed height is 0; only the
      // stub gives it the three rows required here.
      EXPECT_GE(col.bottom - col.top + 1, 3);
      if (c.as_one) {
        // A lone value should stand near mid-height. For 998.05 on ticks 850 to 1100 that is 148 /
        // 250, about 59 percent, well inside the quarter to three-quarter band.
        EXPECT_GT(col.bottom - col.top + 1, height / 4);
        EXPECT_LT(col.bottom - col.top + 1, height * 3 / 4);
      }
    }
  }
}

// A value at the base's row shows as a stub, unless it is 0 (no data there)
// or, on a log axis, the base itself (one record): those are the one flat
// row above the base.
TEST(ChartLayoutTest, ValuesAtTheBaseKeepAVisibleStubButZeroStaysFlat) {
  // In heights, 3 is the stub, 0 a flat column and -1 a column that is not checked. The second
  // value of each case only stretches the scale: 0.001 beside 1000 comes to far less than one row
  // in a window of 193 rows.
  struct Case {
    const char* what;
    std::vector<float> values;
    float given_min;
    std::vector<int> heights;  // rows of each column; 0 for a flat one
  };
  const Case cases[] = {
      {"at the scale minimum", {1.0f, 1.5f}, 1.0f, {3, -1}},
      {"below the given minimum", {0.9999f, 1.5f}, 1.0f, {3, -1}},
      {"zero at zero", {0.0f, 1.5f}, 0.0f, {0, -1}},
      {"too small for a row", {0.001f, 1000.0f}, 0.0f, {3, -1}},
      {"negative, too small for a row", {-0.001f, 1000.0f}, -0.001f, {3, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.values.size());
    const ChartLayout L = Layout(LinearSettings(8, 96, 320, 288, c.given_min), {}, Slots(c.values), n);
    ASSERT_EQ(L.outcome, kChartOk);
    for (int i = 0; i < n; ++i) {
      if (c.heights[i] < 0) continue;
      const ColumnItem& col = L.columns[i];
      EXPECT_EQ(col.flat, c.heights[i] == 0) << i;
      EXPECT_EQ(col.flat ? 0 : col.bottom - col.top + 1, c.heights[i]) << i;
      // A stub is made taller than its value warrants, so it must be shown not to spill over the
      // data window, whichever way it points.
      EXPECT_GE(col.top, L.data_window.y1) << i;
      EXPECT_LE(col.bottom, L.data_window.y2) << i;
    }
  }
  // Below a zero base the stub hangs down.
  const ChartLayout L = Layout(LinearSettings(8, 96, 320, 288, -0.001f), {}, Slots({-0.001f, 1000.0f}), 2);
  // Columns above the base end at base_y - 1, so one that hangs down begins at base_y itself and
  // the two kinds never share a row.
  EXPECT_EQ(L.columns[0].top, L.base_y);
}

TEST(ChartLayoutTest, WriteBackStoresDataWindowScaleAndTicks) {
  ChartSettings s = LinearSettings(8, 96, 320, 288, 0.324f);
  const std::vector<float> v = Slots({0.324f, 0.594f});
  const ChartLayout L = Layout(s, {}, v, 2);
  // Layout takes the settings as const, so it is this call that changes them. The given minimum
  // 0.324 is lost here: afterwards s holds the tick-aligned end 0.30.
  WriteBack(L, s);
  EXPECT_EQ(s.data_window.x1, L.data_window.x1);
  EXPECT_EQ(s.data_window.y2, L.data_window.y2);
  // The comparisons are strict because the axes lie just outside the data window and need room
  // within the chart window on all four sides.
  EXPECT_GT(s.data_window.x1, 8);
  EXPECT_LT(s.data_window.x2, 320);
  EXPECT_GT(s.data_window.y1, 96);
  EXPECT_LT(s.data_window.y2, 288);
  EXPECT_NEAR(s.value_axis.scale_min, 0.30f, 1e-6);
  EXPECT_NEAR(s.value_axis.scale_max, 0.60f, 1e-6);
  EXPECT_NEAR(s.value_axis.tick_interval, 0.05f, 1e-7);
}

// With 16383 values in at most 310 pixels, more than 50 columns share each pixel column. The
// result must hold one item per pixel column, without gaps, and a single high value must survive
// the merging.
TEST(ChartLayoutTest, ManyColumnsMarkEveryPixelColumnWithTheEnvelope) {
  const int n = 16383;
  std::vector<float> v(n + 1, 1.0f);
  v[5000] = 4.0f;   // one tall spike
  ChartSettings s = LinearSettings(0, 0, 309, 199, 0.0f);
  const ChartLayout L = Layout(s, Labels(n), v, n);
  ASSERT_EQ(L.outcome, kChartOk);
  const int width = L.data_window.x2 - L.data_window.x1 + 1;
  ASSERT_EQ(static_cast<int>(L.columns.size()), width);
  int tall = 0, lowest_top = L.base_y;
  for (int i = 0; i < width; ++i) {
    EXPECT_EQ(L.columns[i].x1, L.data_window.x1 + i);
    EXPECT_EQ(L.columns[i].bottom, L.base_y - 1);
    lowest_top = std::min(lowest_top, L.columns[i].top);
  }
  // Rows count downwards, so the smallest top belongs to the tallest column. Exactly one item may
  // reach it: none would mean the spike was lost, several that it was smeared.
  for (const ColumnItem& c : L.columns) tall += c.top == lowest_top;
  EXPECT_EQ(tall, 1);  // the spike shows in its pixel column, at its height
  const int height = L.data_window.y2 - L.data_window.y1 + 1;
  // The base is 0 on this scale, so the spike of 4 takes 4 / high of the data window's height,
  // measured up from the base row.
  EXPECT_EQ(lowest_top, L.base_y - static_cast<int>(std::lround(4.0 / L.scale.high * height)));
}

TEST(ChartLayoutTest, CategoryLabelsAreThinnedNeverOverlapAndMissingOnesAreEmpty) {
  struct Case {
    int count;
    int labels;  // entries the label list has beyond slot 0
  };
  // The last case has fewer labels than values: columns 11 to 40 have none, and labels_shown must
  // not count them.
  for (const Case c : {Case{6, 6}, Case{60, 60}, Case{16383, 16383}, Case{40, 10}}) {
    SCOPED_TRACE(c.count);
    ChartSettings s = LinearSettings(0, 0, 309, 199, 0.0f);
    s.category_axis.labelled = true;
    const std::vector<float> v(c.count + 1, 1.0f);
    const ChartLayout L = Layout(s, Labels(c.labels), v, c.count);
    ASSERT_EQ(L.outcome, kChartOk);
    std::vector<std::pair<int, int>> spans;
    // Texts starting five or more rows below the data window are taken as category labels; tick
    // labels of the value axis begin higher.
    const int label_row = L.data_window.y2 + 5;
    for (const TextItem& t : L.texts)
      if (t.y >= label_row && t.text != "Milliseconds" && !t.upwards)
        spans.push_back({t.x, t.x + static_cast<int>(t.text.size()) * 8 - 1});
    ASSERT_EQ(static_cast<int>(spans.size()), L.labels_shown);
    EXPECT_GE(L.labels_shown, 1);
    EXPECT_LE(L.labels_shown, c.labels);
    // The order of the texts is not assumed. Once sorted by left edge, comparing neighbours is
    // enough to rule out any overlap.
    std::sort(spans.begin(), spans.end());
    // Asks for more than not overlapping: a label ending at pixel 7 allows the next to start at 9
    // at the earliest, so one blank pixel column stays between them.
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_GT(spans[i].first, spans[i - 1].second + 1);
  }
}

TEST(ChartLayoutTest, NoTextOverlapsAnotherInAnyMode) {
  struct Case {
    int16_t mode;
    int count;
    bool labelled;
  };
  const Case cases[] = {{12, 6, true}, {12, 21, true}, {9, 21, true},  {2, 21, true},
                        {1, 6, true},  {1, 21, true},  {3, 60, true},  {12, 60, false},
                        {1, 60, false}, {13, 16383, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.count << " columns");
    const ScreenMode& m = Mode(c.mode);
    const int16_t w = static_cast<int16_t>(m.width), h = static_cast<int16_t>(m.height);
    // The window scales with the mode: the left half, from a fifth of the height down to 30 rows
    // above the bottom edge. At 320 by 200 that is (0, 40)-(159, 170).
    ChartSettings s = HistogramSettings(0, static_cast<int16_t>(h / 5), static_cast<int16_t>(w / 2 - 1),
                                        static_cast<int16_t>(h - 30));
    s.category_axis.labelled = c.labelled;
    std::vector<float> counts(c.count + 1);
    // Gives counts from 1 to 40 in scattered order, for instance 8, 15, 22. None is 0, so the
    // logarithm is defined for all of them.
    for (int i = 1; i <= c.count; ++i) counts[i] = static_cast<float>(1 + (i * 7) % 40);
    std::vector<std::string> labels(c.count + 1);
    for (int i = 1; i <= c.count; ++i) labels[i] = " " + std::to_string(54 * (i + 5));
    const ChartLayout L = Layout(s, labels, counts, c.count, c.mode);
    ASSERT_EQ(L.outcome, kChartOk);
    std::vector<PixelRect> boxes;
    for (const TextItem& t : L.texts) {
      const int len = static_cast<int>(t.text.size()) * 8;
      // Turned text swaps its extents: one cell height wide and 8 pixels tall per character. The
      // box takes (x, y) as its upper left corner in both directions.
      boxes.push_back(t.upwards ? PixelRect{t.x, t.y, t.x + m.cell_height - 1, t.y + len - 1}
                                : PixelRect{t.x, t.y, t.x + len - 1, t.y + m.cell_height - 1});
      const PixelRect& b = boxes.back();
      EXPECT_GE(b.x1, s.chart_window.x1) << t.text;
      EXPECT_LE(b.x2, s.chart_window.x2) << t.text;
      EXPECT_GE(b.y1, s.chart_window.y1) << t.text;
      EXPECT_LE(b.y2, s.chart_window.y2) << t.text;
    }
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const PixelRect &a = boxes[i], &b = boxes[j];
        // Box edges are inclusive, so two boxes are apart only if one ends strictly before the
        // other begins: rows 0..15 and 16..31 pass, while sharing row 15 fails.
        const bool apart = a.x2 < b.x1 || b.x2 < a.x1 || a.y2 < b.y1 || b.y2 < a.y1;
        EXPECT_TRUE(apart) << L.texts[i].text << " / " << L.texts[j].text;
      }
  }
}

// Each case spoils one setting of a valid chart. Fatal outcomes leave the layout without columns;
// the milder ones, such as a log base of 0, are reported while the chart is still laid out.
TEST(ChartLayoutTest, OutcomesUnderTheirConditions) {
  struct Case {
    const char* what;
    void (*change)(ChartSettings&);
    int count;
    int16_t outcome;
    bool laid_out;
  };
  const Case cases[] = {
      {"no values", [](ChartSettings&) {}, 0, kChartNoData, false},
      {"negative count", [](ChartSettings&) {}, -3, kChartNoData, false},
      {"window without room", [](ChartSettings& s) { s.chart_window = {10, 10, 40, 30, false, 1, 0}; }, 2,
       kChartDataWindowTooSmall, false},
      {"window upside down", [](ChartSettings& s) { s.chart_window = {300, 300, 10, 10, false, 1, 0}; }, 2,
       kChartDataWindowTooSmall, false},
      {"chart kind 0", [](ChartSettings& s) { s.chart_kind = 0; }, 2, kChartBadType, false},
      {"chart kind 6", [](ChartSettings& s) { s.chart_kind = 6; }, 2, kChartBadType, false},
      {"legend window", [](ChartSettings& s) {
         s.legend.shown = s.legend.user_placed = true;
         // The right edge, 40, lies left of the left edge, 50, so this is no rectangle.
         s.legend.legend_window = {50, 50, 40, 60, true, 1, 0};
       }, 2, kChartBadLegendWindow, false},
      {"style 3", [](ChartSettings& s) { s.chart_style = 3; }, 2, kChartBadStyle, true},
      {"log base 0", [](ChartSettings& s) { s.value_axis.range_type = kLogAxis; s.value_axis.log_base = 0; }, 2,
       kChartBadLogBase, true},
      {"fixed scale, factor 0", [](ChartSettings& s) {
         s.value_axis.auto_scale = false;
         s.value_axis.scale_max = 10;
         s.value_axis.scale_factor = 0;
       }, 2, kChartZeroScaleFactor, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartSettings s = LinearSettings(0, 100, 319, 400, 0.0f);
    c.change(s);
    // Two values and labels are supplied whatever the case's count, so a count of 0 or -3 has to
    // be refused by the count alone.
    const ChartLayout L = Layout(s, Labels(2), Slots({2.0f, 5.0f}), c.count);
    EXPECT_EQ(L.outcome, c.outcome);
    EXPECT_EQ(!L.columns.empty(), c.laid_out);
  }
}

TEST(ChartLayoutTest, PaletteFollowsTheModesHighestColour) {
  struct Case {
    int highest;
    std::vector<uint8_t> entries;  // screen colours of entries 0..15
  };
  // With highest colour 3, entry 5 becomes ((5 - 2) mod 3) + 1 = 1. Entries from 2 on never become
  // 0, so they stay distinct from entry 0 even in a two-colour mode, where they all turn into 1.
  const Case cases[] = {
      {15, {0, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {3, {0, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2}},
      {1, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {255, {0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
  };
  for (const Case& c : cases) {
    const ChartPalette p = DefaultChartPalette(c.highest);
    EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.end()), c.entries) << c.highest;
  }
}

TEST(ChartLayoutTest, TitlesAreCentredAndWrappedToTheWindow) {
  // 37 characters with their leading blanks; 29 without.
  ChartSettings s = HistogramSettings(0, 96, 319, 450);
  ChartLayout wide = Layout(s, Labels(2), Slots({1, 2}), 2);
  // The main title comes first in texts, and when wrapped its lines follow one another; the narrow
  // case relies on that as well.
  const TextItem& t = wide.texts.front();
  EXPECT_EQ(t.text, "Compressed, # Records at time");
  // Two pixels stay free on each side of the 320-pixel window, leaving 316. The 29 characters need
  // 232, so the title starts at 2 + 42 = 44.
  EXPECT_EQ(t.x, 2 + (316 - 29 * 8) / 2);
  // Mode 1: a 160-pixel window holds 19 characters a line.
  s = HistogramSettings(0, 40, 159, 170);
  ChartLayout narrow = Layout(s, Labels(2), Slots({1, 2}), 2, 1);
  // "Compressed, # Records" would need 21 characters and only 19 fit, so the line breaks before
  // "Records".
  EXPECT_EQ(narrow.texts[0].text, "Compressed, #");
  EXPECT_EQ(narrow.texts[1].text, "Records at time");
  // Title lines follow at one cell height, which is 8 rows in this mode.
  EXPECT_EQ(narrow.texts[1].y, narrow.texts[0].y + 8);
}

}  // namespace
}  // namespace tabview
