// Reading a fuzz input as a sequence of choices, and stopping the run when
// an invariant breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// The bytes of one input, taken from the front.  Past the end every read
// gives zeros and empty text, so that any input is a whole run.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return bytes_.empty(); }
  size_t remaining() const { return bytes_.size(); }

  uint8_t Byte();
  bool Bool() { return (Byte() & 1) != 0; }
  uint16_t U16();
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32();
  // A number in [0, n) for n >= 1, from as few bytes as it needs.
  uint32_t Below(uint32_t n);
  // Any float bit pattern (NaN and the infinities included).
  float Float();
  // The next `n` bytes, or as many as there are.
  std::string_view Take(size_t n);
  // The bytes up to `end` (not included; `end` is consumed), or the rest.
  std::string_view Until(char end);
  std::string_view Rest() { return Take(bytes_.size()); }

 private:
  std::string_view bytes_;
};

// Ends the run with a message on standard error when `ok` is false, so that
// libFuzzer keeps the input as a crash.
void Require(bool ok, std::string_view what);
// The same, showing `text` (escaped) as the evidence.
void Require(bool ok, std::string_view what, std::string_view text);

// `text` with every byte outside printable ASCII as \xNN.
std::string Escaped(std::string_view text);

}  // namespace fuzz
