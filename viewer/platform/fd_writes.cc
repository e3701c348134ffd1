/*
 * Repeats pwrite until nothing is left, without moving the descriptor's own file position.
 */
#include "platform/fd_writes.h"

#include <unistd.h>

#include <cerrno>

namespace tabview {

int WriteAllAt(int fd, const char* data, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Taking nothing would otherwise repeat forever.
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return 0;
}

}  // namespace tabview
