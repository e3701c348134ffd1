// A header line from text a user gave (a title, an identifier): the PC
// character set, 80 bytes a line.
#pragma once

#include <string>
#include <string_view>

namespace tabview {

// `text` (UTF-8) as exactly 80 bytes of code page 437: ASCII stays as it
// is, other characters become their code page byte, or "?" when the code
// page lacks them, as do control characters and bytes that are no UTF-8;
// cut after 80 characters or padded with blanks.
std::string EncodeHeaderLine(std::string_view text);

}  // namespace tabview
