// tabview's exit statuses (the README and tabview(1) list them), and the
// one for a failed Status.
#pragma once

#include "status/status.h"

namespace tabview {

enum ExitCode : int {
  kExitOk = 0,
  kExitNoTable = 1,  // "/J" only: the table named is not there
  kExitNotATable = 2,
  kExitCannotRead = 3,
  kExitCannotWrite = 4,
  kExitInternal = 5,
};

// Exit status for a failed Status.
int ExitCodeFor(const base::Status& status);

}  // namespace tabview
