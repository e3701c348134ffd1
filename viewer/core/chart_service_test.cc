/*
 * Tests the chart service on its own, through its return codes, its stored error, the settings it
 * writes back and the pixels it paints. The column test does not look at the computed layout:
 * ReadColumns finds the columns again in the framebuffer, inside the data window that the drawing
 * wrote into the settings. Its results are then compared with the values and the scale.
 */
#include "core/chart_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>


namespace tabview {
namespace {

ModeSet AllGraphicsModes() {
  ModeSet b;
  for (int m : {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13}) b.set(m);
  return b;
}

ChartSettings Defaults() {
  ChartSettings s;
  SetChartDefaults(s, kColumnChart, kStyleSideBySide);
  return s;
}

TEST(ChartServiceTest, OpenChartScreenRefusesModesThatCannotBeSet) {
  struct Case {
    int16_t mode;
    ModeSet offered;
    int16_t outcome;
  };
  // The cases cover both conditions for opening: the mode must be known and it must be offered.
  // With -1 the lookup fails first, so the negative number is never turned into an unsigned index
  // into the offered modes.
  const Case cases[] = {
      {12, AllGraphicsModes(), kChartOk},
      {13, AllGraphicsModes(), kChartOk},
      {9, ModeSet().set(10).set(11), kChartBadScreenMode},  // not offered
      {0, AllGraphicsModes(), kChartBadScreenMode},                  // the text screen
      {5, ModeSet().set(5), kChartBadScreenMode},            // no such mode
      {-1, AllGraphicsModes(), kChartBadScreenMode},
  };
  for (const Case& c : cases) {
    ChartService service(c.offered);
    EXPECT_EQ(service.OpenChartScreen(c.mode), c.outcome) << c.mode;
    EXPECT_EQ(service.chart_error(), c.outcome);
    EXPECT_EQ(service.screen() != nullptr, c.outcome == kChartOk);
    // Starting from -1 shows that a service without a screen really writes 0.
    int16_t w = -1, h = -1;
    service.GetChartScreenSize(&w, &h);
    if (c.outcome == kChartOk) {
      EXPECT_EQ(w, FindScreenMode(c.mode)->width);
      EXPECT_EQ(h, FindScreenMode(c.mode)->height);
    } else {
      EXPECT_EQ(w, 0);
    }
  }
}

// Both fatal draws come before the one that succeeds, because the pixel check needs a screen on
// which nothing has been painted yet.
TEST(ChartServiceTest, FailedDrawsLeaveThePixelsAloneAndTheSettingsUnwritten) {
  ChartService service(AllGraphicsModes());
  ASSERT_EQ(service.OpenChartScreen(12), kChartOk);
  const std::vector<std::string> labels = {"", " 1", " 2"};
  const std::vector<float> values = {0.0f, 1.0f, 2.0f};

  ChartSettings s = Defaults();
  s.chart_window = {0, 96, 319, 450, true, 1, 0};
  EXPECT_EQ(service.DrawChart(s, labels, values, 0), kChartNoData);
  // Only 21 by 15 pixels, which leaves no room for the data once the chart's other parts are
  // placed.
  s.chart_window = {0, 96, 20, 110, true, 1, 0};
  EXPECT_EQ(service.DrawChart(s, labels, values, 2), kChartDataWindowTooSmall);
  EXPECT_TRUE(std::all_of(service.screen()->pixels().begin(), service.screen()->pixels().end(),
                          [](uint8_t p) { return p == 0; }));
  // Still the default 0, as a fatal outcome returns before the layout is written back.
  EXPECT_EQ(s.data_window.x2, 0);

  // A style outside 1..2 still draws and reports it; the next call clears it.
  s.chart_window = {0, 96, 319, 450, true, 1, 0};
  s.chart_style = 7;
  EXPECT_EQ(service.DrawChart(s, labels, values, 2), kChartBadStyle);
  // Unlike after the fatal outcomes, the data window has been filled in although the call reported
  // an error.
  EXPECT_GT(s.data_window.x2, s.data_window.x1);
  EXPECT_EQ(service.SetChartDefaults(s, kColumnChart, kStyleSideBySide), kChartOk);
  EXPECT_EQ(service.chart_error(), kChartOk);
  EXPECT_EQ(service.SetChartDefaults(s, 9, kStyleSideBySide), kChartBadType);
}

TEST(ChartServiceTest, PaletteCallsNeedAScreenAndSixteenEntries) {
  ChartService service(AllGraphicsModes());
  std::array<uint8_t, 16> p{};
  EXPECT_EQ(service.GetPaletteDef(&p), kChartPaletteNotReady);
  ASSERT_EQ(service.OpenChartScreen(1), kChartOk);
  EXPECT_EQ(service.GetPaletteDef(&p), kChartOk);
  EXPECT_EQ(p[1], 3);  // mode 1: the highest colour is 3
  const std::vector<uint8_t> short_list(15, 1);
  EXPECT_EQ(service.SetPaletteDef(short_list), kChartBadPalette);
  std::array<uint8_t, 16> mine{};
  mine.fill(2);
  // The fill value 2 differs from the 3 read before, so reading it back shows that the palette was
  // replaced.
  EXPECT_EQ(service.SetPaletteDef(mine), kChartOk);
  EXPECT_EQ(service.GetPaletteDef(&p), kChartOk);
  EXPECT_EQ(p[5], 2);
}

// Columns read back from the pixels along one row just above the base:
// runs of the column colour, each with its height.
struct Column {
  // Both x ends are inclusive, and the height counts pixels.
  int x1, x2, height;
};

// Scans the bottom row of the data window from left to right and extends the current run while the
// colour continues. Columns that touched would merge into one run, and a column without a pixel on
// that row would be missed; either way the number of columns would come out wrong. The height is
// measured at the left edge of a run only.
std::vector<Column> ReadColumns(const Framebuffer& fb, const ChartSettings& s, uint8_t colour) {
  std::vector<Column> out;
  const int y = s.data_window.y2;
  for (int x = s.data_window.x1; x <= s.data_window.x2; ++x) {
    if (fb.At(x, y) != colour) continue;
    if (!out.empty() && out.back().x2 == x - 1) {
      out.back().x2 = x;
      continue;
    }
    int top = y;
    while (top - 1 >= s.data_window.y1 && fb.At(x, top - 1) == colour) --top;
    // Both ends count: from top = 91 down to y = 100 is a height of 10.
    out.push_back({x, x, y - top + 1});
  }
  return out;
}

TEST(ChartServiceTest, ColumnsReadBackFromThePixels) {
  struct Case {
    int16_t mode;
    std::vector<float> values;  // slot 0 first
  };
  const Case cases[] = {
      {12, {0, 1, 2, 4, 3}},
      {1, {0, 2, 6, 4}},
      {2, {0, 5, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ChartService service(AllGraphicsModes());
    ASSERT_EQ(service.OpenChartScreen(c.mode), kChartOk);
    int16_t w, h;
    service.GetChartScreenSize(&w, &h);
    ChartSettings s = Defaults();
    s.chart_window = {0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1), true, 1, 0};
    const int n = static_cast<int>(c.values.size()) - 1;
    // Slot 0 is unused, as in the values, so n columns need n + 1 entries; empty labels are enough
    // here.
    std::vector<std::string> labels(n + 1);
    ASSERT_EQ(service.DrawChart(s, labels, c.values, n), kChartOk);
    // The service is new and its palette untouched, so the column colour can be looked up in the
    // default palette of the mode.
    const uint8_t colour = DefaultChartPalette(FindScreenMode(c.mode)->colours - 1)[s.series_colour];
    const std::vector<Column> cols = ReadColumns(*service.screen(), s, colour);
    ASSERT_EQ(static_cast<int>(cols.size()), n);
    // Heights in proportion to the values (the scale starts at 0).
    const float high = s.value_axis.scale_max;
    // An expected column is its share of this height: with a scale up to 5 and 200 rows, the value
    // 4 should give 160 pixels, give or take one for rounding.
    const int height = s.data_window.y2 - s.data_window.y1 + 1;
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(cols[i].height, c.values[i + 1] / high * height, 1.0) << i;
    // Equal widths, left to right, none touching.
    for (int i = 1; i < n; ++i) {
      // Demands at least one free pixel between neighbours: after a column ending at x = 50 the
      // next may start at 52, not at 51.
      EXPECT_GT(cols[i].x1, cols[i - 1].x2 + 1);
      EXPECT_NEAR(cols[i].x2 - cols[i].x1, cols[0].x2 - cols[0].x1, 1);
    }
  }
}

}  // namespace
}  // namespace tabview
