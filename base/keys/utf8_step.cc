#include "keys/utf8_step.h"

namespace keys {

Utf8Step FirstCharacter(std::string_view bytes) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return {Utf8Step::kCharacter, 1, lead};
  size_t need;                       // continuation bytes
  unsigned char low = 0x80, high = 0xBF;  // the range of the first of them
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;    // no overlong form
    if (lead == 0xED) high = 0x9F;   // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;    // no overlong form
    if (lead == 0xF4) high = 0x8F;   // nothing beyond U+10FFFF
  } else {
    return {Utf8Step::kInvalid, 1};  // a continuation byte or no lead byte
  }
  for (size_t i = 1; i <= need; ++i) {
    if (i >= bytes.size()) return {Utf8Step::kIncomplete, 0};
    const unsigned char c = at(i);
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return {Utf8Step::kInvalid, i};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {Utf8Step::kCharacter, need + 1, cp};
}

}  // namespace keys
