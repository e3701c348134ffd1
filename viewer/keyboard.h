// Key waits between the chart screens.  PosixKeyboard (posix_keyboard.cc)
// reads the terminal on standard input; tests use a fake.
#pragma once

#include <memory>

namespace tabview {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for one key press and reads it; with `drain`, keys still waiting
  // (the rest of a two-part key code) are read and dropped too.  Returns at
  // once, reading nothing, when there is no keyboard to wait on.
  virtual void WaitForKey(bool drain) = 0;
};

// Standard input: when it is a terminal, waits with the terminal in
// non-canonical mode without echo and puts the terminal's settings back
// before returning (also when a signal ends the program during the wait,
// and while Ctrl-Z has stopped it).
// When it is not a terminal, every wait returns at once.
std::unique_ptr<Keyboard> MakeStdinKeyboard();

}  // namespace tabview
