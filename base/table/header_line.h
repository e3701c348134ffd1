// A header line from text a user gave (a title, an identifier): the PC
// character set, 80 bytes a line.
#pragma once

#include <string>
#include <string_view>

namespace tabview {

// What the PC's symbols for the bytes 0x01-0x1F and 0x7F (☺ ♥ ♪ ¶ § ← ⌂ …)
// become.  The viewer shows those bytes as these symbols, never as control
// characters, but other readers of a table may not.
enum class LowSymbols {
  // "?": the line holds no byte below 0x20 and no 0x7F.  For text a
  // program puts in a table (linktest's header lines).
  kQuestionMark,
  // Their bytes, so that what a user typed comes back as typed in the
  // viewer (the save dialogue's identifier).
  kTheirBytes,
};

// `text` (UTF-8) as exactly 80 bytes of code page 437: ASCII stays as it
// is, other characters become their code page byte, or "?" when the code
// page lacks them, as do control characters (U+0000-U+001F, U+007F), the
// PC symbols as `low` says, and each byte that is not part of a valid
// UTF-8 sequence; cut after 80 characters or padded with blanks.
std::string EncodeHeaderLine(std::string_view text,
                             LowSymbols low = LowSymbols::kQuestionMark);

}  // namespace tabview
