/*
 * Keeps one emulated screen with its palette and draws column charts into it in three steps:
 * compute the layout, paint it, write it back into the caller's settings. A screen must be opened
 * before drawing or using the palette.
 */
#include "core/chart_service.h"

#include <new>

#include "core/chart_draw.h"

namespace tabview {
namespace {

// The number of the failure "out of memory", added to kChartUnexpected.
constexpr int16_t kOutOfMemory = 7;

}  // namespace

int16_t ChartService::OpenChartScreen(int16_t mode) {
  chart_error_ = kChartOk;
  const ScreenMode* m = FindScreenMode(mode);
  if (m == nullptr || !offered_.test(static_cast<size_t>(mode))) return chart_error_ = kChartBadScreenMode;
  try {
    // The new screen is complete before it replaces the old one, so running out of memory leaves
    // the old screen and its palette in use.
    screen_ = std::make_unique<Screen>(*m);
  } catch (const std::bad_alloc&) {
    return chart_error_ = kChartUnexpected + kOutOfMemory;
  }
  palette_ = DefaultChartPalette(m->colours - 1);
  return chart_error_;
}

void ChartService::GetChartScreenSize(int16_t* width, int16_t* height) const {
  *width = screen_ ? static_cast<int16_t>(screen_->fb.width()) : 0;
  *height = screen_ ? static_cast<int16_t>(screen_->fb.height()) : 0;
}

int16_t ChartService::SetChartDefaults(ChartSettings& s, int16_t kind, int16_t style) {
  // The qualification is needed: the plain name would find this member and call itself.
  return chart_error_ = tabview::SetChartDefaults(s, kind, style);
}

int16_t ChartService::DrawChart(ChartSettings& s, std::span<const std::string> labels,
                                std::span<const float> values, int16_t count) {
  chart_error_ = kChartOk;
  if (!screen_) return chart_error_ = kChartBadScreenMode;
  const ChartLayout layout =
      LayoutColumnChart(s, screen_->fb.mode(), palette_, labels, values, count);
  chart_error_ = layout.outcome;
  // Lesser outcomes, such as kChartBadStyle, go on to be drawn and are still returned.
  if (chart_error_ >= kFirstFatalChartError) return chart_error_;
  DrawChartLayout(screen_->fb, layout);
  WriteBack(layout, s);
  return chart_error_;
}

int16_t ChartService::GetPaletteDef(std::array<uint8_t, 16>* palette) {
  chart_error_ = kChartOk;
  if (!screen_) return chart_error_ = kChartPaletteNotReady;
  *palette = palette_;
  return chart_error_;
}

int16_t ChartService::SetPaletteDef(std::span<const uint8_t> palette) {
  chart_error_ = kChartOk;
  // Tested before the screen, so a wrong size gives kChartBadPalette even when none is open.
  if (palette.size() != palette_.size()) return chart_error_ = kChartBadPalette;
  if (!screen_) return chart_error_ = kChartPaletteNotReady;
  std::copy(palette.begin(), palette.end(), palette_.begin());
  return chart_error_;
}

}  // namespace tabview
