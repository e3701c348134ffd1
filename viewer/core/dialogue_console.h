// The text console as the save dialogue uses it: print, and read one typed
// line.  platform/posix_dialogue_console.h is the real side;
// testing/fake_dialogue_console.h plays a script.
#pragma once

#include <string>
#include <string_view>

#include "core/status.h"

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

}  // namespace tabview
