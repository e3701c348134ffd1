/*
 * Maps a chart error code to its fixed message, or to a numbered form for codes it does not know.
 */
#include "core/chart_error_text.h"

#include "core/chart_settings.h"
#include "core/number_template.h"

namespace tabview {

std::string ChartErrorText(int16_t code) {
  switch (code) {
    case kChartBadLogBase: return "LogBase <= 0";
    case kChartZeroScaleFactor: return "ScaleFactor = 0";
    case kChartBadScreenMode: return "Invalid screen mode";
    case kChartBadStyle: return "Invalid chart style";
    case kChartDataWindowTooSmall: return "DataWindow calculated too small";
    case kChartBadLegendWindow: return "LegendWindow coordinates invalid";
    case kChartBadType: return "Invalid chart type";
    case kChartTooFewSeries: return "Too few series (First > Last)";
    case kChartNoData: return "No data in series (N=0)";
    case kChartBadPalette: return "Palette not dimensioned correctly";
    case kChartPaletteNotReady: return "Palette not init'd (GetPaletteDef)";
    case kChartNoFontRoom: return "No room to load default font";
    // Matches this one code only; a code above it, such as 205, takes the default branch.
    case kChartUnexpected: return "Added to ERR for unexpected error";
    // The number text brings its own sign place, a blank or a minus: " 205 unknown chart error."
    // but "-3 unknown chart error."
    default: return PlainNumberText(code) + " unknown chart error.";
  }
}

}  // namespace tabview
