// The real keyboard: the terminal on standard input.
#pragma once

#include <memory>

#include "core/keyboard.h"

namespace tabview {

// Standard input: when it is a terminal, waits with the terminal in
// non-canonical mode without echo and puts the terminal's settings back
// before returning (also when a signal ends the program during the wait,
// and while Ctrl-Z has stopped it).
// When it is not a terminal, every wait returns at once.
std::unique_ptr<Keyboard> MakeStdinKeyboard();

}  // namespace tabview
