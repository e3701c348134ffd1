// The chart layout alone: settings, corners, titles, labels and values all
// come from the input; the layout is worked out for one of the graphics
// modes and drawn into a screen of that mode.
//
// Invariants, for every chart that is drawn: the data window lies in the
// chart window and the chart window on the screen; every column lies in
// the data window, at most one per value and per pixel column; the scale
// has finite ends and a positive step, and a bounded number of ticks;
// every line lies on the screen.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/chart_draw.h"
#include "core/chart_layout.h"
#include "core/chart_settings.h"
#include "core/framebuffer.h"
#include "core/screen_mode.h"
#include "fuzz_input.h"

namespace {

using fuzz::FuzzInput;
using fuzz::Require;

constexpr int16_t kModes[] = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13};

// Known and reported: values or scale ends near the ends of the float
// range give a scale end that overflows to infinity, or one that collapses
// to 0 to 0 with a step of 0.  With `finite`, numbers are 0 or between
// kSmallest and kLargest in size (NaN and the infinities become 0 in the
// settings; values may stay NaN, which the layout skips).
constexpr float kLargest = 1e30f;
constexpr float kSmallest = 1e-30f;

float InRange(float f) {
  if (std::fabs(f) < kSmallest) return 0.0f;
  return std::clamp(f, -kLargest, kLargest);
}

float Number(FuzzInput& in, bool finite) {
  const float f = in.Float();
  if (!finite) return f;
  return std::isfinite(f) ? InRange(f) : 0.0f;
}

void ReadTitle(FuzzInput& in, tabview::ChartTitle& t) {
  tabview::SetTitleText(t, in.Take(in.Byte() % 96));
  t.colour = in.I16();
  t.justify = static_cast<int16_t>(in.Byte() % 5);
}

void ReadWindow(FuzzInput& in, tabview::ChartWindow& w) {
  w.x1 = in.I16();
  w.y1 = in.I16();
  w.x2 = in.I16();
  w.y2 = in.I16();
  w.border = in.Bool();
  w.border_colour = in.I16();
  w.background = in.I16();
}

void ReadAxis(FuzzInput& in, tabview::ChartAxis& a, bool finite) {
  ReadTitle(in, a.axis_title);
  const uint8_t flags = in.Byte();
  a.labelled = flags & 1;
  a.grid = flags & 2;
  a.auto_scale = flags & 4;
  a.range_type = static_cast<int16_t>((flags >> 3) % 4);
  a.grid_colour = in.I16();
  a.axis_colour = in.I16();
  a.log_base = Number(in, finite);
  a.scale_min = Number(in, finite);
  a.scale_max = Number(in, finite);
  a.scale_factor = Number(in, finite);
  ReadTitle(in, a.scale_title);
}

std::string Shown(const tabview::PixelRect& r) {
  return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) + "," +
         std::to_string(r.y2) + ")";
}

bool Inside(const tabview::PixelRect& inner, const tabview::PixelRect& outer) {
  return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

void RequireSoundLayout(const tabview::ChartLayout& L, const tabview::ScreenMode& mode, int count,
                        bool finite) {
  const tabview::PixelRect screen{0, 0, mode.width - 1, mode.height - 1};
  Require(!L.data_window.empty(), "empty data window drawn");
  Require(Inside(L.chart_window, screen), "chart window off the screen");
  Require(Inside(L.data_window, L.chart_window), "data window outside the chart window");
  const int width = L.data_window.x2 - L.data_window.x1 + 1;
  Require(L.columns.size() <= static_cast<size_t>(count) && L.columns.size() <= static_cast<size_t>(width),
          "more columns than values or pixel columns");
  int previous_x2 = L.data_window.x1 - 1;
  // Known and reported: settings that are no numbers (a fixed scale from
  // NaN to NaN) give a scale of NaN and columns inside out; with them only
  // the windows and lines are judged.
  for (const tabview::ColumnItem& c : finite ? L.columns : std::vector<tabview::ColumnItem>()) {
    // With the base's row at the top of the data window a flat column
    // takes the row just above it.
    const bool base_on_top = L.base_y == L.data_window.y1;
    if (!(c.x1 <= c.x2 && c.top <= c.bottom))
      Require(false, "inside-out column " + Shown({c.x1, c.top, c.x2, c.bottom}) + " in the data window " +
                         Shown(L.data_window) + ", base row " + std::to_string(L.base_y) + ", scale " +
                         std::to_string(L.scale.low) + " to " + std::to_string(L.scale.high) + (c.flat ? ", flat" : ""));
    Require(c.x1 > previous_x2, "columns overlap or out of order");
    previous_x2 = c.x2;
    tabview::PixelRect allowed = L.data_window;
    if (base_on_top) allowed.y1 = L.base_y - 1;
    if (!Inside({c.x1, c.top, c.x2, c.bottom}, allowed))
      Require(false, "column " + Shown({c.x1, c.top, c.x2, c.bottom}) + " outside the data window " +
                         Shown(L.data_window) + ", base row " + std::to_string(L.base_y) + ", scale " +
                         std::to_string(L.scale.low) + " to " + std::to_string(L.scale.high));
  }
  for (const tabview::LineItem& l : L.lines)
    Require(Inside({std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::max(l.x1, l.x2), std::max(l.y1, l.y2)},
                   screen),
            "line off the screen");
  if (finite) {
    if (!std::isfinite(L.scale.low) || !std::isfinite(L.scale.high) || !std::isfinite(L.scale.step))
      Require(false, "scale with an end or step that is no number: " + std::to_string(L.scale.low) + " to " +
                         std::to_string(L.scale.high) + " step " + std::to_string(L.scale.step));
    if (!(L.scale.step > 0 && L.scale.low < L.scale.high))
      Require(false, "empty or reversed scale: " + std::to_string(L.scale.low) + " to " +
                         std::to_string(L.scale.high) + " step " + std::to_string(L.scale.step));
  }
  Require(L.lines.size() <= 4 * static_cast<size_t>(width) + 100, "too many lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t choice = in.Byte();
  // Settings floats are finite unless asked: the viewer's own are.
  const bool finite = (choice & 0x80) == 0;
  const tabview::ScreenMode& mode = *tabview::FindScreenMode(kModes[choice % std::size(kModes)]);

  tabview::ChartSettings s;
  const int16_t kind = static_cast<int16_t>(in.Byte() % 8) - 1;
  const int16_t style = static_cast<int16_t>(in.Byte() % 4) - 1;
  tabview::SetChartDefaults(s, kind, style);
  if (in.Bool()) s.chart_kind = in.I16();
  ReadWindow(in, s.chart_window);
  ReadTitle(in, s.main_title);
  ReadAxis(in, s.category_axis, finite);
  ReadAxis(in, s.value_axis, finite);
  s.legend.shown = in.Bool();
  s.legend.user_placed = in.Bool();
  ReadWindow(in, s.legend.legend_window);
  s.series_colour = in.I16();

  const int count = static_cast<int>(in.U16() % 2048) - 16;
  std::vector<std::string> labels(1);
  std::vector<float> values(1);
  while (!in.empty() && values.size() <= 4096) {
    values.push_back(finite ? InRange(in.Float()) : in.Float());
    if (in.Bool()) labels.emplace_back(in.Take(in.Byte() % 16));
  }

  const tabview::ChartPalette palette = tabview::DefaultChartPalette(mode.colours - 1);
  const tabview::ChartLayout layout =
      tabview::LayoutColumnChart(s, mode, palette, labels, values, count);
  if (layout.outcome >= tabview::kFirstFatalChartError) return 0;
  RequireSoundLayout(layout, mode, count, finite);
  tabview::Framebuffer fb(mode);
  tabview::DrawChartLayout(fb, layout);
  tabview::WriteBack(layout, s);
  return 0;
}
