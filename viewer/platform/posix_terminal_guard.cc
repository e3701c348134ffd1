#include "platform/posix_terminal_guard.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "files/posix_files.h"

namespace tabview {
namespace {

void RaiseUnblocked(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// From a SIGTSTP handler: stops the process as SIGTSTP does by default and
// returns once it has been continued, with `handler` installed again.
void StopUntilContinued(void (*handler)(int)) {
  signal(SIGTSTP, SIG_DFL);
  RaiseUnblocked(SIGTSTP);
  SetHandler(SIGTSTP, handler);
}

// The signals after which the terminal is put back and the process ends as
// the signal would have ended it: the ending ones and the crashes.
constexpr int kEndingOrCrashSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                         SIGBUS, SIGFPE,  SIGILL, SIGABRT};
constexpr int kStopSignal[] = {SIGTSTP};

// What the handlers need, fixed while the terminal is taken.
struct GuardState {
  volatile sig_atomic_t taken = 0;
  volatile sig_atomic_t modes_set = 0;
  int modes_fd = -1;
  struct termios saved{};
  struct termios held{};
  int put_back_how = TCSANOW;
  int out_fd = -1;
  char enter[kMaxEnter] = {};
  size_t enter_len = 0;
  char leave[kMaxLeave] = {};
  size_t leave_len = 0;
  void (*after_continue)() = nullptr;
  CaughtSignals caught;
  bool atexit_set = false;
};
constinit GuardState g_guard;  // zero at load: no constructor runs at start

// The leave bytes and the saved modes; safe inside a signal handler.
void PutBack() {
  if (g_guard.out_fd >= 0) base::WriteAll(g_guard.out_fd, {g_guard.leave, g_guard.leave_len});
  if (g_guard.modes_set) tcsetattr(g_guard.modes_fd, g_guard.put_back_how, &g_guard.saved);
}

void OnEndingSignal(int sig) {
  const int saved_errno = errno;
  if (g_guard.taken) {
    g_guard.taken = 0;
    PutBack();
  }
  g_guard.caught.PassOn(sig);
  errno = saved_errno;
}

// Ctrl-Z: the shell gets its terminal back as it was; once continued, the
// holder's modes and picture return.
void OnStop(int) {
  const int saved_errno = errno;
  if (g_guard.taken) PutBack();
  StopUntilContinued(OnStop);
  if (g_guard.taken) {
    if (g_guard.modes_set) tcsetattr(g_guard.modes_fd, TCSANOW, &g_guard.held);
    if (g_guard.out_fd >= 0) base::WriteAll(g_guard.out_fd, {g_guard.enter, g_guard.enter_len});
    if (g_guard.after_continue) g_guard.after_continue();
  }
  errno = saved_errno;
}

void OnExit() {
  if (g_guard.taken) {
    g_guard.taken = 0;
    PutBack();
  }
}

}  // namespace

Status TakeTerminal(const TerminalHold& hold, bool* modes_set) {
  *modes_set = false;
  if (g_guard.taken) return Status(StatusCode::kInternal, "The terminal is taken already");
  if (hold.enter.size() > kMaxEnter || hold.leave.size() > kMaxLeave)
    return Status(StatusCode::kInternal, "Terminal sequences too long");
  std::copy(hold.enter.begin(), hold.enter.end(), g_guard.enter);
  g_guard.enter_len = hold.enter.size();
  std::copy(hold.leave.begin(), hold.leave.end(), g_guard.leave);
  g_guard.leave_len = hold.leave.size();
  g_guard.out_fd = hold.out_fd;
  g_guard.modes_fd = hold.modes_fd;
  g_guard.saved = hold.saved;
  g_guard.held = hold.held;
  g_guard.put_back_how = hold.put_back_how;
  g_guard.after_continue = hold.after_continue;
  g_guard.modes_set = 0;
  // The handlers are in place before the modes change, so that no signal
  // in between can leave the terminal in the held modes.
  g_guard.caught.Catch(kEndingOrCrashSignals, OnEndingSignal);
  g_guard.caught.Catch(kStopSignal, OnStop);
  if (!g_guard.atexit_set) {
    std::atexit(OnExit);
    g_guard.atexit_set = true;
  }
  g_guard.taken = 1;
  if (hold.modes_fd >= 0) {
    g_guard.modes_set = 1;
    if (tcsetattr(hold.modes_fd, TCSANOW, &hold.held) != 0) g_guard.modes_set = 0;
  }
  *modes_set = g_guard.modes_set;
  return Status::Ok();
}

void GiveTerminalBack() {
  if (!g_guard.taken) return;
  g_guard.taken = 0;
  PutBack();
  g_guard.caught.Release();
}

bool TerminalTaken() { return g_guard.taken; }

void SetKeyModes(struct termios& t) {
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

void SetHandler(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, old);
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
