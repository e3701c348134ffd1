// The chart drawing service: opens an emulated graphics screen and draws
// column charts with titles, axes and automatic scaling into it.  Every
// operation but GetChartScreenSize clears the chart error on entry and
// leaves its outcome there (also returned): 0 or a ChartErrorCode.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/chart_layout.h"
#include "core/chart_settings.h"
#include "core/framebuffer.h"
#include "core/graphics_text.h"
#include "core/mode_set.h"

namespace tabview {

class ChartService {
 public:
  // A service for a display that offers the modes `offered`.
  explicit ChartService(ModeSet offered) : offered_(offered) {}

  // A new, empty screen in graphics mode `mode`.  kChartBadScreenMode when
  // the mode is no graphics mode or is not offered,
  // kChartUnexpected + 7 when there is no memory for the screen; the screen
  // opened before, if any, then stays.
  int16_t OpenChartScreen(int16_t mode);

  // Width and height of the open screen in pixels (0 when none is open).
  void GetChartScreenSize(int16_t* width, int16_t* height) const;

  int16_t SetChartDefaults(ChartSettings& s, int16_t kind, int16_t style);

  // Draws a column chart of values[1..count] labelled by labels[1..count]
  // into the open screen and writes the layout back into `s`.  Nothing is
  // drawn for an outcome of kFirstFatalChartError or more.
  int16_t DrawChart(ChartSettings& s, std::span<const std::string> labels,
                    std::span<const float> values, int16_t count);

  // The 16-entry chart palette (screen colour of each entry) of the open
  // screen; kChartPaletteNotReady before a screen was opened.
  int16_t GetPaletteDef(std::array<uint8_t, 16>* palette);
  // Replaces the chart palette; kChartBadPalette unless `palette` has
  // exactly the 16 entries 0..15.
  int16_t SetPaletteDef(std::span<const uint8_t> palette);

  int16_t chart_error() const { return chart_error_; }

  // The open screen and its text layer; nullptr before OpenChartScreen.
  Framebuffer* screen() { return screen_ ? &screen_->fb : nullptr; }
  GraphicsTextOut* text() { return screen_ ? &screen_->text : nullptr; }

 private:
  struct Screen {
    explicit Screen(const ScreenMode& mode) : fb(mode), text(fb) {}
    Framebuffer fb;
    GraphicsTextOut text;
  };

  ModeSet offered_;
  std::unique_ptr<Screen> screen_;
  int16_t chart_error_ = 0;
  std::array<uint8_t, 16> palette_{};
};

}  // namespace tabview
