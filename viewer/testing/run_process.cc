#include "testing/run_process.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "testing/child_process.h"

namespace tabview {

void ExecInChild(const std::vector<std::string>& argv, const std::string& cwd,
                 const std::vector<std::string>& env) {
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  signal(SIGPIPE, SIG_DFL);  // the parent may ignore it; the program must not
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& env, int timeout_ms) {
  const ChildOutcome run = RunOnPipes([&]() -> int { ExecInChild(argv, cwd, env); }, "", timeout_ms);
  ProcessResult result;
  result.timed_out = !run.finished;
  if (run.finished && run.exited) result.exit_status = run.exit_code;
  result.out = run.screen;
  result.err = run.errors;
  return result;
}

}  // namespace tabview
