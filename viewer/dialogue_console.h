// The text console as the save dialogue uses it: print, and read one typed
// line.  PosixDialogueConsole (posix_dialogue_console.cc) is the real side;
// testing/fake_dialogue_console.h plays a script.
#pragma once

#include <string>
#include <string_view>

#include "status.h"

namespace tabview {

class DialogueConsole {
 public:
  virtual ~DialogueConsole() = default;

  // Clears the text screen (a no-op where the output is no screen).
  virtual void ClearScreen() = 0;
  // Drops the keys typed before now (a no-op for scripted input).
  virtual void DiscardWaitingKeys() = 0;
  // Prints ASCII text; the position stays after it.
  virtual void Write(std::string_view text) = 0;
  virtual void EndLine() = 0;
  // Reads one line (UTF-8, edited as LineEditor does, never a control
  // character) and moves the position to the next line.  A failure with
  // StatusCode::kNoInput when the input has ended before a line was
  // complete; `line` is then empty.
  virtual Status ReadLine(std::string* line) = 0;
};

// The process's standard input and output.  On a terminal, from
// construction on, the terminal is in non-canonical mode without its own
// echo, and lines are read through LineEditor, echoing what it accepts; the
// terminal's settings come back when the console is destroyed and, through
// signal handlers, when SIGINT, SIGTERM, SIGHUP or SIGQUIT end the process
// (SIGTSTP gives them back until SIGCONT).  Otherwise plain lines are read:
// the bytes up to a line feed, carriage returns dropped, edited the same way
// without echo; a last line without a line feed counts.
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
