/*
 * The readers all consume one shared view from the front, so call order decides which bytes each
 * value gets. Wider numbers build on Byte(), which yields 0 once the input is spent. Require()
 * reports a broken invariant and aborts.
 */
#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

uint8_t FuzzInput::Byte() {
  if (bytes_.empty()) return 0;
  const uint8_t b = static_cast<uint8_t>(bytes_[0]);
  bytes_.remove_prefix(1);
  return b;
}

uint16_t FuzzInput::U16() {
  // Read in its own statement because the operands of | have no fixed order; bytes 34 12 give
  // 0x1234.
  const uint16_t low = Byte();
  return static_cast<uint16_t>(low | (Byte() << 8));
}

uint32_t FuzzInput::U32() {
  const uint32_t low = U16();
  return low | (static_cast<uint32_t>(U16()) << 16);
}

uint32_t FuzzInput::Below(uint32_t n) {
  if (n <= 1) return 0;
  // One byte covers 0 to 255, so n = 256 still fits; 257 takes two.
  if (n <= 0x100) return Byte() % n;
  if (n <= 0x10000) return U16() % n;
  return U32() % n;
}

float FuzzInput::Float() {
  const uint32_t bits = U32();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::string_view FuzzInput::Take(size_t n) {
  const std::string_view taken = bytes_.substr(0, n);
  // Uses the clamped size, as removing more than remains is undefined.
  bytes_.remove_prefix(taken.size());
  return taken;
}

std::string_view FuzzInput::Until(char end) {
  const size_t at = bytes_.find(end);
  if (at == std::string_view::npos) return Rest();
  const std::string_view taken = bytes_.substr(0, at);
  bytes_.remove_prefix(at + 1);
  return taken;
}

std::string Escaped(std::string_view text) {
  std::string out;
  // Unsigned, or 0x80 and above could turn negative and print as FFFFFF80.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

void Require(bool ok, std::string_view what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz: invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

void Require(bool ok, std::string_view what, std::string_view text) {
  if (ok) return;
  // Cut before escaping, so at most 8000 characters are shown.
  const std::string shown = Escaped(text.substr(0, 2000));
  std::fprintf(stderr, "fuzz: invariant broken: %.*s\n  in: \"%s\"\n", static_cast<int>(what.size()),
               what.data(), shown.c_str());
  std::abort();
}

}  // namespace fuzz
