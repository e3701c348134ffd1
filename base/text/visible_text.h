// Modem replies on the console: bytes from a modem never reach the terminal
// as control characters.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Returns `bytes` with every byte outside printable ASCII written the way
// `cat -v` shows it: ^[ for ESC, ^? for DEL, M-x for bytes above 127.
std::string VisibleText(std::string_view bytes);

}  // namespace base
