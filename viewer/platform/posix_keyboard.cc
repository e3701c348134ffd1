#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_keyboard.h"
#include "platform/posix_terminal_guard.h"

namespace tabview {
namespace {

// The settings to put back if a signal ends or stops the program during a
// wait, and the key modes to take up again after a stop.
struct termios g_saved;
struct termios g_keys;
volatile sig_atomic_t g_waiting = 0;
CaughtSignals g_caught;
struct sigaction g_old_stop;

void RestoreAndPassOn(int sig) {
  const int saved_errno = errno;
  if (g_waiting) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  g_caught.PassOn(sig);
  errno = saved_errno;
}

// Ctrl-Z: the shell gets its terminal back as it was; once continued, the
// wait goes on in key modes.
void OnStop(int) {
  const int saved_errno = errno;
  if (g_waiting) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  StopUntilContinued(OnStop);
  if (g_waiting) tcsetattr(STDIN_FILENO, TCSANOW, &g_keys);
  errno = saved_errno;
}

// One byte from standard input; false at end of input or on an error.
bool ReadByte() {
  unsigned char c;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// True when a byte arrives within `ms` milliseconds.
bool ByteWaiting(int ms) {
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int r = poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    return r > 0 && (p.revents & POLLIN);
  }
}

class PosixKeyboard : public Keyboard {
 public:
  void WaitForKey(bool drain) override {
    if (!isatty(STDIN_FILENO)) return;
    struct termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    g_saved = saved;
    g_keys = saved;
    SetKeyModes(g_keys);
    g_caught.Catch(kEndingSignals, RestoreAndPassOn);
    sigaction(SIGTSTP, nullptr, &g_old_stop);
    const bool catch_stop = g_old_stop.sa_handler != SIG_IGN;
    if (catch_stop) SetHandler(SIGTSTP, OnStop);
    g_waiting = 1;

    if (tcsetattr(STDIN_FILENO, TCSANOW, &g_keys) == 0 && ReadByte() && drain) {
      // The rest of a key that sends several bytes (ESC [ A, a function
      // key) follows at once; take all of it.
      while (ByteWaiting(30) && ReadByte()) {
      }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    g_waiting = 0;
    g_caught.Release();
    if (catch_stop) sigaction(SIGTSTP, &g_old_stop, nullptr);
  }
};

}  // namespace

std::unique_ptr<Keyboard> MakeStdinKeyboard() { return std::make_unique<PosixKeyboard>(); }

}  // namespace tabview
