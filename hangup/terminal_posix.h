// The console and the keyboard on a Linux terminal.
#pragma once

#include <termios.h>

#include "key_parser.h"
#include "services.h"

namespace keldro {

// Line and formatted output go to standard output, error lines to standard
// error; every call is flushed, so that a pipe sees each line as it comes.
// A failed write to standard output is remembered, not reported: the
// program tells it at its end (OutputFailure).
class PosixConsole : public Console {
 public:
  void Line(std::string_view text) override;
  void Text(std::string_view text) override;
  void ErrorLine(std::string_view text) override;

  // "" when every write to standard output went through, else the line
  // telling the first failure.
  std::string OutputFailure() const;

 private:
  void Out(std::string_view text);
  int output_errno_ = 0;  // of the first failed write to standard output
};

// Keys from `fd` (standard input).  When it is a terminal, it is switched
// to non-canonical input without echo for the object's lifetime (and put
// back on the signals of exit_guard.h too); when it is not, or the
// program runs in the background, no key is ever waiting.  Sent to the
// background meanwhile, it leaves the terminal to the shell.
class PosixKeyboard : public Keyboard {
 public:
  explicit PosixKeyboard(int fd = 0);
  ~PosixKeyboard() override;
  PosixKeyboard(const PosixKeyboard&) = delete;
  PosixKeyboard& operator=(const PosixKeyboard&) = delete;

  bool KeyWaiting() override;
  // The key's character code; kOtherKey (0) for a cursor or function key
  // (its whole escape sequence is taken), which is not the Escape key, and
  // for a terminal report (no key, taken whole).
  // Bytes are read one at a time, as far as the key goes: later keys stay
  // in the terminal for whoever reads it next.
  int ReadKey() override;

 private:
  // Whether our process group has the terminal (or it is a terminal that
  // is not our controlling one).
  bool InForeground() const;
  // Feeds the parser one byte if it comes within `timeout_ms`, else the
  // time waited; returns whether a byte came.
  bool FeedByte(int timeout_ms);

  int fd_;
  KeyParser parser_;
  bool terminal_ = false;
  termios original_{};
};

}  // namespace keldro
