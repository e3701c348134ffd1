/*
 * Turns a forked child into another program: ExecInChild sets up directory, environment and
 * SIGPIPE, then hands over to ExecOrExit.
 */
#include "testkit/exec.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

namespace base::testkit {

void ExecOrExit(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // execv returns only on failure, and it does not search PATH.
  execv(args[0], args.data());
  _exit(127);
}

void ExecInChild(const std::vector<std::string>& argv, const std::string& cwd,
                 const std::vector<std::string>& env) {
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  // putenv keeps the pointer itself, so the strings must last until execv.
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  signal(SIGPIPE, SIG_DFL);  // the parent may ignore it; the program must not
  ExecOrExit(argv);
}

}  // namespace base::testkit
