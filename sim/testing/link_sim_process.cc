/*
 * Runs link_sim as a child and blocks in the constructor until its first line has come through a
 * pipe.
 */
#include "sim/testing/link_sim_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testkit/exec.h"

namespace sim::testing {

LinkSim::LinkSim(const std::vector<std::string>& options) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    std::vector<std::string> argv = {LINK_SIM_BINARY};
    argv.insert(argv.end(), options.begin(), options.end());
    base::testkit::ExecOrExit(argv);
  }
  // While the parent held this end open, a child that died early would never give end of file
  // below.
  close(pipe_fds[1]);
  std::string line;
  char c;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(pipe_fds[0]);
  const size_t blank = line.find(' ');
  if (blank != std::string::npos) {
    a_ = line.substr(0, blank);
    b_ = line.substr(blank + 1);
  }
}

LinkSim::~LinkSim() {
  // After a failed start pid_ is -1, which kill would take as every process.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace sim::testing
