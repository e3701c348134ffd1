// The compressor of a V.42bis modem as far as its output's size goes: LZW
// with 2048 codewords growing from 9 to 11 bits, the dictionary kept across
// everything fed and frozen when full.  link_sim times its line with it;
// linktest's tests check their records against it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sim {

class LzwModel {
 public:
  LzwModel();
  // Bits sent for byte `c`: a codeword when the string it ends is new,
  // else 0.
  int Feed(unsigned char c);
  // Bits for the string still held (sent when the line would go idle);
  // 0 when none is.
  int Flush();
  // Bits for `bytes` fed one after the other, the held string flushed.
  int64_t Bits(std::string_view bytes);

 private:
  static constexpr int kCodes = 2048;
  int CodeBits() const { return size_ <= 512 ? 9 : size_ <= 1024 ? 10 : 11; }
  std::vector<uint16_t> next_;  // [string code * 256 + byte]: its code, 0 if none
  int size_ = 256;
  int current_ = -1;
};

}  // namespace sim
