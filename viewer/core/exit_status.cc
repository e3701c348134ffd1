#include "core/status.h"

namespace tabview {

int ExitCodeFor(const Status& status) {
  switch (status.code()) {
    case StatusCode::kOk: return kExitOk;
    case StatusCode::kNotATable: return kExitNotATable;
    case StatusCode::kCannotRead: return kExitCannotRead;
    case StatusCode::kCannotWrite: return kExitCannotWrite;
    case StatusCode::kNoInput: return kExitOk;
    case StatusCode::kInternal: return kExitInternal;
  }
  return kExitInternal;
}

}  // namespace tabview
