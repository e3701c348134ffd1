// The identifier a saved table carries as its first header line.
#pragma once

#include <string>
#include <string_view>

namespace tabview {

// The line as typed (UTF-8), as exactly 80 bytes of code page 437: its
// first 80 characters, each the code page's byte for it, padded with
// blanks.  The rules are those of every header line a user gives
// (EncodeHeaderLine, table/header_line.h: "?" for a character the code
// page lacks, for a control character and for each byte that is no
// UTF-8), with one difference on purpose: the PC's symbols for the bytes
// below 0x20 and 0x7F (☺ ♪ ¶ § ⌂ …) become those bytes, so that the viewer
// shows the identifier back as typed, where linktest's header lines turn
// them into "?".
std::string Identifier(std::string_view typed);

}  // namespace tabview
