/*
 * Takes the errno value as an argument, so nothing done while the message is built can change it.
 */
#include "status/status.h"

#include <cstring>

namespace base {

Status ErrnoStatus(StatusCode code, std::string_view what, int error) {
  std::string message(what);
  message += ": ";
  message += std::strerror(error);
  return Status(code, std::move(message));
}

}  // namespace base
