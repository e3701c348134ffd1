#include "table/table_format.h"

#include <cmath>

namespace tabview {

int64_t RecordCountForLength(int64_t length) {
  // (length - 240) / 8 in floating point, to nearest with ties to even.
  const double exact = static_cast<double>(length - kHeaderSize) / kRecordSize;
  return static_cast<int64_t>(std::nearbyint(exact));
}

}  // namespace tabview
