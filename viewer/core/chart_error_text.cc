#include "core/chart_error_text.h"

#include "core/number_template.h"

namespace tabview {

std::string ChartErrorText(int16_t code) {
  switch (code) {
    case 15: return "LogBase <= 0";
    case 20: return "ScaleFactor = 0";
    case 25: return "Invalid screen mode";
    case 30: return "Invalid chart style";
    case 105: return "DataWindow calculated too small";
    case 110: return "LegendWindow coordinates invalid";
    case 135: return "Invalid chart type";
    case 155: return "Too few series (First > Last)";
    case 160: return "No data in series (N=0)";
    case 165: return "Palette not dimensioned correctly";
    case 170: return "Palette not init'd (GetPaletteDef)";
    case 175: return "No room to load default font";
    case 200: return "Added to ERR for unexpected error";
    default: return PlainNumberText(code) + " unknown chart error.";
  }
}

}  // namespace tabview
