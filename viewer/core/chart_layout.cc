#include "core/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "core/rounding.h"

namespace tabview {
namespace {

constexpr int kGlyphWidth = 8;
constexpr int kPad = 2;   // between the chart window's edge and its contents
constexpr int kTick = 3;  // length of a tick mark
constexpr int kTitleGap = 2;   // between the columns of the value axis title
constexpr int kStubRows = 3;   // height of a column whose value is at its base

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

// A span of values this much smaller than their size holds nothing a chart
// can show but the noise in the last digits of a float: such values are
// drawn as one value.
constexpr double kNearlyEmptySpan = 1e-4;
// The room left below and above values drawn as one, as a part of their size.
constexpr double kMarginOfOneValue = 0.1;

bool NearlyEmpty(double lo, double hi) {
  const double size = std::max(std::fabs(lo), std::fabs(hi));
  return size > 0 && std::isfinite(size) && hi - lo <= size * kNearlyEmptySpan;
}

// Tick spacing for `lo`..`hi` in at most about `max_intervals` intervals,
// ends rounded outward to whole ticks (in place).
double RoundToTicks(double& lo, double& hi, bool log, bool round_ends, int max_intervals) {
  const double raw = (hi - lo) / std::max(1, max_intervals);
  const double step = log ? std::max(1.0, std::ceil(raw - 1e-9)) : NiceStep(raw);
  if (round_ends) {
    lo = std::floor(lo / step + 1e-6) * step;
    hi = std::ceil(hi / step - 1e-6) * step;
    if (!(hi > lo)) hi = lo + step;
  }
  return step;
}

ValueScale ScaleOf(double lo, double hi, double step, bool log) {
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

// The value axis scale: ends rounded outward to whole ticks, at most
// `max_intervals` tick intervals.  Auto-scaled, the given ends stay unless
// values lie beyond them; but values (and given ends) that are all equal,
// or nearly (see kNearlyEmptySpan), are drawn as one value with a margin of
// a tenth of it on either side, on ticks of 1, 2 or 5 times a power of ten.
ValueScale ComputeScale(const ChartAxis& axis, bool log, double vmin, double vmax,
                        bool any_value, int max_intervals) {
  double lo = axis.scale_min, hi = axis.scale_max;
  if (axis.auto_scale && any_value) {
    const double range = vmax - vmin;
    if (vmin < 0) lo = vmin - 0.01 * range;
    if (vmax > 0) hi = vmax + 0.01 * range;
  }
  if (hi < lo) std::swap(lo, hi);
  if (axis.auto_scale && any_value && !log) {
    const double first = std::min({lo, vmin}), last = std::max({hi, vmax});
    if (NearlyEmpty(first, last)) {
      const double margin = std::max(std::fabs(first), std::fabs(last)) * kMarginOfOneValue;
      lo = first - margin;
      hi = last + margin;
      const double step = RoundToTicks(lo, hi, log, true, max_intervals);
      return ScaleOf(lo, hi, step, log);
    }
  }
  if (!(hi > lo)) hi = lo + (std::fabs(lo) > 0 ? std::fabs(lo) : 1.0);
  const double step = RoundToTicks(lo, hi, log, axis.auto_scale, max_intervals);
  return ScaleOf(lo, hi, step, log);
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

namespace {

// One column chart being laid out, stage by stage: the checked settings,
// the rows of the chart window, the scale, the value axis, the columns and
// the category axis with its title.  Each stage adds its items to `L` in
// drawing order.
class ColumnChartBuilder {
 public:
  ColumnChartBuilder(const ChartSettings& s, const ScreenMode& mode, const ChartPalette& palette,
                     std::span<const std::string> labels, std::span<const float> values, int count)
      : s_(s), mode_(mode), palette_(palette), labels_(labels), values_(values), count_(count),
        ch_(mode.cell_height) {}

  ChartLayout Build() {
    if (!CheckSettings()) return std::move(out_);
    PlaceRows();
    ChooseScale();
    if (!PlaceValueAxis()) { out_.outcome = kChartDataWindowTooSmall; return std::move(out_); }
    out_.data_window = data_;
    out_.outcome = warning_;
    AddValueAxis();
    AddColumns();
    AddCategoryAxis();
    return std::move(out_);
  }

 private:
  uint8_t Colour(int entry) const { return palette_[((entry % 16) + 16) % 16]; }
  double ValueAt(int slot) const {
    return slot < static_cast<int>(values_.size()) ? static_cast<double>(values_[slot]) : 0.0;
  }
  // A value in axis units: its logarithm on a log axis (NaN for none).
  double AxisUnits(double x) const {
    if (!log_) return x;
    return x > 0 ? LogOf(x, vaxis_.log_base) : std::numeric_limits<double>::quiet_NaN();
  }
  // The pixel row of `t` (axis units, clamped to the scale).
  int RowOf(double t) const {
    const double lo = out_.scale.low, hi = out_.scale.high;
    t = std::clamp(t, lo, hi);
    return data_.y2 + 1 - static_cast<int>(RoundHalfAway((t - lo) / (hi - lo) * data_height_));
  }
  double TickAt(int i) const { return static_cast<double>(out_.scale.low) + i * out_.scale.step; }

  bool CheckSettings();
  void PlaceRows();
  void ChooseScale();
  bool PlaceValueAxis();
  void AddValueAxis();
  void ColumnRows(int slot_index, ColumnItem& c) const;
  void Stub(bool up, ColumnItem& c) const;
  void AddColumns();
  void AddCategoryAxis();

  const ChartSettings& s_;
  const ScreenMode& mode_;
  const ChartPalette& palette_;
  std::span<const std::string> labels_;
  std::span<const float> values_;
  const int count_;
  const int ch_;  // height of a text row

  ChartLayout out_;
  // Settings.
  int16_t warning_ = kChartOk;
  ChartAxis vaxis_;
  bool log_ = false;
  uint8_t axis_colour_ = 0;
  // Rows.
  PixelRect inner_;
  std::string scale_title_, cat_title_;
  int scale_title_y_ = 0, titles_bottom_ = 0, cat_title_y_ = 0, label_y_ = 0, axis_y_ = 0;
  PixelRect data_;
  int data_height_ = 0;
  // Value axis.
  int ticks_ = 0;
  std::vector<std::string> tick_labels_;
  std::vector<std::string> value_title_lines_;
  int value_title_x_ = 0, tick_label_right_ = 0, axis_x_ = 0;
  // Columns.
  double slot_ = 0;
};

// Settings: the outcomes that stop the chart (false, with out_.outcome set),
// then the warnings, with the value axis repaired where they allow.
bool ColumnChartBuilder::CheckSettings() {
  if (count_ <= 0) { out_.outcome = kChartNoData; return false; }
  if (s_.chart_kind < kBarChart || s_.chart_kind > kPieChart) { out_.outcome = kChartBadType; return false; }
  if (s_.legend.shown && s_.legend.user_placed) {
    const ChartWindow& w = s_.legend.legend_window;
    if (w.x1 < 0 || w.y1 < 0 || w.x1 >= w.x2 || w.y1 >= w.y2 || w.x2 >= mode_.width || w.y2 >= mode_.height) {
      out_.outcome = kChartBadLegendWindow;
      return false;
    }
  }
  if (s_.chart_style < kStyleSideBySide || s_.chart_style > kStyleStacked) warning_ = kChartBadStyle;
  vaxis_ = s_.value_axis;
  log_ = vaxis_.range_type == kLogAxis;
  if (log_ && (vaxis_.log_base <= 0 || vaxis_.log_base == 1.0f)) {
    if (warning_ == kChartOk) warning_ = kChartBadLogBase;
    vaxis_.log_base = 10.0f;
  }
  if (!vaxis_.auto_scale && vaxis_.scale_factor == 0) {
    if (warning_ == kChartOk) warning_ = kChartZeroScaleFactor;
    vaxis_.scale_factor = 1.0f;
  }
  out_.background = Colour(s_.chart_window.background);
  out_.border = s_.chart_window.border;
  out_.border_colour = Colour(s_.chart_window.border_colour);
  out_.column_colour = Colour(s_.series_colour);
  axis_colour_ = Colour(vaxis_.axis_colour);
  return true;
}

// Corners and plot area: the chart window kept on the screen, and its rows.
// From the top: main title (added here), scale title, data; from the
// bottom: category axis title, category labels, ticks, the axis.
void ColumnChartBuilder::PlaceRows() {
  const PixelRect win{std::max<int>(0, s_.chart_window.x1), std::max<int>(0, s_.chart_window.y1),
                      std::min<int>(mode_.width - 1, s_.chart_window.x2),
                      std::min<int>(mode_.height - 1, s_.chart_window.y2)};
  out_.chart_window = win;
  inner_ = {win.x1 + kPad, win.y1 + kPad, win.x2 - kPad, win.y2 - kPad};
  const int inner_width = inner_.x2 - inner_.x1 + 1;

  int top = inner_.y1;
  const std::vector<std::string> title_lines =
      WrapWords(s_.main_title.text, std::max(0, inner_width) / kGlyphWidth, 3);
  const uint8_t title_colour = Colour(s_.main_title.colour);
  for (const std::string& line : title_lines) {
    out_.texts.push_back({Justified(s_.main_title.justify, inner_.x1, inner_.x2, TextWidth(line)), top,
                       line, title_colour, false});
    top += ch_;
  }
  if (!title_lines.empty()) top += ch_ / 2;
  scale_title_ = std::string(Trim(vaxis_.scale_title.text));
  if (log_) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Log %g", static_cast<double>(vaxis_.log_base));
    scale_title_ = buf;
  }
  scale_title_y_ = top;
  titles_bottom_ = top;  // what lies below is free left of the axis
  top += scale_title_.empty() ? ch_ / 2 : ch_ + ch_ / 2;

  int bottom = inner_.y2;
  cat_title_ = std::string(Trim(s_.category_axis.axis_title.text));
  if (!cat_title_.empty()) {
    cat_title_y_ = bottom - ch_ + 1;
    bottom -= ch_;
  }
  // The lowest tick label reaches half a row below the axis; category
  // labels start below it and below the tick marks.
  if (s_.category_axis.labelled) {
    label_y_ = bottom - ch_ + 1;
    bottom = label_y_ - std::max(kTick + 2, ch_ / 2 + 1);
  } else {
    bottom -= std::max(kTick, ch_ / 2);
  }
  axis_y_ = bottom;  // the category axis line
  data_.y1 = top;
  data_.y2 = axis_y_ - 1;
  data_height_ = data_.y2 - data_.y1 + 1;
}

// Scale: from the values and the data window's height.
void ColumnChartBuilder::ChooseScale() {
  double vmin = std::numeric_limits<double>::infinity(), vmax = -vmin;
  for (int i = 1; i <= count_; ++i) {
    const double t = AxisUnits(ValueAt(i));
    if (!std::isfinite(t)) continue;
    vmin = std::min(vmin, t);
    vmax = std::max(vmax, t);
  }
  const bool any_value = vmin <= vmax;
  const int max_intervals = std::clamp(data_height_ / (ch_ + ch_ / 2), 1, 10);
  out_.scale = ComputeScale(vaxis_, log_, vmin, vmax, any_value, max_intervals);
}

// Ticks and labels, first their room: the tick labels and the value axis
// title decide where the value axis stands.  False when no data window is
// left.
bool ColumnChartBuilder::PlaceValueAxis() {
  const double lo = out_.scale.low, hi = out_.scale.high;
  ticks_ = static_cast<int>(std::lround((hi - lo) / out_.scale.step));
  size_t tick_chars = 0;
  for (int i = 0; i <= ticks_; ++i) {
    tick_labels_.push_back(vaxis_.labelled ? TickLabel(vaxis_, static_cast<float>(TickAt(i)), out_.scale.step)
                                           : std::string());
    tick_chars = std::max(tick_chars, tick_labels_.back().size());
  }
  int left = inner_.x1;
  const std::string value_title(Trim(vaxis_.axis_title.text));
  // The value axis title reads upwards beside the tick labels, in as many
  // columns as its words need (at most three).
  value_title_x_ = left;
  const int title_room = std::max(0, (inner_.y2 - titles_bottom_ + 1) / kGlyphWidth);
  if (!value_title.empty()) value_title_lines_ = WrapWords(value_title, title_room, 3);
  left += static_cast<int>(value_title_lines_.size()) * (ch_ + kTitleGap);
  tick_label_right_ = left + static_cast<int>(tick_chars) * kGlyphWidth - 1;
  left = tick_label_right_ + 2 + kTick;
  axis_x_ = left;  // the value axis line
  data_.x1 = axis_x_ + 1;
  data_.x2 = inner_.x2 - 2;
  return !data_.empty() && data_height_ > 0;
}

// Ticks and labels: scale title, value axis title, grid lines, ticks with
// their labels and the two axis lines.
void ColumnChartBuilder::AddValueAxis() {
  if (!scale_title_.empty())
    out_.texts.push_back({std::max(inner_.x1, tick_label_right_ - TextWidth(scale_title_) + 1), scale_title_y_,
                       scale_title_, Colour(vaxis_.scale_title.colour), false});
  const int title_pitch = ch_ + kTitleGap;
  for (size_t i = 0; i < value_title_lines_.size(); ++i) {
    const std::string& t = value_title_lines_[i];
    const int y = std::clamp(data_.y1 + (data_height_ - TextWidth(t)) / 2, titles_bottom_,
                             std::max(titles_bottom_, inner_.y2 - TextWidth(t) + 1));
    out_.texts.push_back({value_title_x_ + static_cast<int>(i) * title_pitch, y, t,
                       Colour(vaxis_.axis_title.colour), true});
  }
  const uint8_t grid_colour = Colour(vaxis_.grid_colour);
  for (int i = 0; i <= ticks_; ++i) {
    const int y = RowOf(TickAt(i));
    if (vaxis_.grid && y <= data_.y2) out_.lines.push_back({data_.x1, y, data_.x2, y, grid_colour, true});
  }
  for (int i = 0; i <= ticks_; ++i) {
    const int y = RowOf(TickAt(i));
    out_.lines.push_back({axis_x_ - kTick, y, axis_x_ - 1, y, axis_colour_, false});
    const std::string& t = tick_labels_[i];
    if (!t.empty())
      out_.texts.push_back({tick_label_right_ - TextWidth(t) + 1, y - ch_ / 2, t, axis_colour_, false});
  }
  out_.lines.push_back({axis_x_, data_.y1, axis_x_, axis_y_, axis_colour_, false});
  out_.lines.push_back({axis_x_, axis_y_, data_.x2, axis_y_, axis_colour_, false});
}

// The rows of the column of slot `slot_index`, between its value and the
// base.  A value of 0 (or, on a log axis, the base itself) at the base is
// flat: the one row just above the base.  Any other value whose row is the
// base's (a value at a scale end, or too small for a row of its own) gets a
// stub of kStubRows rows towards its side of the base, so that it never
// looks like a missing value.
void ColumnChartBuilder::ColumnRows(int slot_index, ColumnItem& c) const {
  const double t = AxisUnits(ValueAt(slot_index));
  const int y = std::isfinite(t) ? RowOf(t) : out_.base_y;
  c.flat = y == out_.base_y;
  if (y < out_.base_y) { c.top = y; c.bottom = out_.base_y - 1; }
  else if (y > out_.base_y) { c.top = out_.base_y; c.bottom = y - 1; }
  else { c.top = c.bottom = out_.base_y - 1; }
  if (!c.flat || log_ || !std::isfinite(t) || t == 0) return;
  const ValueScale& sc = out_.scale;
  const bool up = sc.base == sc.low ? true : sc.base == sc.high ? false : t > sc.base;
  c.flat = false;
  Stub(up, c);
  // The base's row on an edge of the window leaves no room on one side:
  // the stub turns to the other, or, with room on neither, lies flat.
  if (c.top > c.bottom) Stub(!up, c);
  if (c.top > c.bottom) {
    c.flat = true;
    c.top = c.bottom = std::clamp(out_.base_y - 1, data_.y1, data_.y2);
  }
}

// A stub of kStubRows rows from the base, upwards or downwards, cut at the
// data window; top > bottom when there is no room at all.
void ColumnChartBuilder::Stub(bool up, ColumnItem& c) const {
  if (up) {
    c.top = std::max(data_.y1, out_.base_y - kStubRows);
    c.bottom = std::min(data_.y2, out_.base_y - 1);
  } else {
    c.top = std::max(data_.y1, out_.base_y);
    c.bottom = std::min(data_.y2, out_.base_y + kStubRows - 1);
  }
}

// Columns: one per value, or per pixel column the envelope of the values
// that share it.
void ColumnChartBuilder::AddColumns() {
  const int width = data_.x2 - data_.x1 + 1;
  slot_ = static_cast<double>(width) / count_;
  out_.base_y = RowOf(out_.scale.base);
  if (slot_ >= 1.0) {
    const int gap = slot_ >= 4.0 ? std::max(1, static_cast<int>(slot_ * 0.25)) : 0;
    out_.columns.reserve(count_);
    for (int i = 0; i < count_; ++i) {
      ColumnItem c;
      c.x1 = data_.x1 + FloorToInt(i * slot_) + gap / 2;
      c.x2 = data_.x1 + FloorToInt((i + 1) * slot_) - 1 - (gap - gap / 2);
      if (c.x2 < c.x1) c.x2 = c.x1;
      ColumnRows(i + 1, c);
      out_.columns.push_back(c);
    }
    return;
  }
  out_.columns.reserve(width);
  int current = -1;
  for (int i = 0; i < count_; ++i) {
    const int x = data_.x1 + std::min(width - 1, FloorToInt(i * slot_));
    ColumnItem c;
    ColumnRows(i + 1, c);
    c.x1 = c.x2 = x;
    if (x != current) {
      out_.columns.push_back(c);
      current = x;
    } else {
      ColumnItem& e = out_.columns.back();
      e.top = std::min(e.top, c.top);
      e.bottom = std::max(e.bottom, c.bottom);
      e.flat = e.flat && c.flat;
    }
  }
}

// Titles: category labels, every k-th so that neighbours keep a
// character's gap, then the category axis title.
void ColumnChartBuilder::AddCategoryAxis() {
  const int width = data_.x2 - data_.x1 + 1;
  if (s_.category_axis.labelled) {
    int widest = 0;
    const int n_labels = static_cast<int>(labels_.size());
    auto label_at = [&](int slot_index) -> std::string_view {
      return slot_index < n_labels ? Trim(labels_[slot_index]) : std::string_view();
    };
    for (int i = 1; i <= count_; ++i) widest = std::max(widest, TextWidth(label_at(i)));
    if (widest > 0) {
      const int k = std::max(1, static_cast<int>(std::ceil((widest + kGlyphWidth) / slot_ - 1e-9)));
      const uint8_t label_colour = Colour(s_.category_axis.axis_colour);
      for (int i = 0; i < count_; i += k) {
        const std::string_view t = label_at(i + 1);
        const int centre = data_.x1 + FloorToInt((i + 0.5) * slot_);
        const int x = centre - TextWidth(t) / 2;
        out_.lines.push_back({centre, axis_y_ + 1, centre, axis_y_ + kTick, axis_colour_, false});
        if (t.empty() || x < inner_.x1 || x + TextWidth(t) - 1 > inner_.x2) continue;
        out_.texts.push_back({x, label_y_, std::string(t), label_colour, false});
        ++out_.labels_shown;
      }
    }
  }
  if (!cat_title_.empty()) {
    const int inner_width = inner_.x2 - inner_.x1 + 1;
    const std::string t = cat_title_.substr(0, static_cast<size_t>(std::max(0, inner_width) / kGlyphWidth));
    int x = data_.x1 + (width - TextWidth(t)) / 2;
    x = std::clamp(x, inner_.x1, std::max(inner_.x1, inner_.x2 - TextWidth(t) + 1));
    out_.texts.push_back({x, cat_title_y_, t, Colour(s_.category_axis.axis_title.colour), false});
  }
}

}  // namespace

ChartLayout LayoutColumnChart(const ChartSettings& s, const ScreenMode& mode,
                              const ChartPalette& palette,
                              std::span<const std::string> labels,
                              std::span<const float> values, int count) {
  return ColumnChartBuilder(s, mode, palette, labels, values, count).Build();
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
