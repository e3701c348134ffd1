// Starting a program in a forked child, for the tests of all three
// programs.
#pragma once

#include <string>
#include <vector>

namespace base::testkit {

// In a forked child: runs argv[0] (a path) with `argv`.  Never returns: the
// child exits with 127 when it cannot run.
[[noreturn]] void ExecOrExit(const std::vector<std::string>& argv);

// In a forked child: adds `env` ("NAME=value"), changes into `cwd` (unless
// empty), puts SIGPIPE back to its default and runs `argv`.  Never returns:
// the child exits with 126 when `cwd` cannot be entered, 127 when `argv`
// cannot run.
[[noreturn]] void ExecInChild(const std::vector<std::string>& argv, const std::string& cwd,
                              const std::vector<std::string>& env);

}  // namespace base::testkit
