// Finds the window and terminal displays: linked in, or in the module
// tabview-screens.so beside the program, loaded on first use.  A run with
// "/T" or with the PNG display never loads it.
#pragma once

#include "core/status.h"
#include "display/screen_entries.h"

namespace tabview {

// The display makers: registered ones, else those of the module beside the
// program, loaded on first use.  Fails, naming the module and the reason,
// when it cannot be loaded; `*entries` is then left unset.
Status FindScreenDisplays(const ScreenDisplayEntries** entries);

}  // namespace tabview
