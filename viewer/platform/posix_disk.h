// The real file system as the viewer's Disk.
#pragma once

#include "core/disk.h"

namespace tabview {

// The process's one real disk.
Disk& PosixDisk();

}  // namespace tabview
