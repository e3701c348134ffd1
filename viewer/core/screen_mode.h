// The numbered PC display modes that the chart screens can use.
#pragma once

#include <cstdint>

namespace tabview {

struct ScreenMode {
  int16_t number;
  int width, height;       // pixels
  int colours;             // number of colours; the highest colour is colours - 1
  int text_cols, text_rows;
  int cell_width, cell_height;  // character cell in pixels
};

// The mode of that number, or nullptr for 0 (the text screen) and any number
// that is no graphics mode.
const ScreenMode* FindScreenMode(int16_t number);

// Height in pixels at which the mode looks as a 4:3 monitor showed it, for a
// picture `width` pixels wide (square output pixels).
int DisplayHeightFor(const ScreenMode& mode);

}  // namespace tabview
