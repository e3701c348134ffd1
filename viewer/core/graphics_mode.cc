/*
 * Scans a set of mode numbers from the highest down and settles on the first member, so lower
 * modes in the set never influence the result.
 */
#include "core/graphics_mode.h"

namespace tabview {

int16_t FindGraphicsMode(ModeSet offered) {
  for (int16_t m = 13; m >= 0; --m) {
    if (!offered.test(static_cast<size_t>(m))) continue;
    switch (m) {
      case 13: case 12: return 12;
      case 11: case 10: case 9: return 9;
      case 8: case 4: case 3: return m;
      case 7: case 2: return 2;
      case 1: return 1;
      default: return 0;
    }
  }
  return 0;
}

}  // namespace tabview
