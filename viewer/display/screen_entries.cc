#include "display/screen_entries.h"

namespace tabview {
namespace {

const ScreenDisplayEntries* registered = nullptr;

}  // namespace

void RegisterScreenDisplays(const ScreenDisplayEntries& entries) {
  static ScreenDisplayEntries kept;
  kept = entries;
  registered = &kept;
}

const ScreenDisplayEntries* RegisteredScreenDisplays() { return registered; }

}  // namespace tabview
