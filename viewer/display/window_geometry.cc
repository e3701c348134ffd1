/*
 * Sizes the window and places the picture in it, both from the mode's width and the height
 * DisplayHeightFor gives.
 */
#include "display/window_geometry.h"

#include <algorithm>

namespace tabview {

WindowRect PickWindowSize(const ScreenMode& mode, int usable_w, int usable_h) {
  const int w = mode.width, h = DisplayHeightFor(mode);
  if (usable_w <= 0 || usable_h <= 0) {
    usable_w = 1280;
    usable_h = 1024;
  }
  // A 640x480 picture on 1920x1080 gives min(1728 / 640, 972 / 480) = 2, so 1280x960.
  int k = std::min(usable_w * 9 / 10 / w, usable_h * 9 / 10 / h);
  k = std::max(k, 1);
  return {0, 0, w * k, h * k};
}

WindowRect FitPicture(const ScreenMode& mode, int win_w, int win_h) {
  const long w = mode.width, h = DisplayHeightFor(mode);
  WindowRect r;
  if (win_w <= 0 || win_h <= 0) return r;
  // Cross-multiplied, this compares win_w / win_h with w / h without rounding.
  if (win_w * h <= win_h * w) {  // width decides
    r.w = win_w;
    r.h = static_cast<int>((win_w * h + w / 2) / w);
  } else {
    r.h = win_h;
    r.w = static_cast<int>((win_h * w + h / 2) / h);
  }
  r.w = std::clamp(r.w, 1, win_w);
  r.h = std::clamp(r.h, 1, win_h);
  r.x = (win_w - r.w) / 2;
  r.y = (win_h - r.h) / 2;
  return r;
}

}  // namespace tabview
