// The real file system as the viewer's Disk.
#pragma once

#include "core/disk.h"
#include "core/name_match.h"

namespace tabview {

// The real file system as the name rule (core/name_match.h) sees it.
const NameLookup& PosixNames();

// The process's one real disk; names are matched by the rule on PosixNames.
Disk& PosixDisk();

}  // namespace tabview
