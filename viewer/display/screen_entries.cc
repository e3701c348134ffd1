/*
 * Builds the identity line from compile-time strings and keeps one set of display entries for
 * later lookup.
 */
#include "display/screen_entries.h"

// The build system sets both.
#ifndef TABVIEW_VERSION
#define TABVIEW_VERSION "unknown"
#endif
#ifndef TABVIEW_BUILD_ID
#define TABVIEW_BUILD_ID "unknown"
#endif

#define TABVIEW_TEXT_OF(x) #x
// The extra step expands x first; TABVIEW_TEXT_OF alone would quote the macro's name.
#define TABVIEW_TEXT(x) TABVIEW_TEXT_OF(x)

namespace tabview {
namespace {

const ScreenDisplayEntries* registered = nullptr;

}  // namespace

const char* BuildIdentity() {
  return "tabview " TABVIEW_VERSION ", build " TABVIEW_BUILD_ID ", compiler " __VERSION__
         ", C++ ABI " TABVIEW_TEXT(__GXX_ABI_VERSION) "/" TABVIEW_TEXT(_GLIBCXX_USE_CXX11_ABI);
}

void RegisterScreenDisplays(const ScreenDisplayEntries& entries) {
  // A copy, so the caller's entries may go away; registering again overwrites it.
  static ScreenDisplayEntries kept;
  kept = entries;
  registered = &kept;
}

const ScreenDisplayEntries* RegisteredScreenDisplays() { return registered; }

}  // namespace tabview
