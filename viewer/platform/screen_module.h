// Finds the window and terminal displays: linked in, or in the module
// tabview-screens.so, loaded on first use from the installed library folder
// (found relative to the program's own place) or from beside the program
// (the build tree).  A run with
// "/T" or with the PNG display never loads it.
#pragma once

#include <string>

#include "core/status.h"
#include "display/screen_entries.h"

namespace tabview {

// The display makers: registered ones, else those of the module, loaded on
// first use.  Fails, naming the module and the reason, when it cannot be
// loaded or is of another build (display/screen_entries.h); `*entries` is
// then left unset.
Status FindScreenDisplays(const ScreenDisplayEntries** entries);

// The path where the module belongs when its file is not there (its
// package not installed) and no displays are registered or loaded; ""
// otherwise, also when a file is there that FindScreenDisplays may still
// refuse.
std::string MissingScreenModule();

}  // namespace tabview
