// The viewer's errors: the foundation's Status (status/status.h) under the
// viewer's names, and tabview's exit statuses (core/exit_status.h).
#pragma once

#include "core/exit_status.h"
#include "status/status.h"

namespace tabview {

using base::ErrnoStatus;
using base::Status;
using base::StatusCode;

}  // namespace tabview
