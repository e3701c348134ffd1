/*
 * Builds a printable copy byte by byte; the high bit is cleared after "M-", so 0x81 goes on as
 * 0x01 and gives "M-^A".
 */
#include "visible_bytes.h"

namespace linktest {

std::string VisibleBytes(std::string_view bytes) {
  std::string text;
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      text += "M-";
      c &= 0x7F;
    }
    if (c < 0x20) {
      text += '^';
      text += static_cast<char>(c + 0x40);
    } else if (c == 0x7F) {
      text += "^?";
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

}  // namespace linktest
