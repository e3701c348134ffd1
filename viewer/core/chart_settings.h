// The settings record of the chart drawing service and its outcome codes.
// The viewer sets a few fields; the service fills in the rest and writes the
// layout and scale it computed back into the record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabview {

// Outcome codes left in the service's chart error (0 = success).  Codes
// from kFirstFatalChartError up mean that nothing was drawn.
enum ChartErrorCode : int16_t {
  kChartOk = 0,
  kChartBadLogBase = 15,        // logarithmic axis with LogBase <= 0 (10 used)
  kChartZeroScaleFactor = 20,   // fixed scale with ScaleFactor 0 (1 used)
  kChartBadScreenMode = 25,     // mode cannot be set or is not supported
  kChartBadStyle = 30,          // style outside 1..2 (1 used)
  kFirstFatalChartError = 100,
  kChartDataWindowTooSmall = 105,
  kChartBadLegendWindow = 110,
  kChartBadType = 135,
  kChartTooFewSeries = 155,
  kChartNoData = 160,
  kChartBadPalette = 165,
  kChartPaletteNotReady = 170,
  kChartNoFontRoom = 175,
  kChartUnexpected = 200,       // plus the underlying failure's number
};

enum ChartKind : int16_t { kBarChart = 1, kColumnChart = 2, kLineChart = 3, kScatterChart = 4, kPieChart = 5 };
enum ChartStyle : int16_t { kStyleSideBySide = 1, kStyleStacked = 2 };
enum AxisRange : int16_t { kLinearAxis = 1, kLogAxis = 2 };
enum Justify : int16_t { kJustifyLeft = 1, kJustifyCentre = 2, kJustifyRight = 3 };

constexpr size_t kTitleLength = 70;

struct ChartTitle {
  std::string text = std::string(kTitleLength, ' ');  // blank-padded
  int16_t colour = 1;   // chart palette entry
  int16_t justify = kJustifyCentre;
  int16_t font = 1;     // 1 = the PC font of the screen mode, the only one
};

// Sets `title`'s text, blank-padded or cut to kTitleLength characters.
void SetTitleText(ChartTitle& title, std::string_view text);

struct ChartWindow {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // pixel corners, inclusive
  bool border = true;
  int16_t border_colour = 1;
  int16_t background = 0;
};

struct ChartAxis {
  ChartTitle axis_title;
  bool labelled = true;           // category labels / tick labels drawn
  bool grid = false;              // grid lines across the data window
  int16_t grid_colour = 8;
  int16_t axis_colour = 1;
  int16_t range_type = kLinearAxis;
  float log_base = 10.0f;
  bool auto_scale = true;
  float scale_min = 0.0f;         // on a logarithmic axis: powers of log_base
  float scale_max = 0.0f;
  float scale_factor = 1.0f;      // tick labels show value / scale_factor
  ChartTitle scale_title;         // shown above the tick labels when not blank
  float tick_interval = 0.0f;     // written back: distance between ticks
};

struct ChartLegend {
  bool shown = false;
  bool user_placed = false;       // legend_window holds its corners
  ChartWindow legend_window;      // the LegendWindow
};

struct ChartSettings {
  int16_t chart_kind = kColumnChart;
  int16_t chart_style = kStyleSideBySide;
  ChartWindow chart_window;
  ChartWindow data_window;        // written back: the columns' area
  ChartTitle main_title;
  ChartAxis category_axis;
  ChartAxis value_axis;
  ChartLegend legend;
  int16_t series_colour = 11;     // chart palette entry of the columns
};

// Resets `s` to the defaults for a chart of `kind` and `style` and returns
// the outcome: kChartBadType (s untouched) for a kind outside 1..5,
// kChartBadStyle (style 1 used) for a style outside 1..2.
int16_t SetChartDefaults(ChartSettings& s, int16_t kind, int16_t style);

}  // namespace tabview
