// UTF-8 as the programs read it: one decoder for every place that takes a
// character apart.  Overlong forms, surrogates (U+D800-U+DFFF), code points
// above U+10FFFF and lead bytes 0x80-0xC1, 0xF5-0xFF start no character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

enum class Utf8State {
  kValid,       // a whole character
  kInvalid,     // the first byte starts no character
  kIncomplete,  // a valid beginning that the bytes end before it is whole
};

struct Utf8Char {
  Utf8State state = Utf8State::kInvalid;
  char32_t code_point = 0;  // when kValid
  size_t length = 1;        // bytes the character takes when kValid; 1 else
};

// Decodes the character at the front of `bytes` (not empty).  A byte that
// starts no character, or a beginning followed by a byte that cannot
// continue it, is kInvalid with length 1 (the caller takes that byte alone
// and goes on with the next).
Utf8Char DecodeUtf8(std::string_view bytes);

// The length of the longest valid beginning of a character at the front
// of `bytes` (not empty) that the bytes break off, at least 1: the bytes one
// refused character stands for (a maximal subpart), where DecodeUtf8 says
// kInvalid.
size_t Utf8RefusedLength(std::string_view bytes);

// Appends the UTF-8 of `code_point` (at most U+10FFFF, no surrogate) to
// `out`.
void AppendUtf8(char32_t code_point, std::string* out);

// True when `byte` can only continue a character (10xxxxxx).
inline bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace base
