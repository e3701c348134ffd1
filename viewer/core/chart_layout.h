// The pure part of the chart drawing service: from the settings, the screen
// mode and the values it works out the scale, the data window and where
// every title, label, tick, grid line and column goes.  Drawing the result
// into a framebuffer is chart_draw.cc's business.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/chart_settings.h"
#include "core/screen_mode.h"

namespace tabview {

struct PixelRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive
  bool empty() const { return x2 < x1 || y2 < y1; }
};

// A run of text, left end of its first cell at (x, y).
struct TextItem {
  int x = 0, y = 0;
  std::string text;
  uint8_t colour = 0;
  bool upwards = false;  // turned a quarter left, reading from bottom to top
};

struct LineItem {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // horizontal or vertical
  uint8_t colour = 0;
  bool dotted = false;
};

// One column, or for columns narrower than a pixel the envelope of all the
// columns that share a pixel column.  Rows top..bottom are filled; a flat
// column (a value of 0 at the base, or on a log axis the base itself) fills
// the one row just above the base; any other value at the base's row is a
// stub of a few rows.
struct ColumnItem {
  int x1 = 0, x2 = 0;
  int top = 0, bottom = 0;
  bool flat = false;
};

struct ValueScale {
  float low = 0, high = 0;   // ends, in axis units (powers on a log axis)
  float step = 0;            // tick spacing, in axis units
  float base = 0;            // where columns start, in axis units
};

struct ChartLayout {
  int16_t outcome = kChartOk;  // what DrawChart reports
  PixelRect chart_window;
  PixelRect data_window;       // columns live here; axes lie just outside
  ValueScale scale;
  int base_y = 0;              // row of the columns' base
  uint8_t background = 0, border_colour = 0, column_colour = 0;
  bool border = false;
  std::vector<TextItem> texts;
  std::vector<LineItem> lines;    // grid lines first, then axes and ticks
  std::vector<ColumnItem> columns;
  int labels_shown = 0;           // category labels drawn
};

// Screen colour of chart palette entry `entry` in a mode whose highest
// colour number is `highest`: 0 -> 0, 1 -> highest, k -> ((k - 2) mod
// highest) + 1.
uint8_t ChartColour(int entry, int highest);

// Screen colours of chart palette entries 0..15.
using ChartPalette = std::array<uint8_t, 16>;
ChartPalette DefaultChartPalette(int highest);

// The layout of a column chart of values[1..count] with labels[1..count]
// (slot 0 of both unused; missing slots read as 0 and as empty labels).
// When the outcome is kFirstFatalChartError or more, only `outcome` is set.
// Colour numbers of the settings are entries of `palette` (taken mod 16).
ChartLayout LayoutColumnChart(const ChartSettings& s, const ScreenMode& mode,
                              const ChartPalette& palette,
                              std::span<const std::string> labels,
                              std::span<const float> values, int count);

// Writes the computed layout and scale back into the settings: data window,
// scale ends and tick interval of the value axis.
void WriteBack(const ChartLayout& layout, ChartSettings& s);

// The tick label for a tick at `position` (axis units) on `axis`.
std::string TickLabel(const ChartAxis& axis, float position, float step);

}  // namespace tabview
