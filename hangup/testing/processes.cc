/*
 * Starts programs for tests with fork and exec, their standard streams wired to pipes, files or a
 * terminal, and collects output and exit status. The launchers share one path: make the pipes,
 * fork, rearrange descriptors in the child before ExecOrExit, then close the parent's write ends
 * so that end of file can be seen. RunProgram does everything in one call. StartedProgram splits
 * it, so that a test can await text and send signals before Finish. Simulator leaves modem_sim
 * running and learns its terminal's path from its output.
 */
#include "testing/processes.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "testkit/exec.h"

namespace keldro::testing {
namespace {

using base::testkit::ExecOrExit;

// In a forked child: sets each named variable that has a value, removes
// each that has none.
void ApplyEnv(const std::map<std::string, std::optional<std::string>>& env) {
  for (const auto& [name, value] : env) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

// Monotonic, so that setting the wall clock cannot stretch or cut the deadline in AwaitOutput.
int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// Everything from `fd` until end of file.
std::string Drain(int fd) {
  std::string text;
  char chunk[4096];
  ssize_t n;
  // An interrupted read is retried with nothing appended; end of file or another error ends the
  // loop.
  while ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) text.append(chunk, static_cast<size_t>(n));
  }
  return text;
}

// Follows the shell's convention: exit code 3 gives 3, death by SIGKILL (9) gives 137. A status
// that is neither gives -1.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

RunResult RunProgram(const std::vector<std::string>& argv,
                     const std::map<std::string, std::optional<std::string>>& env,
                     const std::string& stdin_path,
                     const std::string& stdout_path) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    ApplyEnv(env);
    // O_NOCTTY keeps a terminal used as standard input from becoming the controlling terminal.
    const int in = open(stdin_path.c_str(), O_RDWR | O_NOCTTY);
    dup2(in, 0);
    const int to = stdout_path.empty()
                       ? out[1]
                       : open(stdout_path.c_str(), O_WRONLY | O_NOCTTY);
    dup2(to, 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    ExecOrExit(argv);
  }
  // Must come before Drain: while the parent holds a write end, its own read never reaches end of
  // file.
  close(out[1]);
  close(err[1]);
  RunResult result;
  // Standard error is small: read standard output to its end first.
  result.out = Drain(out[0]);
  result.err = Drain(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  // Reaped only after the pipes are drained; waiting first could hang on a child blocked on a full
  // pipe.
  waitpid(pid, &status, 0);
  result.status = DecodeStatus(status);
  return result;
}

StartedProgram::StartedProgram(const std::vector<std::string>& argv,
                               const StartOptions& options) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ == 0) {
    ApplyEnv(options.env);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // The signal mask survives fork and exec, so a signal blocked in the test would otherwise
    // never reach the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored signals stay ignored across exec, whereas handlers are reset to the default.
    for (int sig : options.ignored) signal(sig, SIG_IGN);
    int in;
    if (!options.terminal.empty()) {
      // TIOCSCTTY below needs a session leader without a controlling terminal, which setsid
      // provides.
      setsid();
      in = open(options.terminal.c_str(), O_RDWR);
      // _exit skips the exit handlers and buffered output copied from the test process; Finish
      // reports the 126 as the status.
      if (in < 0 || ioctl(in, TIOCSCTTY, 0) != 0) _exit(126);
    } else {
      in = open("/dev/null", O_RDWR);
    }
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    ExecOrExit(argv);
  }
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  // With no reader left, a write by the program raises SIGPIPE, or fails with EPIPE where that is
  // ignored. The -1 makes Finish and the destructor skip the descriptor.
  if (options.output_gone) {
    close(out_);
    out_ = -1;
  }
  err_ = err[0];
}

StartedProgram::~StartedProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

// Output gathers in seen_ across calls, so text that came earlier matches at once. A time-out is
// not reported: the caller has to look for `text` in the result.
std::string StartedProgram::AwaitOutput(const std::string& text) {
  const int64_t end = NowMs() + 10000;
  while (seen_.find(text) == std::string::npos && NowMs() < end) {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char chunk[512];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) break;
    seen_.append(chunk, static_cast<size_t>(n));
  }
  return seen_;
}

void StartedProgram::Signal(int sig) { kill(pid_, sig); }

RunResult StartedProgram::Finish() {
  RunResult result;
  // Starts from seen_, so that what AwaitOutput already took from the pipe is not lost.
  result.out = seen_ + (out_ >= 0 ? Drain(out_) : "");
  result.err = Drain(err_);
  int status = 0;
  waitpid(pid_, &status, 0);
  // Tells the destructor that the process is reaped; its number may by then belong to another one.
  pid_ = -1;
  result.status = DecodeStatus(status);
  return result;
}

Simulator::Simulator(const std::string& mode, const std::string& log,
                     const std::vector<std::string>& options) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    close(out[0]);
    std::vector<std::string> argv = {MODEM_SIM_BINARY, "--mode", mode};
    argv.insert(argv.end(), options.begin(), options.end());
    if (!log.empty()) {
      argv.push_back("--log");
      argv.push_back(log);
    }
    ExecOrExit(argv);
  }
  close(out[1]);
  // Its first line is the pseudo-terminal's path.
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') path_ += c;
  close(out[0]);
  if (path_.empty()) throw std::runtime_error("modem_sim did not start");
}

// May be called repeatedly: the destructor calls it again, and pid_ is -1 by then.
void Simulator::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace keldro::testing
