/*
 * Maps a character cell's height to one of three shared font tables.
 */
#include "core/pc_font.h"

namespace tabview {

const PcFont& FontForCellHeight(int cell_height) {
  switch (cell_height) {
    case 8: return kFont8x8;
    case 14: return kFont8x14;
    default: return kFont8x16;
  }
}

}  // namespace tabview
