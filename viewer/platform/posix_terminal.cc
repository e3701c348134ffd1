// The real terminal: standard input for keys, standard output for
// pictures.  While started, every way out of the process puts the terminal
// back: Restore(), exit(), the signals that end a process (Ctrl-C, SIGTERM,
// SIGHUP, SIGQUIT, crashes) and a stop by Ctrl-Z (entered again on
// continue).  The handlers only use async-signal-safe calls.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/posix_terminal_guard.h"
#include "platform/posix_terminal.h"

namespace tabview {
namespace {

constexpr int kEndingOrCrashSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                         SIGBUS, SIGFPE,  SIGILL, SIGABRT};

// What the handlers need, fixed while started.
struct RestoreState {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t raw_input = 0;
  struct termios saved{};
  char enter[64];
  size_t enter_len = 0;
  char leave[128];
  size_t leave_len = 0;
  int wake_pipe[2] = {-1, -1};
  volatile sig_atomic_t resized = 0;
  CaughtSignals ending;
  struct sigaction old_winch, old_tstp;
  bool atexit_set = false;
};
RestoreState g_state;

// Leave bytes and saved modes; safe inside a signal handler.
void PutBack() {
  WriteAll(STDOUT_FILENO, {g_state.leave, g_state.leave_len});
  if (g_state.raw_input) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_state.saved);
}

void Wake() {
  if (g_state.wake_pipe[1] >= 0) {
    char b = 1;
    ssize_t ignored = write(g_state.wake_pipe[1], &b, 1);
    (void)ignored;
  }
}

void OnEndingSignal(int sig) {
  int saved_errno = errno;
  if (g_state.active) {
    g_state.active = 0;
    PutBack();
  }
  g_state.ending.PassOn(sig);
  errno = saved_errno;
}

void OnStop(int) {
  int saved_errno = errno;
  if (g_state.active) PutBack();
  StopUntilContinued(OnStop);
  if (g_state.active) {
    if (g_state.raw_input) {
      struct termios t = g_state.saved;
      SetKeyModes(t);
      tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    WriteAll(STDOUT_FILENO, {g_state.enter, g_state.enter_len});
    g_state.resized = 1;  // the picture must be drawn again
    Wake();
  }
  errno = saved_errno;
}

void OnResize(int) {
  int saved_errno = errno;
  g_state.resized = 1;
  Wake();
  errno = saved_errno;
}

void OnExit() {
  if (g_state.active) {
    g_state.active = 0;
    PutBack();
  }
}

class PosixTerminal : public TerminalIo {
 public:
  PosixTerminal() {
    if (g_state.wake_pipe[0] < 0 && pipe(g_state.wake_pipe) == 0) {
      for (int fd : g_state.wake_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      for (int fd : g_state.wake_pipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    SetHandler(SIGWINCH, OnResize, &g_state.old_winch);
  }
  ~PosixTerminal() override {
    Restore();
    sigaction(SIGWINCH, &g_state.old_winch, nullptr);
  }

  bool OutputIsTerminal() const override { return isatty(STDOUT_FILENO) == 1; }
  bool HasKeyboard() const override { return isatty(STDIN_FILENO) == 1; }

  TerminalSize Size() const override {
    TerminalSize s;
    struct winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      s.cols = ws.ws_col;
      s.rows = ws.ws_row;
      s.pixel_width = ws.ws_xpixel;
      s.pixel_height = ws.ws_ypixel;
    }
    return s;
  }

  Status Write(std::string_view bytes) override {
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
      ssize_t w = write(STDOUT_FILENO, p, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
          struct pollfd pfd = {STDOUT_FILENO, POLLOUT, 0};
          poll(&pfd, 1, 100);
          continue;
        }
        return Status(StatusCode::kInternal,
                      std::string("Cannot write to the terminal: ") + std::strerror(errno));
      }
      p += w;
      n -= static_cast<size_t>(w);
    }
    return Status::Ok();
  }

  Status Start(std::string_view enter, std::string_view leave) override {
    if (g_state.active) return Status::Ok();
    if (enter.size() > sizeof g_state.enter || leave.size() > sizeof g_state.leave)
      return Status(StatusCode::kInternal, "Terminal sequences too long");
    std::memcpy(g_state.enter, enter.data(), enter.size());
    g_state.enter_len = enter.size();
    std::memcpy(g_state.leave, leave.data(), leave.size());
    g_state.leave_len = leave.size();
    g_state.raw_input = 0;
    const bool saved = HasKeyboard() && tcgetattr(STDIN_FILENO, &g_state.saved) == 0;
    // The handlers are in place before the modes change, so that no signal
    // in between can leave the terminal in key modes.
    g_state.ending.Catch(kEndingOrCrashSignals, OnEndingSignal);
    SetHandler(SIGTSTP, OnStop, &g_state.old_tstp);
    if (!g_state.atexit_set) {
      std::atexit(OnExit);
      g_state.atexit_set = true;
    }
    g_state.active = 1;
    if (saved) {
      struct termios t = g_state.saved;
      SetKeyModes(t);
      g_state.raw_input = 1;
      if (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) g_state.raw_input = 0;
    }
    return Write(enter);
  }

  void Restore() override {
    if (!g_state.active) return;
    g_state.active = 0;
    PutBack();
    g_state.ending.Release();
    sigaction(SIGTSTP, &g_state.old_tstp, nullptr);
  }

  ReadResult Read(int timeout_ms, std::string& bytes) override {
    if (!HasKeyboard()) return ReadResult::kNoInput;
    int64_t deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
    for (;;) {
      if (g_state.resized) {
        g_state.resized = 0;
        return ReadResult::kResized;
      }
      int wait = -1;
      if (deadline >= 0) wait = static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
      struct pollfd pfd[2] = {{STDIN_FILENO, POLLIN, 0}, {g_state.wake_pipe[0], POLLIN, 0}};
      int n = poll(pfd, g_state.wake_pipe[0] >= 0 ? 2 : 1, wait);
      if (n < 0) {
        if (errno == EINTR) continue;
        return ReadResult::kNoInput;
      }
      if (n == 0) return ReadResult::kTimeout;
      if (pfd[1].revents & POLLIN) {
        char drop[64];
        while (read(g_state.wake_pipe[0], drop, sizeof drop) > 0) {
        }
        continue;
      }
      if (pfd[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[512];
        ssize_t r = read(STDIN_FILENO, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return ReadResult::kNoInput;
        bytes.append(buf, static_cast<size_t>(r));
        return ReadResult::kBytes;
      }
    }
  }

  int64_t NowMs() override {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
  }
};

}  // namespace

std::unique_ptr<TerminalIo> MakePosixTerminal() { return std::make_unique<PosixTerminal>(); }

}  // namespace tabview
