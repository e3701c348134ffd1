/*
 * Collects a display's answers into a set, one question per mode number.
 */
#include "core/display.h"

namespace tabview {

ModeSet OfferedModes(const Display& display) {
  ModeSet modes;
  for (int16_t m = 0; m < static_cast<int16_t>(modes.size()); ++m)
    if (display.Offers(m)) modes.set(static_cast<size_t>(m));
  return modes;
}

}  // namespace tabview
