// The save dialogue's console on the process's standard input and output.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "platform/posix_dialogue_console.h"
#include "core/line_editor.h"
#include "platform/posix_terminal_guard.h"

namespace tabview {

namespace {

// What the signal handlers need to put the terminal back.  One console at a
// time changes the terminal.
struct termios g_saved;
struct termios g_line_mode;
volatile sig_atomic_t g_terminal_fd = -1;
CaughtSignals g_ending;
struct sigaction g_old_stop;

// Puts the terminal back, then lets the signal do what it did before.
void OnEndingSignal(int sig) {
  int saved_errno = errno;
  int fd = g_terminal_fd;
  if (fd >= 0) tcsetattr(fd, TCSANOW, &g_saved);
  g_ending.PassOn(sig);
  errno = saved_errno;
}

// Ctrl-Z: the shell gets its terminal back as it was; once continued, the
// line mode returns.
void OnStop(int) {
  int saved_errno = errno;
  int fd = g_terminal_fd;
  if (fd >= 0) tcsetattr(fd, TCSANOW, &g_saved);
  StopUntilContinued(OnStop);
  fd = g_terminal_fd;
  if (fd >= 0) tcsetattr(fd, TCSANOW, &g_line_mode);
  errno = saved_errno;
}

}  // namespace

PosixDialogueConsole::PosixDialogueConsole(int in_fd, int out_fd)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      in_is_terminal_(isatty(in_fd) == 1),
      out_is_terminal_(isatty(out_fd) == 1) {
  // What earlier phases printed through the C and C++ streams comes first.
  std::cout.flush();
  std::fflush(stdout);
  // From now on: keys typed ahead of a question are not echoed twice.
  EnterLineMode();
}

PosixDialogueConsole::~PosixDialogueConsole() { LeaveLineMode(); }

void PosixDialogueConsole::EnterLineMode() {
  if (line_mode_ || !in_is_terminal_) return;
  if (tcgetattr(in_fd_, &g_saved) != 0) {
    in_is_terminal_ = false;  // read it as plain lines then
    return;
  }
  g_line_mode = g_saved;
  g_line_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  g_line_mode.c_cc[VMIN] = 1;
  g_line_mode.c_cc[VTIME] = 0;

  g_ending.Catch(kEndingSignals, OnEndingSignal);
  sigaction(SIGTSTP, nullptr, &g_old_stop);
  if (g_old_stop.sa_handler != SIG_IGN) SetHandler(SIGTSTP, OnStop);

  g_terminal_fd = in_fd_;
  line_mode_ = true;
  if (tcsetattr(in_fd_, TCSANOW, &g_line_mode) != 0) LeaveLineMode();
}

void PosixDialogueConsole::LeaveLineMode() {
  if (!line_mode_) return;
  tcsetattr(in_fd_, TCSANOW, &g_saved);
  g_terminal_fd = -1;
  g_ending.Release();
  if (g_old_stop.sa_handler != SIG_IGN) sigaction(SIGTSTP, &g_old_stop, nullptr);
  line_mode_ = false;
}

void PosixDialogueConsole::ClearScreen() {
  if (out_is_terminal_) WriteAll(out_fd_, "\x1b[H\x1b[2J");
}

void PosixDialogueConsole::DiscardWaitingKeys() {
  if (in_is_terminal_) tcflush(in_fd_, TCIFLUSH);
}

void PosixDialogueConsole::Write(std::string_view text) { WriteAll(out_fd_, text); }

void PosixDialogueConsole::EndLine() { WriteAll(out_fd_, "\n"); }

Status PosixDialogueConsole::ReadLine(std::string* line) {
  line->clear();
  LineEditor editor;
  std::string echo;
  size_t bytes = 0;
  for (;;) {
    unsigned char byte;
    ssize_t n = read(in_fd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The end of a script without a final line feed still ends its line.
      if (!in_is_terminal_ && bytes > 0) break;
      return Status(StatusCode::kNoInput, "the input ended");
    }
    ++bytes;
    if (!in_is_terminal_) {
      if (byte == '\n') break;
      if (byte == '\r') continue;  // a script's CR LF line ends
    }
    echo.clear();
    bool ended = editor.Feed(byte, &echo);
    if (in_is_terminal_ && !echo.empty()) WriteAll(out_fd_, echo);
    if (ended) break;
  }
  *line = editor.line();
  EndLine();
  return Status::Ok();
}

}  // namespace tabview
