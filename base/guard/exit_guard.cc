#include "guard/exit_guard.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "files/posix_files.h"

namespace base {
namespace {

// Who asked for a signal to be caught; a signal's action is put back when
// the last of them lets it go.
enum : int { kByProgram = 1, kByTerminal = 2, kByTemporary = 4 };

// The signals after which what is guarded is put back and the process ends
// as the signal would have ended it.
constexpr int kProgramSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr int kTerminalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                    SIGBUS, SIGFPE,  SIGILL, SIGABRT};

// Everything the handlers need.  Constant-initialised: zero at load, no
// constructor runs at start.
struct GuardState {
  // Signals: who holds each, and the action it had before.
  volatile sig_atomic_t by[NSIG] = {};
  struct sigaction before[NSIG] = {};
  // The serial port, the lock file and the hidden temporary.
  volatile sig_atomic_t port_fd = -1;
  struct termios port_original{};
  volatile sig_atomic_t lock_set = 0;
  char lock_path[PATH_MAX] = {};
  volatile sig_atomic_t temp_set = 0;
  char temp_path[PATH_MAX] = {};
  // The terminal: taken by TakeTerminal or guarded by GuardTerminal.
  volatile sig_atomic_t taken = 0;
  volatile sig_atomic_t modes_set = 0;
  bool only_in_foreground = false;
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
  bool atexit_set = false;
};
constinit GuardState g;

void RaiseUnblocked(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

bool InForeground(int fd) {
  const pid_t foreground = tcgetpgrp(fd);  // fails: not our terminal
  return foreground < 0 || foreground == getpgrp();
}

// The terminal's leave bytes and saved modes.
void PutTerminalBack() {
  if (g.out_fd >= 0) WriteAll(g.out_fd, {g.leave, g.leave_len});
  if (!g.modes_set) return;
  // In the background the terminal is the shell's, and tcsetattr would stop
  // us here.
  if (g.only_in_foreground && !InForeground(g.modes_fd)) return;
  tcsetattr(g.modes_fd, g.put_back_how, &g.saved);
}

// Puts back everything guarded, once.
void PutEverythingBack() {
  const int port = g.port_fd;
  if (port >= 0) {
    g.port_fd = -1;
    tcsetattr(port, TCSANOW, &g.port_original);
    ioctl(port, TIOCNXCL);
    tcflush(port, TCOFLUSH);  // unsent bytes would hold close() up
    close(port);
  }
  if (g.lock_set) {
    g.lock_set = 0;
    unlink(g.lock_path);
  }
  if (g.temp_set) {
    g.temp_set = 0;
    unlink(g.temp_path);
  }
  if (g.taken) {
    g.taken = 0;
    PutTerminalBack();
  }
}

// Puts back the action `sig` had before the guard and raises it at once, so
// that it does what it would have done (ends the process, as a rule; when
// that action returns, so does this).
void PassOn(int sig) {
  g.by[sig] = 0;
  sigaction(sig, &g.before[sig], nullptr);
  RaiseUnblocked(sig);
}

void OnEndingSignal(int sig) {
  const int saved_errno = errno;
  PutEverythingBack();
  if (sig > 0 && sig < NSIG) PassOn(sig);
  errno = saved_errno;
}

// Ctrl-Z: the shell gets its terminal back as it was; once continued, the
// holder's modes and picture return.
void OnStop(int) {
  const int saved_errno = errno;
  if (g.taken) PutTerminalBack();
  signal(SIGTSTP, SIG_DFL);
  RaiseUnblocked(SIGTSTP);  // stopped here until continued
  SetHandler(SIGTSTP, OnStop);
  if (g.taken) {
    if (g.modes_set) tcsetattr(g.modes_fd, TCSANOW, &g.held);
    if (g.out_fd >= 0) WriteAll(g.out_fd, {g.enter, g.enter_len});
    if (g.after_continue) g.after_continue();
  }
  errno = saved_errno;
}

void OnExit() {
  if (g.taken) {
    g.taken = 0;
    PutTerminalBack();
  }
}

// The guard's handler for `sig`: the other ending signals wait while it
// puts things back.
void InstallEndingHandler(int sig) {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kProgramSignals) sigaddset(&action.sa_mask, s);
  sigaction(sig, &action, nullptr);
}

// Catches `sig` for `who`: the first holder records the action it had and
// installs the handler; a signal ignored then stays ignored (a nohup stays
// in force).
void Catch(int who, int sig, void (*handler)(int)) {
  if (g.by[sig] == 0) {
    sigaction(sig, nullptr, &g.before[sig]);
    if (g.before[sig].sa_handler == SIG_IGN) return;
    if (handler == OnEndingSignal) {
      InstallEndingHandler(sig);
    } else {
      SetHandler(sig, handler);
    }
  }
  g.by[sig] = g.by[sig] | who;
}

// Lets go of every signal `who` holds; the last holder puts its action back.
void Release(int who) {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!(g.by[sig] & who)) continue;
    g.by[sig] = g.by[sig] & ~who;
    if (g.by[sig] == 0) sigaction(sig, &g.before[sig], nullptr);
  }
}

// Records `path` where the handlers read it, before the flag that makes
// them use it; the fence keeps the compiler from moving the record's stores
// past the flag.
void Record(char (&into)[PATH_MAX], volatile sig_atomic_t& flag, const char* path) {
  strncpy(into, path, sizeof into - 1);
  into[sizeof into - 1] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  flag = 1;
}

}  // namespace

void InstallExitGuard() {
  // Output into a pipe whose reader has gone (KELDRO 1 | head -1) fails
  // as a write (EPIPE) that the program reports; the work goes on.
  signal(SIGPIPE, SIG_IGN);
  // SIGQUIT: Ctrl-\ on the keyboard, whose signal keys stay on.  SIGABRT:
  // abort() ends the program through it after the handler returns.
  for (int sig : kProgramSignals) {
    if (g.by[sig] & kByProgram) {
      InstallEndingHandler(sig);  // over a handler of the program's own
    } else {
      Catch(kByProgram, sig, OnEndingSignal);
    }
  }
}

void GuardPort(int fd, const termios& original) {
  g.port_original = original;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g.port_fd = fd;
}
void UnguardPort() { g.port_fd = -1; }

void GuardLockFile(const char* path) { Record(g.lock_path, g.lock_set, path); }
void UnguardLockFile() { g.lock_set = 0; }

void GuardTempFile(const char* path) {
  for (int sig : kEndingSignals) Catch(kByTemporary, sig, OnEndingSignal);
  Record(g.temp_path, g.temp_set, path);
}
void UnguardTempFile() {
  g.temp_set = 0;
  Release(kByTemporary);
}

int CreateGuardedTempFile(char* pattern) {
  if (strlen(pattern) >= sizeof g.temp_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  for (int sig : kEndingSignals) Catch(kByTemporary, sig, OnEndingSignal);
  // No signal between the file's creation and the handlers knowing it.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int sig : kEndingSignals) sigaddset(&ending, sig);
  sigprocmask(SIG_BLOCK, &ending, &before);
  const int fd = mkostemp(pattern, O_CLOEXEC);
  const int err = errno;
  if (fd >= 0) {
    Record(g.temp_path, g.temp_set, pattern);
  } else {
    Release(kByTemporary);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = err;
  return fd;
}

void GuardTerminal(int fd, const termios& original) {
  g.modes_fd = fd;
  g.saved = original;
  g.put_back_how = TCSANOW;
  g.out_fd = -1;
  g.only_in_foreground = true;
  g.modes_set = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g.taken = 1;
}
void UnguardTerminal() { g.taken = 0; }

Status TakeTerminal(const TerminalHold& hold, bool* modes_set) {
  *modes_set = false;
  if (g.taken) return Status(StatusCode::kInternal, "The terminal is taken already");
  if (hold.enter.size() > kMaxEnter || hold.leave.size() > kMaxLeave)
    return Status(StatusCode::kInternal, "Terminal sequences too long");
  std::copy(hold.enter.begin(), hold.enter.end(), g.enter);
  g.enter_len = hold.enter.size();
  std::copy(hold.leave.begin(), hold.leave.end(), g.leave);
  g.leave_len = hold.leave.size();
  g.out_fd = hold.out_fd;
  g.modes_fd = hold.modes_fd;
  g.saved = hold.saved;
  g.held = hold.held;
  g.put_back_how = hold.put_back_how;
  g.after_continue = hold.after_continue;
  g.only_in_foreground = false;
  g.modes_set = 0;
  // The handlers are in place before the modes change, so that no signal
  // in between can leave the terminal in the held modes.
  for (int sig : kTerminalSignals) Catch(kByTerminal, sig, OnEndingSignal);
  Catch(kByTerminal, SIGTSTP, OnStop);
  if (!g.atexit_set) {
    atexit(OnExit);
    g.atexit_set = true;
  }
  g.taken = 1;
  if (hold.modes_fd >= 0) {
    g.modes_set = 1;
    if (tcsetattr(hold.modes_fd, TCSANOW, &hold.held) != 0) g.modes_set = 0;
  }
  *modes_set = g.modes_set;
  return Status::Ok();
}

void GiveTerminalBack() {
  if (!g.taken) return;
  g.taken = 0;
  PutTerminalBack();
  Release(kByTerminal);
}

bool TerminalTaken() { return g.taken; }

void SetHandler(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, old);
}

}  // namespace base
