// Writing on a file descriptor, for the platform's file services.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace tabview {

// Writes all `size` bytes of `data` at `offset`, going on after
// interruptions and short writes; 0, or the errno of the failure (EIO for a
// write that takes nothing).  What was written before a failure stays.
int WriteAllAt(int fd, const char* data, size_t size, off_t offset);

}  // namespace tabview
