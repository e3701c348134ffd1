// Received bytes handed out line by line: the one way KELDRO's port, the
// test fakes and the modem simulator cut a byte stream into lines.
#pragma once

#include <string>
#include <string_view>

namespace base {

class LineBuffer {
 public:
  // Adds bytes as they were received.
  void Append(std::string_view bytes) { pending_.append(bytes); }
  // Drops everything received and not yet handed out.
  void Clear() { pending_.clear(); }
  bool empty() const { return pending_.empty(); }
  size_t size() const { return pending_.size(); }

  // Moves received bytes to the end of `line`, which holds `length` bytes
  // of `capacity`, until it ends in `terminator` (moved too) or is full.
  // `length` grows by what was moved; nothing is zero-terminated.  Returns
  // whether the line is complete: it ends in `terminator` or is full.
  bool MoveInto(char* line, int& length, int capacity, char terminator);

  // Moves up to `capacity` bytes to `bytes`; returns how many.
  int TakeBytes(char* bytes, int capacity);

 private:
  std::string pending_;
};

}  // namespace base
