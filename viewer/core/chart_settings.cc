/*
 * Fills chart records with fixed-width titles and fresh defaults; arguments are checked before the
 * record is touched.
 */
#include "core/chart_settings.h"

namespace tabview {

void SetTitleText(ChartTitle& title, std::string_view text) {
  title.text.assign(text.substr(0, kTitleLength));
  title.text.resize(kTitleLength, ' ');
}

int16_t SetChartDefaults(ChartSettings& s, int16_t kind, int16_t style) {
  if (kind < kBarChart || kind > kPieChart) return kChartBadType;
  int16_t outcome = kChartOk;
  if (style < kStyleSideBySide || style > kStyleStacked) {
    style = kStyleSideBySide;
    outcome = kChartBadStyle;
  }
  // Replaces the whole record, so titles, windows and axes set earlier are lost.
  s = ChartSettings{};
  s.chart_kind = kind;
  s.chart_style = style;
  return outcome;
}

}  // namespace tabview
