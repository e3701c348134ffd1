// The real terminal: standard input for keys, standard output for
// pictures.  While started, the exit guard (guard/exit_guard.h) holds
// it: every way out of the process puts the terminal back, and a stop
// by Ctrl-Z leaves the picture until the program continues.  The handlers
// here only use async-signal-safe calls.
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

#include "guard/exit_guard.h"
#include "platform/posix_terminal.h"

namespace tabview {
namespace {

// What the handlers need: the wake-up pipe of a wait and whether the
// picture must be drawn again.
int g_wake_pipe[2] = {-1, -1};
volatile sig_atomic_t g_resized = 0;
struct sigaction g_old_winch;

void Wake() {
  if (g_wake_pipe[1] >= 0) {
    char b = 1;
    ssize_t ignored = write(g_wake_pipe[1], &b, 1);
    (void)ignored;
  }
}

// After a stop and continue the picture must be drawn again.
void OnContinued() {
  g_resized = 1;
  Wake();
}

// Key by key input: no line editing, no echo, no flow control keys, Enter
// read as CR; a read waits for one byte.  Ctrl-C and Ctrl-Z still signal.
void SetKeyModes(struct termios& t) {
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

void OnResize(int) {
  int saved_errno = errno;
  g_resized = 1;
  Wake();
  errno = saved_errno;
}

class PosixTerminal : public TerminalIo {
 public:
  PosixTerminal() {
    if (g_wake_pipe[0] < 0 && pipe(g_wake_pipe) == 0) {
      for (int fd : g_wake_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      for (int fd : g_wake_pipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    base::SetHandler(SIGWINCH, OnResize, &g_old_winch);
  }
  ~PosixTerminal() override {
    Restore();
    sigaction(SIGWINCH, &g_old_winch, nullptr);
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
        return ErrnoStatus(StatusCode::kInternal, "Cannot write to the terminal", errno);
      }
      p += w;
      n -= static_cast<size_t>(w);
    }
    return Status::Ok();
  }

  Status Start(std::string_view enter, std::string_view leave) override {
    if (started_ || base::TerminalTaken()) return Status::Ok();
    base::TerminalHold hold;
    if (HasKeyboard() && tcgetattr(STDIN_FILENO, &hold.saved) == 0) {
      hold.modes_fd = STDIN_FILENO;
      hold.held = hold.saved;
      SetKeyModes(hold.held);
    }
    hold.put_back_how = TCSAFLUSH;
    hold.out_fd = STDOUT_FILENO;
    hold.enter = enter;
    hold.leave = leave;
    hold.after_continue = OnContinued;
    bool modes_set = false;
    Status s = base::TakeTerminal(hold, &modes_set);
    if (!s.ok()) return s;
    started_ = true;
    return Write(enter);
  }

  void Restore() override {
    if (!started_) return;
    started_ = false;
    base::GiveTerminalBack();
  }

  ReadResult Read(int timeout_ms, std::string& bytes) override {
    if (!HasKeyboard()) return ReadResult::kNoInput;
    int64_t deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
    for (;;) {
      if (g_resized) {
        g_resized = 0;
        return ReadResult::kResized;
      }
      int wait = -1;
      if (deadline >= 0) wait = static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
      struct pollfd pfd[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
      int n = poll(pfd, g_wake_pipe[0] >= 0 ? 2 : 1, wait);
      if (n < 0) {
        if (errno == EINTR) continue;
        return ReadResult::kNoInput;
      }
      if (n == 0) return ReadResult::kTimeout;
      if (pfd[1].revents & POLLIN) {
        char drop[64];
        while (read(g_wake_pipe[0], drop, sizeof drop) > 0) {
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

 private:
  bool started_ = false;
};

}  // namespace

std::unique_ptr<TerminalIo> MakePosixTerminal() { return std::make_unique<PosixTerminal>(); }

}  // namespace tabview
