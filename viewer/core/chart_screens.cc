#include "core/chart_screens.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/chart_error_text.h"
#include "core/chart_service.h"
#include "core/graphics_mode.h"
#include "core/histogram.h"
#include "core/number_template.h"
#include "core/series_slot.h"
#include "core/summary.h"

namespace tabview {
namespace {

// Window corners are computed in single precision and taken to the
// nearest integer, halves to even (the default rounding mode).
int16_t Nearest(float v) { return static_cast<int16_t>(std::nearbyint(v)); }

struct Corners {
  int16_t x1, y1, x2, y2;
};

// The corners of chart 1..6 on a W x H screen.
Corners ChartCorners(int chart, int16_t w16, int16_t h16) {
  const float W = w16, H = h16;
  const int16_t w = w16, h = h16;
  switch (chart) {
    case 1: return {0, Nearest(0.2f * H), Nearest(0.5f * W - 1.0f), static_cast<int16_t>(h - 30)};
    case 2: return {Nearest(0.5f * W), Nearest(0.2f * H), static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 30)};
    case 3: return {Nearest(W / 80.0f), Nearest(0.2f * H), Nearest(0.5f * W), Nearest(0.6f * H)};
    case 4: return {Nearest(0.5f * W + W / 80.0f), Nearest(0.2f * H), static_cast<int16_t>(w - 1), Nearest(0.6f * H)};
    case 5: return {0, Nearest(0.6f * H), Nearest(0.5f * W - 1.0f), static_cast<int16_t>(h - 1)};
    default: return {Nearest(0.5f * W), Nearest(0.6f * H), static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)};
  }
}

void SetCorners(ChartSettings& s, const Corners& c) {
  s.chart_window.x1 = c.x1;
  s.chart_window.y1 = c.y1;
  s.chart_window.x2 = c.x2;
  s.chart_window.y2 = c.y2;
}

// Turns slots 1..n of `series` into bytes per second; a zero sample takes
// the largest throughput before it (-1 when there is none).  Returns the
// smallest value stored.
float ToBytesPerSecond(std::vector<float>& series, int n) {
  float minimum = 99999.0f, maximum = -1.0f;
  for (int i = 1; i <= n && i < static_cast<int>(series.size()); ++i) {
    float v = series[i];
    v = v != 0.0f ? 1024.0f / v : maximum;
    series[i] = v;
    if (v < minimum) minimum = v;
    if (v > maximum) maximum = v;
  }
  return minimum;
}

// Entries 1..n of `labels` become the record numbers.
void NumberRecords(std::vector<std::string>& labels, int n) {
  for (int i = 1; i <= n; ++i) labels[i] = PlainNumberText(static_cast<int16_t>(i));
}

// The smallest of slots 1..n of `series`, starting from slot 1.
float SmallestOf(const std::vector<float>& series, int n) {
  float smallest = SlotOrZero(series, 1);
  for (int i = 1; i <= n; ++i) smallest = std::min(smallest, SlotOrZero(series, i));
  return smallest;
}

void SetValueAxisForHistogram(ChartSettings& s) {
  s.value_axis.log_base = 2.0f;
  s.value_axis.grid = true;
  s.value_axis.scale_min = 0.0f;
  s.value_axis.scale_max = 3.0f;
  s.value_axis.range_type = kLogAxis;
}

void SetMainTitle(ChartSettings& s, std::string_view text) { SetTitleText(s.main_title, text); }

// Whether `length` characters printed from text cell (col, row) on would
// cover part of a text that a chart drew.
bool MeetsChartText(const Framebuffer& fb, int col, int row, size_t length) {
  const ScreenMode& m = fb.mode();
  const int x1 = col * m.cell_width, y1 = row * m.cell_height;
  const int x2 = std::min<int>(m.width, x1 + static_cast<int>(length) * m.cell_width) - 1;
  const int y2 = y1 + m.cell_height - 1;
  for (const PixelLabel& l : fb.labels()) {
    const int len = static_cast<int>(l.cp437.size()) * 8;
    const int w = l.upwards ? m.cell_height : len, h = l.upwards ? len : m.cell_height;
    if (l.x <= x2 && x1 <= l.x + w - 1 && l.y <= y2 && y1 <= l.y + h - 1) return true;
  }
  return false;
}

// To the first text cell wholly inside `window` (a chart that drew
// nothing, so its room is free), or as far right on that row as a text of
// `length` characters needs to end on it.
void MoveIntoWindow(GraphicsTextOut& text, const ScreenMode& m, const ChartWindow& window,
                    size_t length) {
  const int first = (std::max<int>(0, window.x1) + m.cell_width - 1) / m.cell_width;
  const int col = std::min(first, m.text_cols - static_cast<int>(length));
  const int row = (std::max<int>(0, window.y1) + m.cell_height - 1) / m.cell_height;
  text.MoveTo(col, row);
}

// One run of the chart phase on an open display.
class ChartPhaseRun {
 public:
  // `drawn` (when not null) gets each chart drawn.
  ChartPhaseRun(TextOut& text, Display& display, Measurements& m, std::vector<DrawnChart>* drawn)
      : text_(text), display_(display), m_(m), drawn_(drawn), service_(OfferedModes(display)) {}

  Status Run(ChartPhaseEnd* end);

 private:
  // Each step returns false when the phase ends there, `*status` saying
  // whether that is a failure.
  // Picks the mode and opens the chart screen.
  bool OpenScreen(Status* status);
  // Screen 1: the two histograms; waits for a key.
  bool ShowHistograms(Status* status);
  // Screen 2: the four record-by-record charts; waits for a key.  The
  // series are overwritten with bytes per second on the way.
  bool ShowRecords(const SummaryFigures& figures, Status* status);

  // After a chart operation: false (and the message shown) on a failure.
  // `failed`: the settings of the chart that failed, if it was one.
  bool Check(int16_t outcome, const char* screen_name, Status* status,
             const ChartSettings* failed = nullptr);
  // Draws chart number `chart` and checks the outcome.
  bool Draw(int chart, ChartSettings& s, std::span<const std::string> labels,
            std::span<const float> values, int16_t count, Status* status);

  TextOut& text_;
  Display& display_;
  Measurements& m_;
  std::vector<DrawnChart>* drawn_;
  ChartService service_;
  ChartSettings rec_;  // the chart record, carried from chart to chart
  int16_t width_ = 0, height_ = 0;
};

bool ChartPhaseRun::Check(int16_t outcome, const char* screen_name, Status* status,
                          const ChartSettings* failed) {
  if (outcome == 0) return true;
  const std::string message = ChartErrorText(outcome);
  GraphicsTextOut& text = *service_.text();
  if (failed != nullptr && outcome >= kFirstFatalChartError &&
      MeetsChartText(*service_.screen(), text.col(), text.row(), message.size()))
    MoveIntoWindow(text, service_.screen()->mode(), failed->chart_window, message.size());
  text.WriteLine(message);
  *status = display_.Show(*service_.screen(), screen_name);
  display_.LeaveGraphics();
  // The graphics screen is gone once the program ends; the message stays
  // on the text screen too.
  text_.WriteLine(message);
  return false;
}

bool ChartPhaseRun::Draw(int chart, ChartSettings& s, std::span<const std::string> labels,
                         std::span<const float> values, int16_t count, Status* status) {
  const int16_t outcome = service_.DrawChart(s, labels, values, count);
  if (drawn_) drawn_->push_back({chart, s, std::vector<float>(values.begin(), values.end()), count});
  return Check(outcome, chart <= 2 ? "screen-1" : "screen-2", status, &s);
}

Status ChartPhaseRun::Run(ChartPhaseEnd* end) {
  *end = ChartPhaseEnd::kEndProgram;
  Status status;
  if (!OpenScreen(&status)) return status;
  const SummaryFigures figures = ComputeSummaryFigures(m_);
  PrintSummary(*service_.text(), m_, figures);
  if (!ShowHistograms(&status)) return status;
  if (!ShowRecords(figures, &status)) return status;
  display_.LeaveGraphics();
  *end = ChartPhaseEnd::kReturned;
  return status;
}

bool ChartPhaseRun::OpenScreen(Status* status) {
  const int16_t mode = FindGraphicsMode(OfferedModes(display_));
  if (mode == 0) {
    text_.WriteLine("Graphics screenmode required to display charts.");
    return false;
  }
  const int16_t opened = service_.OpenChartScreen(mode);
  if (opened == kChartBadScreenMode) {
    text_.WriteLine("Cannot switch to a graphics screen mode.");
    return false;
  }
  if (service_.screen() == nullptr) {  // no memory for it: nothing to draw on
    std::string why = ChartErrorText(opened);
    if (!why.empty() && why[0] == ' ') why.erase(0, 1);
    *status = Status(StatusCode::kInternal, "cannot set up the chart screen: " + why);
    return false;
  }
  if (!Check(service_.SetChartDefaults(rec_, kColumnChart, kStyleSideBySide), "screen-1", status))
    return false;
  service_.GetChartScreenSize(&width_, &height_);
  return true;
}

bool ChartPhaseRun::ShowHistograms(Status* status) {
  ChartSettings& rec = rec_;
  const int16_t n_c = m_.compressed_count;
  // How many records took each time, on a log-2 axis.
  SetMainTitle(rec, "        Compressed, # Records at time");
  rec.main_title.colour = 15;
  rec.main_title.justify = kJustifyCentre;
  rec.chart_window.border = false;
  SetTitleText(rec.category_axis.axis_title, "Milliseconds");
  SetTitleText(rec.value_axis.axis_title, "Number of Records");
  SetCorners(rec, ChartCorners(1, width_, height_));
  Histogram hist = BuildHistogram(m_.compressed_times, n_c);
  SetValueAxisForHistogram(rec);
  if (!Draw(1, rec, hist.category_labels, hist.category_counts, hist.category_count, status))
    return false;

  SetMainTitle(rec, "     Un-Compressed, # Records at time");
  SetCorners(rec, ChartCorners(2, width_, height_));
  SetValueAxisForHistogram(rec);
  hist = BuildHistogram(m_.uncompressed_times, n_c);
  if (!Draw(2, rec, hist.category_labels, hist.category_counts, hist.category_count, status))
    return false;

  *status = display_.Show(*service_.screen(), "screen-1");
  if (!status->ok()) return false;
  display_.WaitForKey(true);
  return true;
}

bool ChartPhaseRun::ShowRecords(const SummaryFigures& figures, Status* status) {
  ChartSettings& rec = rec_;
  const int16_t n_c = m_.compressed_count, n_u = m_.uncompressed_count;
  // The records one by one, below the summary again.
  service_.screen()->Clear();
  service_.text()->Home();
  PrintSummary(*service_.text(), m_, figures);
  if (!Check(service_.SetChartDefaults(rec, kColumnChart, kStyleSideBySide), "screen-2", status))
    return false;
  SetMainTitle(rec, "        Compressed, Seconds/Kbyte");
  rec.main_title.colour = 15;
  rec.main_title.justify = kJustifyCentre;
  rec.chart_window.border = false;
  rec.category_axis.labelled = false;
  SetTitleText(rec.value_axis.axis_title, "Seconds per Kbyte");
  SetCorners(rec, ChartCorners(3, width_, height_));
  // Charts 3 to 6 take the record numbers as their categories, but their
  // axis is not labelled: no label is ever drawn, so none are made.
  std::vector<std::string> labels;
  if (rec.category_axis.labelled) {
    labels.resize(static_cast<size_t>(std::max<int>(n_c, 0)) + 1);
    NumberRecords(labels, n_c);
  }
  rec.value_axis.scale_min = SmallestOf(m_.compressed_times, n_c);
  if (!Draw(3, rec, labels, m_.compressed_times, n_c, status)) return false;

  SetMainTitle(rec, "      In-Compressible, Seconds/Kbyte");
  SetCorners(rec, ChartCorners(4, width_, height_));
  rec.value_axis.scale_min = SmallestOf(m_.uncompressed_times, n_c);
  if (!Draw(4, rec, labels, m_.uncompressed_times, n_u, status)) return false;

  const float compressed_min = ToBytesPerSecond(m_.compressed_times, n_c);
  SetMainTitle(rec, "         Bytes per Second");
  SetTitleText(rec.value_axis.axis_title, "Bytes per Second");
  SetCorners(rec, ChartCorners(5, width_, height_));
  rec.value_axis.scale_min = compressed_min;
  if (!Draw(5, rec, labels, m_.compressed_times, n_c, status)) return false;

  const float uncompressed_min = ToBytesPerSecond(m_.uncompressed_times, n_u);
  SetCorners(rec, ChartCorners(6, width_, height_));
  rec.value_axis.scale_min = uncompressed_min;
  // The first throughput is reduced by the turnaround span / 100000, as the
  // measuring run's own viewer did (bytes per second less a time span); the
  // expression in extended precision, rounded once when stored.
  if (m_.uncompressed_times.size() > 1)
    m_.uncompressed_times[1] = static_cast<float>(
        static_cast<long double>(m_.uncompressed_times[1]) -
        static_cast<long double>(m_.jitter_span) / 100000.0L);
  if (!Draw(6, rec, labels, m_.uncompressed_times, n_u, status)) return false;

  *status = display_.Show(*service_.screen(), "screen-2");
  if (!status->ok()) return false;
  display_.WaitForKey(false);
  return true;
}

}  // namespace

Status ShowChartScreens(const ChartPhase& phase, Measurements& m, bool text_only,
                        ChartPhaseEnd* end, std::vector<DrawnChart>* drawn) {
  *end = ChartPhaseEnd::kEndProgram;
  if (text_only) {
    PrintSummary(phase.text, m, ComputeSummaryFigures(m));
    return Status::Ok();
  }
  std::unique_ptr<Display> display;
  Status s = phase.display(&display);
  if (!s.ok()) return s;
  if (!display) {  // no display for charts at all
    PrintSummary(phase.text, m, ComputeSummaryFigures(m));
    return Status::Ok();
  }
  return ChartPhaseRun(phase.text, *display, m, drawn).Run(end);
}

}  // namespace tabview
