/*
 * Counts the bits LZW would send without producing the codes: a code is charged when the current
 * match cannot grow, or at Flush.
 */
#include "sim/lzw/lzw_model.h"

namespace sim {

LzwModel::LzwModel() : next_(kCodes * 256, 0) {}

int LzwModel::Feed(unsigned char c) {
  if (current_ < 0) {
    current_ = c;
    return 0;
  }
  uint16_t& next = next_[static_cast<size_t>(current_) * 256 + c];
  if (next != 0) {
    current_ = next;
    return 0;
  }
  const int bits = CodeBits();
  // Nothing is added once size_ reaches kCodes; 0 means no entry.
  if (size_ < kCodes) next = static_cast<uint16_t>(size_++);
  current_ = c;
  return bits;
}

int LzwModel::Flush() {
  if (current_ < 0) return 0;
  current_ = -1;
  return CodeBits();
}

int64_t LzwModel::Bits(std::string_view bytes) {
  int64_t bits = 0;
  for (char c : bytes) bits += Feed(static_cast<unsigned char>(c));
  return bits + Flush();
}

}  // namespace sim
