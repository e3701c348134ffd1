// The save dialogue's console on the process's standard input and output.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix_dialogue_console.h"
#include "core/line_editor.h"
#include "platform/posix_terminal_guard.h"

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
  TerminalHold hold;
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
  if (!TakeTerminal(hold, &modes_set).ok()) return;
  line_mode_ = true;
  if (!modes_set) LeaveLineMode();
}

void PosixDialogueConsole::LeaveLineMode() {
  if (!line_mode_) return;
  GiveTerminalBack();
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
