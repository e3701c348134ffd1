/*
 * Forks a child onto a pseudo-terminal or onto three pipes, then has Watch collect its output
 * while waiting for its end. Watch is the one loop behind both runs: each turn checks for the
 * child's end, reads what is ready, runs the terminal run's steps and checks the guard. The steps
 * look at the output gathered so far, so reading and typing take turns in a single thread. When a
 * pipe or fork cannot be made, the outcome comes back with its defaults, finished being false.
 */
#include "testkit/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace base::testkit {

namespace {

constexpr int kTerminalGuardMs = 20000;

int Occurrences(const std::string& text, const std::string& what) {
  // An empty text counts as shown very often, so a step that waits for nothing is due at once.
  if (what.empty()) return 1 << 20;
  int n = 0;
  // The search resumes one character on, so overlapping matches count: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Reads what `fd` has now into `into`; false at its end (or an error).
bool ReadAvailable(int fd, std::string* into) {
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  // An interrupted or momentarily empty read is not the end; the descriptor stays watched.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  into->append(buffer, static_cast<size_t>(n));
  return true;
}

void Record(int status, ChildOutcome* outcome) {
  outcome->exited = WIFEXITED(status);
  if (outcome->exited) outcome->exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome->signal = WTERMSIG(status);
}

// Watches `fds` (each with its output; -1 is skipped) until the child ends
// or `guard_ms` run out; `on_turn` runs on every turn of the loop and may
// set an fd to -1.
void Watch(pid_t pid, std::vector<std::pair<int, std::string*>>& fds,
           const std::function<void()>& on_turn, int guard_ms, ChildOutcome* outcome) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(guard_ms);
  auto read_ready = [&](int timeout) {
    std::vector<pollfd> polls;
    for (auto& [fd, out] : fds) {
      if (fd >= 0) polls.push_back({fd, POLLIN, 0});
    }
    if (polls.empty() || poll(polls.data(), polls.size(), timeout) <= 0) return false;
    for (const pollfd& p : polls) {
      if (p.revents == 0) continue;
      for (auto& [fd, out] : fds) {
        // At its end a descriptor becomes -1, which keeps later turns from polling it again.
        if (fd == p.fd && !ReadAvailable(fd, out)) fd = -1;
      }
    }
    return true;
  };
  for (;;) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // The child's last output may still sit in the pipe or terminal after it has ended, so read
      // until nothing is ready.
      while (read_ready(0)) {
      }
      outcome->finished = true;
      Record(status, outcome);
      return;
    }
    // Waiting at most 20 ms for output keeps the checks for the child's end and for the guard
    // regular even when the child is silent.
    read_ready(20);
    if (on_turn) on_turn();
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // After SIGKILL this wait can block without a guard; it reaps the child and yields the
      // signal to record.
      waitpid(pid, &status, 0);
      outcome->finished = false;
      Record(status, outcome);
      return;
    }
  }
}

}  // namespace

ChildOutcome RunOnTerminal(const std::function<int()>& body, const std::vector<TerminalStep>& steps) {
  ChildOutcome outcome;
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) return outcome;
  // The child starts only once the terminal's settings were read, so that
  // "before" never sees what the child already changed.
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) {
    close(errors[0]);
    close(errors[1]);
    return outcome;
  }
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) {
    for (int fd : {errors[0], errors[1], go[0], go[1]}) close(fd);
    return outcome;
  }
  if (pid == 0) {
    dup2(errors[1], 2);
    close(errors[0]);
    close(errors[1]);
    // The child must drop its own copy of the write end, or the read below would never see the
    // parent close it.
    close(go[1]);
    char started;
    // No byte is ever sent: read returns 0 once the parent closes its end, and only an interrupted
    // read is repeated.
    while (read(go[0], &started, 1) < 0 && errno == EINTR) {
    }
    close(go[0]);
    // _exit skips the exit handlers and stdio buffers inherited from the parent, so body must
    // flush what it prints through stdio.
    _exit(body());
  }
  close(errors[1]);
  close(go[0]);
  // Held open so that the terminal's settings can be read after the end.
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  outcome.have_settings = slave >= 0 && tcgetattr(slave, &outcome.before) == 0;
  close(go[1]);  // the child may start

  std::vector<std::pair<int, std::string*>> fds = {{master, &outcome.screen},
                                                   {errors[0], &outcome.errors}};
  size_t next = 0;
  auto on_turn = [&] {
    // One turn may run several steps. Occurrences are counted over the whole screen since the
    // start, so a second wait for the same prompt needs times = 2.
    while (next < steps.size() &&
           Occurrences(outcome.screen, steps[next].wait_for) >= steps[next].times) {
      const TerminalStep& step = steps[next++];
      struct termios now{};
      // Settings are taken before the keys go out, so they show the state the child was waiting
      // in.
      if (slave >= 0) tcgetattr(slave, &now);
      outcome.at_steps.push_back(now);
      if (!step.keys.empty() && master >= 0) {
        ssize_t ignored = write(master, step.keys.data(), step.keys.size());
        (void)ignored;
      }
      if (step.signal != 0) kill(pid, step.signal);
      if (step.hang_up && master >= 0) {
        close(master);
        // Both copies of the descriptor are cleared: master so that it is not closed twice, the
        // entry in fds so that Watch stops polling it.
        master = -1;
        fds[0].first = -1;
      }
    }
  };
  Watch(pid, fds, on_turn, kTerminalGuardMs, &outcome);
  if (slave >= 0 && master >= 0) {
    outcome.have_settings = outcome.have_settings && tcgetattr(slave, &outcome.after) == 0;
  } else {
    // After a hang-up the settings are not read, so before and after are not offered as a pair.
    outcome.have_settings = false;
  }
  if (slave >= 0) close(slave);
  if (master >= 0) close(master);
  close(errors[0]);
  return outcome;
}

ChildOutcome RunOnPipes(const std::function<int()>& body, const std::string& input,
                        int guard_ms) {
  ChildOutcome outcome;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    return outcome;
  }
  pid_t pid = fork();
  if (pid < 0) return outcome;
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // This includes the child's copy of in[1]; if it stayed open, the child would never see the
    // end of its input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    _exit(body());
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A child that ends without reading its input would otherwise kill the caller through SIGPIPE.
  // The setting holds for the whole process and remains after the return.
  signal(SIGPIPE, SIG_IGN);
  ssize_t ignored = write(in[1], input.data(), input.size());  // fits a pipe's buffer
  (void)ignored;
  close(in[1]);
  std::vector<std::pair<int, std::string*>> fds = {{out[0], &outcome.screen},
                                                   {err[0], &outcome.errors}};
  Watch(pid, fds, nullptr, guard_ms, &outcome);
  close(out[0]);
  close(err[0]);
  return outcome;
}

}  // namespace base::testkit
