/*
 * Converts between UTF-8 bytes and code points. DecodeUtf8 takes the length and top bits from the
 * lead byte, then adds six bits per continuation byte; Utf8RefusedLength calls it on growing
 * prefixes to measure a broken beginning.
 */
#include "text/utf8.h"

namespace base {

Utf8Char DecodeUtf8(std::string_view bytes) {
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Utf8State::kValid, lead, 1};
  size_t length;
  char32_t cp;
  // The second byte's range for each lead keeps out overlong forms,
  // surrogates and code points above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (size_t i = 1; i < length; ++i) {
    // Checked byte by byte, so a wrong byte is refused even when the input is also too short.
    if (i >= bytes.size()) return {Utf8State::kIncomplete, 0, 1};
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (i == 1 ? (b < low || b > high) : !IsUtf8Continuation(b)) return {};
    // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  return {Utf8State::kValid, cp, length};
}

size_t Utf8RefusedLength(std::string_view bytes) {
  size_t length = 1;
  for (size_t n = 2; n <= bytes.size() && n <= 4; ++n) {
    // For E2 82 7A, two bytes are incomplete and three are invalid, so the length is 2. If two
    // bytes are already invalid, it stays 1.
    if (DecodeUtf8(bytes.substr(0, n)).state != Utf8State::kIncomplete) break;
    length = n;
  }
  return length;
}

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out->push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

}  // namespace base
