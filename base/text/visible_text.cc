/*
 * A high byte gets M- and loses its top bit, then is written like a low one: 0x80 gives M-^@.
 */
#include "text/visible_text.h"

namespace base {

std::string VisibleText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c >= 0x80) {
      out += "M-";
      c -= 0x80;
    }
    if (c < 0x20) {
      out += '^';
      out += static_cast<char>(c + 0x40);
    } else if (c == 0x7f) {
      out += "^?";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace base
