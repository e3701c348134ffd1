#include "platform/posix_terminal_guard.h"

#include <unistd.h>

#include <cerrno>

namespace tabview {
namespace {

void RaiseUnblocked(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

}  // namespace

void SetKeyModes(struct termios& t) {
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void SetHandler(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, old);
}

void StopUntilContinued(void (*handler)(int)) {
  signal(SIGTSTP, SIG_DFL);
  RaiseUnblocked(SIGTSTP);
  SetHandler(SIGTSTP, handler);
}

void CaughtSignals::Catch(std::span<const int> signals, void (*handler)(int)) {
  for (int sig : signals) {
    sigaction(sig, nullptr, &old_[sig]);
    if (old_[sig].sa_handler == SIG_IGN) continue;
    caught_[sig] = 1;
    SetHandler(sig, handler);
  }
}

void CaughtSignals::Release() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!caught_[sig]) continue;
    caught_[sig] = 0;
    sigaction(sig, &old_[sig], nullptr);
  }
}

void CaughtSignals::PassOn(int sig) {
  if (sig <= 0 || sig >= NSIG) return;
  caught_[sig] = 0;
  sigaction(sig, &old_[sig], nullptr);
  RaiseUnblocked(sig);
}

}  // namespace tabview
