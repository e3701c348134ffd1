// The save dialogue's console on the process's standard input and output.
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/posix_dialogue_console.h"
#include "core/line_editor.h"
#include "files/posix_files.h"
#include "guard/exit_guard.h"

namespace tabview {

PosixDialogueConsole::PosixDialogueConsole(int in_fd, int out_fd)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      in_is_terminal_(isatty(in_fd) == 1),
      out_is_terminal_(isatty(out_fd) == 1) {
  // What earlier phases printed comes first.
  std::fflush(stdout);
  // From now on: keys typed ahead of a question are not echoed twice.
  EnterLineMode();
}

PosixDialogueConsole::~PosixDialogueConsole() { LeaveLineMode(); }

void PosixDialogueConsole::EnterLineMode() {
  if (line_mode_ || !in_is_terminal_) return;
  base::TerminalHold hold;
  if (tcgetattr(in_fd_, &hold.saved) != 0) {
    in_is_terminal_ = false;  // read it as plain lines then
    return;
  }
  hold.modes_fd = in_fd_;
  hold.held = hold.saved;
  hold.held.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  hold.held.c_cc[VMIN] = 1;
  hold.held.c_cc[VTIME] = 0;
  bool modes_set = false;
  if (!base::TakeTerminal(hold, &modes_set).ok()) return;
  line_mode_ = true;
  if (!modes_set) LeaveLineMode();
}

void PosixDialogueConsole::LeaveLineMode() {
  if (!line_mode_) return;
  base::GiveTerminalBack();
  line_mode_ = false;
}

void PosixDialogueConsole::ClearScreen() {
  if (out_is_terminal_) base::WriteAll(out_fd_, "\x1b[H\x1b[2J");
}

void PosixDialogueConsole::DiscardWaitingKeys() {
  if (in_is_terminal_) tcflush(in_fd_, TCIFLUSH);
}

void PosixDialogueConsole::Write(std::string_view text) { base::WriteAll(out_fd_, text); }

void PosixDialogueConsole::EndLine() { base::WriteAll(out_fd_, "\n"); }

namespace {

// Milliseconds of the monotonic clock.
int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

Status PosixDialogueConsole::ReadLine(std::string* line) {
  line->clear();
  LineEditor editor;
  std::string echo;
  size_t bytes = 0;
  int64_t last_ms = NowMs();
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
    // A script's bytes count as they stand; typed ones with the time
    // between them, which tells a lone Escape from a key's sequence.
    const int64_t now_ms = NowMs();
    const int elapsed_ms = in_is_terminal_ ? static_cast<int>(std::min<int64_t>(now_ms - last_ms, 60000)) : 0;
    last_ms = now_ms;
    echo.clear();
    bool ended = editor.Feed(byte, elapsed_ms, &echo);
    if (in_is_terminal_ && !echo.empty()) base::WriteAll(out_fd_, echo);
    if (ended) break;
  }
  *line = editor.line();
  EndLine();
  return Status::Ok();
}

}  // namespace tabview
