/*
 * Counts the fixed-size records behind a file's header and decodes one of them by index.
 */
#include "table_format.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace tabview {

int64_t RecordCountForLength(int64_t length) {
  // (length - 240) / 8 in floating point, to nearest with ties to even.
  const double exact = static_cast<double>(length - kHeaderSize) / kRecordSize;
  // Length 244 gives 0.5 and so 0; 252 gives 1.5 and so 2.
  return static_cast<int64_t>(std::nearbyint(exact));
}

TimeRecord RecordAt(std::string_view bytes, int64_t k) {
  unsigned char raw[kRecordSize] = {};
  const int64_t start = kHeaderSize + k * kRecordSize;
  const int64_t size = static_cast<int64_t>(bytes.size());
  // Bytes past the end stay zero: of 244 bytes, record 0 gets its stamp and a zero item.
  if (start < size) {
    const int64_t n = std::min<int64_t>(kRecordSize, size - start);
    std::memcpy(raw, bytes.data() + start, static_cast<size_t>(n));
  }
  TimeRecord record;
  record.stamp = DecodeFixed32(raw);
  std::memcpy(record.item.data(), raw + 4, 4);
  return record;
}

}  // namespace tabview
