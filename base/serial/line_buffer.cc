/*
 * Both calls copy from the front of the pending bytes and erase just those, so the rest waits for
 * the next call.
 */
#include "serial/line_buffer.h"

#include <algorithm>
#include <cstring>

namespace base {

bool LineBuffer::MoveInto(char* line, int& length, int capacity,
                          char terminator) {
  size_t used = 0;
  // A line already complete moves nothing, so callers reset `length` between lines.
  bool ended = length > 0 && line[length - 1] == terminator;
  while (!ended && length < capacity && used < pending_.size()) {
    const char c = pending_[used++];
    line[length++] = c;
    ended = c == terminator;
  }
  pending_.erase(0, used);
  return ended || length >= capacity;
}

int LineBuffer::TakeBytes(char* bytes, int capacity) {
  // A negative capacity becomes 0 before the cast, which would make it huge.
  const size_t n = std::min(pending_.size(), static_cast<size_t>(std::max(capacity, 0)));
  std::memcpy(bytes, pending_.data(), n);
  pending_.erase(0, n);
  return static_cast<int>(n);
}

}  // namespace base
