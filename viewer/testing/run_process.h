// Runs a program as a child process for end-to-end tests, with a deadline:
// a child still running then is killed, so no test can hang.
#pragma once

#include <string>
#include <vector>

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

// For a forked child: adds `env`, changes into `cwd` (unless empty), puts
// SIGPIPE back to its default and runs `argv`.  Never returns: the child
// exits with 126 when `cwd` cannot be entered, 127 when `argv` cannot run.
[[noreturn]] void ExecInChild(const std::vector<std::string>& argv, const std::string& cwd,
                              const std::vector<std::string>& env);

}  // namespace tabview
