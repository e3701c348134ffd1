// The real dialogue console: the process's standard input and output.
#pragma once

#include <string>
#include <string_view>

#include "core/dialogue_console.h"
#include "core/status.h"

namespace tabview {

// The process's standard input and output.  On a terminal, from
// construction on, the terminal is in non-canonical mode without its own
// echo, and lines are read through LineEditor, with the time between the
// bytes (which tells a lone Escape from a key's sequence), echoing what it
// accepts; the terminal's settings come back when the console is destroyed
// and, through the exit guard (guard/exit_guard.h), on every other way out
// (a stop by Ctrl-Z gives them back until the program continues).
// Otherwise plain lines are read:
// the bytes up to a line feed, carriage returns dropped, edited the same way
// without echo and with no time between the bytes; a last line without a
// line feed counts.
class PosixDialogueConsole : public DialogueConsole {
 public:
  PosixDialogueConsole(int in_fd = 0, int out_fd = 1);
  ~PosixDialogueConsole() override;
  PosixDialogueConsole(const PosixDialogueConsole&) = delete;
  PosixDialogueConsole& operator=(const PosixDialogueConsole&) = delete;

  void ClearScreen() override;
  void DiscardWaitingKeys() override;
  void Write(std::string_view text) override;
  void EndLine() override;
  Status ReadLine(std::string* line) override;

 private:
  void EnterLineMode();
  void LeaveLineMode();

  int in_fd_;
  int out_fd_;
  bool in_is_terminal_;
  bool out_is_terminal_;
  bool line_mode_ = false;
};

}  // namespace tabview
