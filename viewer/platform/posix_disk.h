// The real file system as the viewer's Disk.
#pragma once

#include "core/disk.h"
#include "files/posix_files.h"

namespace tabview {

// The process's one real disk; names are matched by the rule of
// files/name_match.h on base::PosixNames().
Disk& PosixDisk();

}  // namespace tabview
