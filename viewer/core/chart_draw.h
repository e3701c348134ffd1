// Puts a computed chart layout onto the pixels of a screen.
#pragma once

#include "core/chart_layout.h"
#include "core/framebuffer.h"

namespace tabview {

// Fills the chart window with its background (emptying the text cells it
// covers), then draws border, grid lines, columns, axes and texts.
void DrawChartLayout(Framebuffer& fb, const ChartLayout& layout);

}  // namespace tabview
