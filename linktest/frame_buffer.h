// Bytes received from the line, taken apart into frames.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace linktest {

class FrameBuffer {
 public:
  void Append(std::string_view bytes) { bytes_.append(bytes); }
  size_t size() const { return bytes_.size(); }
  std::string_view view() const { return bytes_; }
  void Clear() { bytes_.clear(); }

  // In step with the sender: true when the bytes held so far can be the
  // start of a frame (SYN and a known type letter).
  bool StartsLikeFrame() const;
  // When the buffer starts like a frame and holds all of it: takes those
  // bytes, unchecked (the caller tests the CRC).  Otherwise nothing.
  std::optional<std::string> TakeFrame();
  // Takes the first `n` bytes (or all there are).
  std::string Take(size_t n);

  // Out of step: drops bytes up to the first whole frame whose CRC holds
  // and takes that frame.  Without one, drops what cannot begin a frame and
  // returns nothing.
  std::optional<std::string> Hunt();

 private:
  std::string bytes_;
};

}  // namespace linktest
