// Sizes of the desktop window: a mode is shown with the 4:3 shape a monitor
// gave it (640x200 as tall as 640x480), scaled by a whole factor.  Pure.
#pragma once

#include "core/screen_mode.h"

namespace tabview {

// A rectangle of the window: left, top, width and height in pixels.
struct WindowRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WindowRect&) const = default;
};

// The window size for `mode` on a desktop whose usable area is
// `usable_w` x `usable_h` (0 when unknown): the 4:3 picture times the
// largest whole factor that leaves a tenth of the area free, at least 1.
WindowRect PickWindowSize(const ScreenMode& mode, int usable_w, int usable_h);

// Where the picture goes in a window of `win_w` x `win_h`: the largest
// rectangle of the mode's 4:3 shape, centred (bars around it).
WindowRect FitPicture(const ScreenMode& mode, int win_w, int win_h);

}  // namespace tabview
