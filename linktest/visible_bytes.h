// Bytes from the line made safe for a terminal: printable ASCII as it is,
// control bytes as ^X, bytes from 0x80 as M-x, the way `cat -v` shows them.
#pragma once

#include <string>
#include <string_view>

namespace linktest {

std::string VisibleBytes(std::string_view bytes);

}  // namespace linktest
