// Key waits between the chart screens.  platform/posix_keyboard.h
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

}  // namespace tabview
