#include "testkit/pty_child.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace base::testkit {

PtyChild::PtyChild(const std::function<int(int slave)>& body) {
  if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
  if (tcgetattr(slave_, &before_) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);  // a group of its own, whose parent's group is in the session: it can stop
    _exit(body(slave_));
  }
}

PtyChild::~PtyChild() {
  if (pid_ > 0 && !ended_) {  // a test that failed half way: end the child
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

struct termios PtyChild::Now() const {
  struct termios t{};
  tcgetattr(slave_, &t);
  return t;
}

void PtyChild::WaitForKeyModes() const {
  struct termios t;
  while (tcgetattr(slave_, &t) == 0 && (t.c_lflag & ICANON)) {
    // A child that ended without taking the terminal never will: the test
    // then fails on what it expected instead of hanging.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_)
      return;
    usleep(1000);
  }
}

bool PtyChild::Stop() const {
  kill(pid_, SIGTSTP);
  int status = 0;
  return waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
}

void PtyChild::Continue() const {
  kill(pid_, SIGCONT);
  WaitForKeyModes();
}

void PtyChild::Send(int sig) const { kill(pid_, sig); }

int PtyChild::WaitForExit(int* end_signal) {
  int status = 0;
  if (end_signal) *end_signal = 0;
  if (waitpid(pid_, &status, 0) != pid_) return -1;
  ended_ = true;
  if (WIFSIGNALED(status) && end_signal) *end_signal = WTERMSIG(status);
  if (!WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string PtyChild::Shown() const {
  std::string shown;
  struct pollfd p = {master_, POLLIN, 0};
  char buf[256];
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    shown.append(buf, static_cast<size_t>(n));
  }
  return shown;
}

}  // namespace base::testkit
