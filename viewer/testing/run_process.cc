/*
 * Runs the program through the test kit's pipe runner with empty input and turns the outcome into
 * a ProcessResult.
 */
#include "testing/run_process.h"

#include "testkit/child_process.h"

namespace tabview {

using base::testkit::RunOnPipes;
using base::testkit::ChildOutcome;

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& env, int timeout_ms) {
  const ChildOutcome run = RunOnPipes([&]() -> int { ExecInChild(argv, cwd, env); }, "", timeout_ms);
  ProcessResult result;
  result.timed_out = !run.finished;
  // A child that missed the deadline or did not exit by itself keeps the default -1.
  if (run.finished && run.exited) result.exit_status = run.exit_code;
  result.out = run.screen;
  result.err = run.errors;
  return result;
}

}  // namespace tabview
