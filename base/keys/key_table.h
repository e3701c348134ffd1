// The one table of the keys that terminals send as sequences: CSI (ESC [),
// SS3 (ESC O) and the Linux console's ESC [ [ A to E, with the modifier
// parameter of xterm's form (ESC [ 1 ; 5 C is Ctrl+Right).
#pragma once

#include <string_view>

#include "keys/key.h"

namespace keys {

struct Named {
  Name name = Name::kNone;
  int modifiers = 0;
};

// The key of ESC [ `parameters` `final`; kNone when the table has none
// (private or intermediate bytes, unknown numbers, more than two
// parameters).
Named CsiKey(std::string_view parameters, char final);
// The key of ESC O `final`.
Named Ss3Key(char final);
// The key of ESC [ [ `letter`.
Named ConsoleKey(char letter);

}  // namespace keys
