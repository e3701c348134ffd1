/*
 * Keeps the received bytes in one string and cuts frames out of it, their length told by the type
 * byte after the SYN. TakeFrame looks only at the front, while Hunt tries each SYN in turn.
 */
#include "frame_buffer.h"

#include "frames.h"

namespace linktest {

bool FrameBuffer::StartsLikeFrame() const {
  if (bytes_.empty()) return true;
  if (bytes_[0] != kSyn) return false;
  return bytes_.size() < 2 || FrameLength(bytes_[1]) > 0;
}

std::optional<std::string> FrameBuffer::TakeFrame() {
  // An empty buffer or a lone SYN also passes StartsLikeFrame, so the size is tested before
  // bytes_[1] is read.
  if (bytes_.size() < 2 || !StartsLikeFrame()) return std::nullopt;
  const size_t length = static_cast<size_t>(FrameLength(bytes_[1]));
  if (bytes_.size() < length) return std::nullopt;
  return Take(length);
}

std::string FrameBuffer::Take(size_t n) {
  std::string front = bytes_.substr(0, n);
  bytes_.erase(0, n);
  return front;
}

std::optional<std::string> FrameBuffer::Hunt() {
  size_t keep_from = bytes_.size();
  for (size_t at = 0; at < bytes_.size(); ++at) {
    if (bytes_[at] != kSyn) continue;
    if (at + 1 == bytes_.size()) {  // a SYN whose type has not come yet
      keep_from = std::min(keep_from, at);
      break;
    }
    const int length = FrameLength(bytes_[at + 1]);
    if (length == 0) continue;
    // A SYN within data can claim a length not yet here; the scan goes on, and a whole frame
    // further along wins over it.
    if (at + static_cast<size_t>(length) > bytes_.size()) {
      keep_from = std::min(keep_from, at);  // may still become a frame
      continue;
    }
    const std::string_view candidate =
        std::string_view(bytes_).substr(at, static_cast<size_t>(length));
    if (FrameIntact(candidate)) {
      std::string frame(candidate);
      bytes_.erase(0, at + static_cast<size_t>(length));
      return frame;
    }
  }
  bytes_.erase(0, keep_from);
  return std::nullopt;
}

}  // namespace linktest
