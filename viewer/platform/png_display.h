// A display that shows each screen as a PNG picture in a directory: the
// screen named "screen-1" becomes DIR/screen-1.png.  It offers every
// graphics mode.  Pictures are files, so nothing waits for a key.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/display.h"

namespace tabview {

// Told the path of each picture once it is written.
using PictureWritten = std::function<void(const std::string& path)>;

// DIR is created (with its parents) when a picture is first written.  A
// picture goes to NAME.png.tmp and is then renamed, so a failure
// (StatusCode::kCannotWrite) leaves no partial picture and an earlier
// NAME.png as it was.  `written` may be empty.
std::unique_ptr<Display> MakePngDisplay(const std::string& dir, PictureWritten written);

}  // namespace tabview
