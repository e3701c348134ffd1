// Decimal numbers the way the C library's atoi/atol read them, but without
// their undefined behaviour on overflow.
#pragma once

#include <cstdint>
#include <string_view>

namespace keldro {

// Reads leading white space, one optional sign and the digits that follow;
// the first other character ends the number, and text without leading
// digits reads as 0.  A value beyond the 64-bit range saturates, so it is
// never mistaken for a small one.
int64_t LeadingInteger(std::string_view text);

}  // namespace keldro
