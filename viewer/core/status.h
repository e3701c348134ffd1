// The viewer's errors: the foundation's Status (status/status.h) under the
// viewer's names, and tabview's exit statuses.
#pragma once

#include "status/status.h"

namespace tabview {

using base::ErrnoStatus;
using base::Status;
using base::StatusCode;

// Process exit statuses of tabview (the README lists them).
enum ExitCode : int {
  kExitOk = 0,
  kExitNoTable = 1,  // "/J" only: the table named is not there
  kExitNotATable = 2,
  kExitCannotRead = 3,
  kExitCannotWrite = 4,
  kExitInternal = 5,
};

// Exit status for a failed Status.
int ExitCodeFor(const Status& status);

}  // namespace tabview
