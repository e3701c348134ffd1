#include "core/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace tabview {
namespace {

constexpr int kGlyphWidth = 8;
constexpr int kPad = 2;   // between the chart window's edge and its contents
constexpr int kTick = 3;  // length of a tick mark

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

int TextWidth(std::string_view s) { return static_cast<int>(s.size()) * kGlyphWidth; }

// Words of `text` in lines of at most `max_chars` characters, at most
// `max_lines` lines (a word longer than a line is cut).
std::vector<std::string> WrapWords(std::string_view text, size_t max_chars, size_t max_lines) {
  std::vector<std::string> lines;
  if (max_chars == 0) return lines;
  std::string line;
  text = Trim(text);
  while (!text.empty()) {
    const size_t end = text.find(' ');
    std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : Trim(text.substr(end));
    while (word.size() > max_chars) {
      if (!line.empty()) lines.push_back(std::move(line)), line.clear();
      lines.emplace_back(word.substr(0, max_chars));
      word.remove_prefix(max_chars);
    }
    if (word.empty()) continue;
    if (line.empty()) {
      line.assign(word);
    } else if (line.size() + 1 + word.size() <= max_chars) {
      line += ' ';
      line += word;
    } else {
      lines.push_back(std::move(line));
      line.assign(word);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  if (lines.size() > max_lines) lines.resize(max_lines);
  return lines;
}

double NiceStep(double raw) {
  if (!(raw > 0) || !std::isfinite(raw)) return 1.0;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / mag;
  const double nice = f <= 1.0 + 1e-9 ? 1.0 : f <= 2.0 + 1e-9 ? 2.0 : f <= 5.0 + 1e-9 ? 5.0 : 10.0;
  return nice * mag;
}

double LogOf(double v, double base) {
  if (base == 2.0) return std::log2(v);
  if (base == 10.0) return std::log10(v);
  return std::log(v) / std::log(base);
}

std::string Number(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// The value axis scale: ends rounded outward to whole ticks, at most
// `max_intervals` tick intervals.
ValueScale ComputeScale(const ChartAxis& axis, bool log, double vmin, double vmax,
                        bool any_value, int max_intervals) {
  double lo = axis.scale_min, hi = axis.scale_max;
  if (axis.auto_scale && any_value) {
    const double range = vmax - vmin;
    if (vmin < 0) lo = vmin - 0.01 * range;
    if (vmax > 0) hi = vmax + 0.01 * range;
  }
  if (hi < lo) std::swap(lo, hi);
  if (!(hi > lo)) hi = lo + (std::fabs(lo) > 0 ? std::fabs(lo) : 1.0);
  const double raw = (hi - lo) / std::max(1, max_intervals);
  double step = log ? std::max(1.0, std::ceil(raw - 1e-9)) : NiceStep(raw);
  if (axis.auto_scale) {
    lo = std::floor(lo / step + 1e-6) * step;
    hi = std::ceil(hi / step - 1e-6) * step;
    if (!(hi > lo)) hi = lo + step;
  }
  ValueScale s;
  s.low = static_cast<float>(lo);
  s.high = static_cast<float>(hi);
  s.step = static_cast<float>(step);
  if (log)
    s.base = s.low;
  else
    s.base = s.low <= 0 && s.high >= 0 ? 0.0f : s.low > 0 ? s.low : s.high;
  return s;
}

int Justified(int16_t justify, int left, int right, int width) {
  switch (justify) {
    case kJustifyLeft: return left;
    case kJustifyRight: return right - width + 1;
    default: return left + (right - left + 1 - width) / 2;
  }
}

}  // namespace

uint8_t ChartColour(int entry, int highest) {
  entry = ((entry % 16) + 16) % 16;
  if (entry == 0 || highest <= 0) return 0;
  if (entry == 1) return static_cast<uint8_t>(highest);
  return static_cast<uint8_t>((entry - 2) % highest + 1);
}

std::string TickLabel(const ChartAxis& axis, float position, float step) {
  if (axis.range_type == kLogAxis) {
    const double base = axis.log_base > 0 && axis.log_base != 1.0f ? axis.log_base : 10.0;
    const double v = std::pow(base, static_cast<double>(position));
    if (std::fabs(v - std::round(v)) < 1e-6 * std::max(1.0, std::fabs(v)) && std::fabs(v) < 1e9)
      return Number(std::round(v), 0);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
  }
  const double factor = axis.scale_factor != 0 ? axis.scale_factor : 1.0;
  const double shown_step = std::fabs(step / factor);
  int decimals = 0;
  if (shown_step > 0 && shown_step < 1) decimals = static_cast<int>(std::ceil(-std::log10(shown_step) - 1e-6));
  return Number(position / factor, std::min(decimals, 6));
}

ChartPalette DefaultChartPalette(int highest) {
  ChartPalette p{};
  for (int k = 0; k < 16; ++k) p[k] = ChartColour(k, highest);
  return p;
}

ChartLayout LayoutColumnChart(const ChartSettings& s, const ScreenMode& mode,
                              const ChartPalette& palette,
                              std::span<const std::string> labels,
                              std::span<const float> values, int count) {
  ChartLayout L;
  // Outcomes that stop the chart come first.
  if (count <= 0) { L.outcome = kChartNoData; return L; }
  if (s.chart_kind < kBarChart || s.chart_kind > kPieChart) { L.outcome = kChartBadType; return L; }
  if (s.legend.shown && s.legend.user_placed) {
    const ChartWindow& w = s.legend.legend_window;
    if (w.x1 < 0 || w.y1 < 0 || w.x1 >= w.x2 || w.y1 >= w.y2 || w.x2 >= mode.width || w.y2 >= mode.height) {
      L.outcome = kChartBadLegendWindow;
      return L;
    }
  }
  int16_t warning = kChartOk;
  if (s.chart_style < kStyleSideBySide || s.chart_style > kStyleStacked) warning = kChartBadStyle;
  ChartAxis vaxis = s.value_axis;
  const bool log = vaxis.range_type == kLogAxis;
  if (log && (vaxis.log_base <= 0 || vaxis.log_base == 1.0f)) {
    if (warning == kChartOk) warning = kChartBadLogBase;
    vaxis.log_base = 10.0f;
  }
  if (!vaxis.auto_scale && vaxis.scale_factor == 0) {
    if (warning == kChartOk) warning = kChartZeroScaleFactor;
    vaxis.scale_factor = 1.0f;
  }

  auto colour = [&](int entry) { return palette[((entry % 16) + 16) % 16]; };
  const int ch = mode.cell_height;
  L.background = colour(s.chart_window.background);
  L.border = s.chart_window.border;
  L.border_colour = colour(s.chart_window.border_colour);
  L.column_colour = colour(s.series_colour);
  const uint8_t axis_colour = colour(vaxis.axis_colour);

  // The chart window, kept on the screen.
  PixelRect win{std::max<int>(0, s.chart_window.x1), std::max<int>(0, s.chart_window.y1),
                std::min<int>(mode.width - 1, s.chart_window.x2),
                std::min<int>(mode.height - 1, s.chart_window.y2)};
  L.chart_window = win;
  PixelRect inner{win.x1 + kPad, win.y1 + kPad, win.x2 - kPad, win.y2 - kPad};
  const int inner_width = inner.x2 - inner.x1 + 1;

  // Rows from the top: main title, scale title, data; from the bottom:
  // category axis title, category labels, ticks, the axis.
  int top = inner.y1;
  const std::vector<std::string> title_lines =
      WrapWords(s.main_title.text, std::max(0, inner_width) / kGlyphWidth, 3);
  const uint8_t title_colour = colour(s.main_title.colour);
  for (const std::string& line : title_lines) {
    L.texts.push_back({Justified(s.main_title.justify, inner.x1, inner.x2, TextWidth(line)), top,
                       line, title_colour, false});
    top += ch;
  }
  if (!title_lines.empty()) top += ch / 2;
  std::string scale_title(Trim(vaxis.scale_title.text));
  if (log) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Log %g", static_cast<double>(vaxis.log_base));
    scale_title = buf;
  }
  const int scale_title_y = top;
  const int titles_bottom = top;  // what lies below is free left of the axis
  top += scale_title.empty() ? ch / 2 : ch + ch / 2;

  int bottom = inner.y2;
  const std::string cat_title(Trim(s.category_axis.axis_title.text));
  int cat_title_y = 0;
  if (!cat_title.empty()) {
    cat_title_y = bottom - ch + 1;
    bottom -= ch;
  }
  const bool cat_labelled = s.category_axis.labelled;
  // The lowest tick label reaches half a row below the axis; category
  // labels start below it and below the tick marks.
  int label_y = 0;
  if (cat_labelled) {
    label_y = bottom - ch + 1;
    bottom = label_y - std::max(kTick + 2, ch / 2 + 1);
  } else {
    bottom -= std::max(kTick, ch / 2);
  }
  const int axis_y = bottom;  // the category axis line
  PixelRect data;
  data.y1 = top;
  data.y2 = axis_y - 1;

  // The scale, from the values and the data window's height.
  const float* v = values.data();
  auto value_at = [&](int slot) -> double {
    return slot < static_cast<int>(values.size()) ? static_cast<double>(v[slot]) : 0.0;
  };
  auto axis_units = [&](double x) -> double {
    if (!log) return x;
    return x > 0 ? LogOf(x, vaxis.log_base) : std::numeric_limits<double>::quiet_NaN();
  };
  double vmin = std::numeric_limits<double>::infinity(), vmax = -vmin;
  for (int i = 1; i <= count; ++i) {
    const double t = axis_units(value_at(i));
    if (!std::isfinite(t)) continue;
    vmin = std::min(vmin, t);
    vmax = std::max(vmax, t);
  }
  const bool any_value = vmin <= vmax;
  const int data_height = data.y2 - data.y1 + 1;
  const int max_intervals = std::clamp(data_height / (ch + ch / 2), 1, 10);
  L.scale = ComputeScale(vaxis, log, vmin, vmax, any_value, max_intervals);
  const double lo = L.scale.low, hi = L.scale.high;
  auto row_of = [&](double t) {
    t = std::clamp(t, lo, hi);
    return data.y2 + 1 - static_cast<int>(std::lround((t - lo) / (hi - lo) * data_height));
  };

  // Tick labels decide how much room the value axis takes on the left.
  const int ticks = static_cast<int>(std::lround((hi - lo) / L.scale.step));
  std::vector<std::string> tick_labels;
  size_t tick_chars = 0;
  for (int i = 0; i <= ticks; ++i) {
    tick_labels.push_back(vaxis.labelled ? TickLabel(vaxis, static_cast<float>(lo + i * L.scale.step), L.scale.step)
                                         : std::string());
    tick_chars = std::max(tick_chars, tick_labels.back().size());
  }
  int left = inner.x1;
  const std::string value_title(Trim(vaxis.axis_title.text));
  // The value axis title reads upwards beside the tick labels, in as many
  // columns as its words need (at most three).
  const int value_title_x = left;
  const int title_room = std::max(0, (inner.y2 - titles_bottom + 1) / kGlyphWidth);
  const std::vector<std::string> value_title_lines =
      value_title.empty() ? std::vector<std::string>() : WrapWords(value_title, title_room, 3);
  const int title_pitch = ch + 2;  // a little space between the columns
  left += static_cast<int>(value_title_lines.size()) * title_pitch;
  const int tick_label_right = left + static_cast<int>(tick_chars) * kGlyphWidth - 1;
  left = tick_label_right + 2 + kTick;
  const int axis_x = left;  // the value axis line
  data.x1 = axis_x + 1;
  data.x2 = inner.x2 - 2;
  if (data.empty() || data_height <= 0) { L.outcome = kChartDataWindowTooSmall; return L; }
  L.data_window = data;
  L.outcome = warning;
  const uint8_t text_colour = axis_colour;

  if (!scale_title.empty())
    L.texts.push_back({std::max(inner.x1, tick_label_right - TextWidth(scale_title) + 1), scale_title_y,
                       scale_title, colour(vaxis.scale_title.colour), false});
  for (size_t i = 0; i < value_title_lines.size(); ++i) {
    const std::string& t = value_title_lines[i];
    const int y = std::clamp(data.y1 + (data_height - TextWidth(t)) / 2, titles_bottom,
                             std::max(titles_bottom, inner.y2 - TextWidth(t) + 1));
    L.texts.push_back({value_title_x + static_cast<int>(i) * title_pitch, y, t, colour(vaxis.axis_title.colour), true});
  }

  // Grid lines, then ticks with their labels.
  const uint8_t grid_colour = colour(vaxis.grid_colour);
  for (int i = 0; i <= ticks; ++i) {
    const int y = row_of(lo + i * L.scale.step);
    if (vaxis.grid && y <= data.y2) L.lines.push_back({data.x1, y, data.x2, y, grid_colour, true});
  }
  for (int i = 0; i <= ticks; ++i) {
    const int y = row_of(lo + i * L.scale.step);
    L.lines.push_back({axis_x - kTick, y, axis_x - 1, y, axis_colour, false});
    const std::string& t = tick_labels[i];
    if (!t.empty())
      L.texts.push_back({tick_label_right - TextWidth(t) + 1, y - ch / 2, t, text_colour, false});
  }
  L.lines.push_back({axis_x, data.y1, axis_x, axis_y, axis_colour, false});
  L.lines.push_back({axis_x, axis_y, data.x2, axis_y, axis_colour, false});

  // Columns: one per value, or per pixel column the envelope of the values
  // that share it.
  const int width = data.x2 - data.x1 + 1;
  const double slot = static_cast<double>(width) / count;
  L.base_y = row_of(L.scale.base);
  auto rows_of = [&](int slot_index, ColumnItem& c) {
    const double t = axis_units(value_at(slot_index));
    const int y = std::isfinite(t) ? row_of(t) : L.base_y;
    c.flat = y == L.base_y;
    if (y < L.base_y) { c.top = y; c.bottom = L.base_y - 1; }
    else if (y > L.base_y) { c.top = L.base_y; c.bottom = y - 1; }
    else { c.top = c.bottom = L.base_y - 1; }
  };
  if (slot >= 1.0) {
    const int gap = slot >= 4.0 ? std::max(1, static_cast<int>(slot * 0.25)) : 0;
    L.columns.reserve(count);
    for (int i = 0; i < count; ++i) {
      ColumnItem c;
      c.x1 = data.x1 + static_cast<int>(std::floor(i * slot)) + gap / 2;
      c.x2 = data.x1 + static_cast<int>(std::floor((i + 1) * slot)) - 1 - (gap - gap / 2);
      if (c.x2 < c.x1) c.x2 = c.x1;
      rows_of(i + 1, c);
      L.columns.push_back(c);
    }
  } else {
    L.columns.reserve(width);
    int current = -1;
    for (int i = 0; i < count; ++i) {
      const int x = data.x1 + std::min(width - 1, static_cast<int>(std::floor(i * slot)));
      ColumnItem c;
      rows_of(i + 1, c);
      c.x1 = c.x2 = x;
      if (x != current) {
        L.columns.push_back(c);
        current = x;
      } else {
        ColumnItem& e = L.columns.back();
        e.top = std::min(e.top, c.top);
        e.bottom = std::max(e.bottom, c.bottom);
        e.flat = e.flat && c.flat;
      }
    }
  }

  // Category labels: every k-th, so that neighbours keep a character's gap.
  if (cat_labelled) {
    int widest = 0;
    const int n_labels = static_cast<int>(labels.size());
    auto label_at = [&](int slot_index) -> std::string_view {
      return slot_index < n_labels ? Trim(labels[slot_index]) : std::string_view();
    };
    for (int i = 1; i <= count; ++i) widest = std::max(widest, TextWidth(label_at(i)));
    if (widest > 0) {
      const int k = std::max(1, static_cast<int>(std::ceil((widest + kGlyphWidth) / slot - 1e-9)));
      const uint8_t label_colour = colour(s.category_axis.axis_colour);
      for (int i = 0; i < count; i += k) {
        const std::string_view t = label_at(i + 1);
        const int centre = data.x1 + static_cast<int>(std::floor((i + 0.5) * slot));
        const int x = centre - TextWidth(t) / 2;
        L.lines.push_back({centre, axis_y + 1, centre, axis_y + kTick, axis_colour, false});
        if (t.empty() || x < inner.x1 || x + TextWidth(t) - 1 > inner.x2) continue;
        L.texts.push_back({x, label_y, std::string(t), label_colour, false});
        ++L.labels_shown;
      }
    }
  }
  if (!cat_title.empty()) {
    const std::string t = cat_title.substr(0, static_cast<size_t>(std::max(0, inner_width) / kGlyphWidth));
    int x = data.x1 + (width - TextWidth(t)) / 2;
    x = std::clamp(x, inner.x1, std::max(inner.x1, inner.x2 - TextWidth(t) + 1));
    L.texts.push_back({x, cat_title_y, t, colour(s.category_axis.axis_title.colour), false});
  }
  return L;
}

void WriteBack(const ChartLayout& layout, ChartSettings& s) {
  s.data_window.x1 = static_cast<int16_t>(layout.data_window.x1);
  s.data_window.y1 = static_cast<int16_t>(layout.data_window.y1);
  s.data_window.x2 = static_cast<int16_t>(layout.data_window.x2);
  s.data_window.y2 = static_cast<int16_t>(layout.data_window.y2);
  s.value_axis.scale_min = layout.scale.low;
  s.value_axis.scale_max = layout.scale.high;
  s.value_axis.tick_interval = layout.scale.step;
}

}  // namespace tabview
