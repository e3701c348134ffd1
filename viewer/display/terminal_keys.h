// The viewer's keys from a terminal: the shared key parser (keys/parser.h)
// with the viewer's time-out.  To the viewer every key is a key press;
// terminal reports (such as the answer of a graphics protocol) are none,
// the parser drops them.
#pragma once

#include "keys/parser.h"

namespace tabview {

using Key = keys::Key;

class KeyParser : public keys::Parser {
 public:
  // A lone Escape is a key once nothing followed it for this long.
  static constexpr int kEscapeTimeoutMs = 50;

  KeyParser() : keys::Parser(kEscapeTimeoutMs) {}
};

}  // namespace tabview
