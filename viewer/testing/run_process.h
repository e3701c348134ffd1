// Runs a program as a child process for end-to-end tests, with a deadline:
// a child still running then is killed, so no test can hang.
#pragma once

#include <string>
#include <vector>

#include "testkit/exec.h"

namespace tabview {

struct ProcessResult {
  int exit_status = -1;    // -1 when killed or not started
  bool timed_out = false;
  std::string out, err;
};

// Runs `argv` (argv[0] a path) in directory `cwd` with the extra
// environment entries `env` ("NAME=value"), standard input empty.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& env = {},
                         int timeout_ms = 10000);

// For a forked child (testkit/exec.h).
using base::testkit::ExecInChild;

}  // namespace tabview
