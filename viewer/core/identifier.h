// The identifier a saved table carries as its first header line.
#pragma once

#include <string>
#include <string_view>

namespace tabview {

// The line as typed (UTF-8), as exactly 80 bytes of code page 437: its
// first 80 characters, each the code page's byte for it ("?" for a
// character the code page lacks, and for each byte that is no UTF-8),
// padded with blanks.
std::string Identifier(std::string_view typed);

}  // namespace tabview
