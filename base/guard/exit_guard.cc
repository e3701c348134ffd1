#include "guard/exit_guard.h"

#include <limits.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>

namespace base {
namespace {

volatile sig_atomic_t g_port_fd = -1;
termios g_port_original;
volatile sig_atomic_t g_lock_set = 0;
char g_lock_path[PATH_MAX];
volatile sig_atomic_t g_temp_set = 0;
char g_temp_path[PATH_MAX];
volatile sig_atomic_t g_terminal_fd = -1;
termios g_terminal_original;

void RestoreAndDie(int sig) {
  if (g_port_fd >= 0) {
    tcsetattr(g_port_fd, TCSANOW, &g_port_original);
    ioctl(g_port_fd, TIOCNXCL);
    tcflush(g_port_fd, TCOFLUSH);  // unsent bytes would hold close() up
    close(g_port_fd);
  }
  if (g_lock_set) unlink(g_lock_path);
  if (g_temp_set) unlink(g_temp_path);
  // Only while we have the terminal: in the background it is the shell's,
  // and tcsetattr would stop us here.
  if (g_terminal_fd >= 0) {
    const pid_t foreground = tcgetpgrp(g_terminal_fd);
    if (foreground < 0 || foreground == getpgrp()) {
      tcsetattr(g_terminal_fd, TCSANOW, &g_terminal_original);
    }
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void InstallExitGuard() {
  struct sigaction action {};
  action.sa_handler = RestoreAndDie;
  sigemptyset(&action.sa_mask);
  // SIGQUIT: Ctrl-\ on the keyboard, whose signal keys stay on.  SIGABRT:
  // abort() ends the program through it after the handler returns.
  const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
  // Output into a pipe whose reader has gone (KELDRO 1 | head -1) fails
  // as a write (EPIPE) that the program reports; the work goes on.
  signal(SIGPIPE, SIG_IGN);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kSignals) {
    // A signal ignored when the program started (nohup, trap '' INT)
    // stays ignored.
    struct sigaction before {};
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(sig, &action, nullptr);
  }
}

// Records are written before the flag that makes the handler use them; the
// fence keeps the compiler from moving the record's stores past the flag.
void GuardPort(int fd, const termios& original) {
  g_port_original = original;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_port_fd = fd;
}
void UnguardPort() { g_port_fd = -1; }

void GuardLockFile(const char* path) {
  strncpy(g_lock_path, path, sizeof g_lock_path - 1);
  g_lock_path[sizeof g_lock_path - 1] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_lock_set = 1;
}
void UnguardLockFile() { g_lock_set = 0; }

void GuardTempFile(const char* path) {
  strncpy(g_temp_path, path, sizeof g_temp_path - 1);
  g_temp_path[sizeof g_temp_path - 1] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_temp_set = 1;
}
void UnguardTempFile() { g_temp_set = 0; }

void GuardTerminal(int fd, const termios& original) {
  g_terminal_original = original;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_terminal_fd = fd;
}
void UnguardTerminal() { g_terminal_fd = -1; }

}  // namespace base
