// The first UTF-8 character of some bytes, for the key parser alone: it
// refuses overlong forms, surrogates and code points beyond U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace keys {

struct Utf8Step {
  enum Result { kCharacter, kIncomplete, kInvalid };
  Result result;
  size_t length;             // kCharacter: its bytes; kInvalid: the bytes
                             // refused (at least 1); kIncomplete: 0
  char32_t code_point = 0;   // kCharacter
};

// Looks at the start of `bytes` (not empty).  kIncomplete: the bytes so far
// may still become a character.  kInvalid takes the longest start that
// could have become one, so the byte that broke it begins anew.
Utf8Step FirstCharacter(std::string_view bytes);

}  // namespace keys
