// Scratch folders for tests, and the test process's own lock folder.
#pragma once

#include <string>

namespace base::testkit {

// A fresh empty folder `name` below this test process's scratch folder
// (under $TMPDIR, else /tmp), removed with everything in it when the
// process ends.
std::string ScratchDir(const std::string& name);

// The lock folder of this test process: SERIAL_LOCK_DIR names it from the
// start of the process on, so that every port the tests and the programs
// they start open is locked there and never in the system's lock folder;
// a test killed half way leaves its locks only there.
std::string TestLockDir();

}  // namespace base::testkit
