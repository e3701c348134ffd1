// A display that shows each screen as a PNG picture in a directory: the
// screen named "screen-1" becomes DIR/screen-1.png.  It offers every
// graphics mode; key waits go to a keyboard.
#pragma once

#include <memory>
#include <string>

#include "core/display.h"
#include "core/keyboard.h"

namespace tabview {

// DIR is created (with its parents) when a picture is first written.  A
// picture goes to NAME.png.tmp and is then renamed, so a failure
// (StatusCode::kCannotWrite) leaves no partial picture and an earlier
// NAME.png as it was.
std::unique_ptr<Display> MakePngDisplay(const std::string& dir, std::unique_ptr<Keyboard> keys);

}  // namespace tabview
