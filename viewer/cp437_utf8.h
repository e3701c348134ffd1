// Code page 437 bytes as Unicode text for a terminal.  Every byte becomes a
// printable character: the graphic symbols the PC showed for 0x01..0x1F and
// 0x7F stand in for control codes, so no byte ever reaches a terminal as a
// control character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabview {

// The Unicode code point shown for `byte`; 0x00 and 0xFF (blank cells on the
// PC) give a space.
char32_t Cp437CodePoint(uint8_t byte);

// Appends the UTF-8 form of `code_point` to `out`.
void AppendUtf8(char32_t code_point, std::string& out);

// The UTF-8 text of a run of CP437 bytes.
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace tabview
