/*
 * Maps a status code to the process exit status with one switch.
 */
#include "core/exit_status.h"

namespace tabview {

using base::StatusCode;

int ExitCodeFor(const base::Status& status) {
  switch (status.code()) {
    case StatusCode::kOk: return kExitOk;
    case StatusCode::kNotATable: return kExitNotATable;
    case StatusCode::kCannotRead: return kExitCannotRead;
    case StatusCode::kCannotWrite: return kExitCannotWrite;
    // Input that ended early counts as a normal exit.
    case StatusCode::kNoInput: return kExitOk;
    case StatusCode::kInternal:
    case StatusCode::kPortFault: return kExitInternal;  // no port in the viewer
  }
  // Reached only for a value that no case names.
  return kExitInternal;
}

}  // namespace tabview
